/*
 * Collects messages in a set whose order puts errors ahead of warnings, so repeated messages
 * collapse on insertion and a look at the first entry tells whether any error is held.
 */
#include "Runtime/Shaders/ShaderErrors.h"

#include <tuple>

namespace Tintscript
{
bool ShaderErrors::Entry::operator<(const Entry& other) const
{
    return std::tie(warning, detail, line, platform, message) <
           std::tie(other.warning, other.detail, other.line, other.platform, other.message);
}

void ShaderErrors::AddError(const std::string& message, int line, bool warning)
{
    Entry entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning;
    m_Entries.insert(entry);
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort first.
    return !m_Entries.empty() && !m_Entries.begin()->warning;
}
}
