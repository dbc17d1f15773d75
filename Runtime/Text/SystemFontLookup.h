// Finding the FreeType face that draws a character for a dynamic font: its own
// face cache, its fallback fonts' caches, then the system's font files by
// family name and style through a family index built once per process, then a
// fixed list of fallback families.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Text/Font.h"

// (family, style bits) -> (font file path, face index).
typedef std::map<FontFaceKey, std::pair<std::string, int32_t>, FontFaceKeyLess> SystemFontFamilyIndex;

void InitializeSystemFontLookup();
void CleanupSystemFontLookup();
void ClearSystemFontFamilyIndex();

FontFaceHandle FindFontFaceForCharacter(FontFaceCache& cache, const std::vector<std::string>& names,
                                        const std::vector<PPtr<Font>>& fallbacks, int style, uint32_t c);
FontFaceHandle GetFontFaceForCharacter(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks,
                                       uint32_t c);
FontFaceHandle GetFontFace(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks);

void BuildSystemFontFamilyIndex();
// The index, or null before the first search that needed it.
const SystemFontFamilyIndex* GetSystemFontFamilyIndex();

struct FontFileFaceInfo
{
    std::string family;
    std::string style;
    int32_t styleFlags = 0; // FreeType's: 1 italic, 2 bold
    int32_t faceFlags = 0;
    int32_t faceCount = 1;
};
// Found flag; the face count is written whenever the file could be read.
bool GetFontFileFaceInfo(const std::string& path, int32_t faceIndex, FontFileFaceInfo& info);

// Full paths of the ".ttf", ".ttc", ".otf" and ".dfont" files (any case) of the
// font folders, folder by folder, each folder's files sorted.
void GetSystemFontFiles(std::vector<std::string>& out);
const std::vector<std::string>& GetFallbackFontNames();
