// InternedString: the one-word name of game objects and named objects. Either a
// pointer into the process-wide table of common strings, or (bit 0 set) a
// counted heap copy preceded by a header word.
#pragma once

#include <cstdint>
#include "Runtime/Core/Memory/MemLabel.h"

class InternedString
{
public:
    InternedString()
        : m_Word(reinterpret_cast<uintptr_t>(kEmpty))
    {
    }
    InternedString(const InternedString& other);
    InternedString& operator=(const InternedString& other);
    ~InternedString() { Release(); }

    // Shares the common-string entry when the text is one; else copies it under the label.
    void Assign(const char* text, MemLabelId label);
    const char* c_str() const { return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)); }
    bool IsCommonString() const { return (m_Word & 1) == 0; }
    // Reference count of a heap copy; 0 for common strings.
    int GetRefCount() const;

    // The common-string entry for a text, or null.
    static const char* FindCommonString(const char* text);

    // While one lives, the heap copies this thread lets go of are freed when it
    // ends, from the highest address down: the next names copied then come from
    // ascending addresses instead of the order the objects were destroyed in.
    // Scopes nest; the outermost frees.
    class BatchRelease
    {
    public:
        BatchRelease();
        ~BatchRelease();
        BatchRelease(const BatchRelease&) = delete;
        BatchRelease& operator=(const BatchRelease&) = delete;

    private:
        bool m_Outermost;
    };

private:
    static const char kEmpty[];
    void Release();

    uintptr_t m_Word;
};
