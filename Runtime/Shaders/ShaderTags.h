// The tag registry: tag names ("LIGHTMODE", "QUEUE") and tag values
// ("SHADOWCASTER", "true") share one map from text (compared ignoring ASCII
// case) to a small ID, given in order of first registration.
#pragma once

#include <map>

namespace Tintscript
{
// Tag-name ID -> tag-value ID.
typedef std::map<int, int> ShaderTagMap;

int GetShaderTagID(const char* text);
// The first text (in text order) registered with the ID, else "<unknown tag>".
const char* GetShaderTagName(int id);
// Forgets every text; IDs start from 0 again.
void CleanupShaderTags();
}
