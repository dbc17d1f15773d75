// The messages of one shader parse and build: errors, then warnings, each with the
// line it concerns (-1 unknown); an entry equal to one present is not added again.
#pragma once

#include <set>
#include <string>

namespace Tintscript
{
class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        std::string file;
        std::string detail;
        int platform = -1;
        int line = -1;
        bool warning = false;

        // Errors before warnings; then by detail text, line, platform, message.
        bool operator<(const Entry& other) const;
    };
    typedef std::set<Entry> Entries;

    void AddError(const std::string& message, int line, bool warning);
    void Clear() { m_Entries.clear(); }
    bool HasErrors() const;
    const Entries& GetEntries() const { return m_Entries; }

private:
    Entries m_Entries;
};
}
