// The system font lookup: the family index over the font folders' files and
// the face search order of dynamic fonts.
#include "Runtime/Text/SystemFontLookup.h"

#include <cstdlib>
#include <set>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Text/FontFreeType.h"
#include "Runtime/Text/IOSSystemFontTable.h"

namespace
{
// Finds a FreeType face for a family, style and character. GetFontFace looks in the font's own
// cache, then in the caches of its fallback fonts, then in an index from family and style to file
// and face, which it builds by scanning the font folders when there is none. The character
// searches on top of it try names and styles until a face maps the character. The index has its
// own lifetime: ClearSystemFontFamilyIndex drops it, CleanupSystemFontLookup does not.
std::vector<std::string>* g_FontDirectories = nullptr;
std::vector<std::string>* g_FallbackNames = nullptr;
SystemFontFamilyIndex* g_FamilyIndex = nullptr;

// Tried in this order, so an earlier family wins when several map the character.
const char* const kFallbackFamilies[] = {
    "Arial",    "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic", "Hiragino Kaku Gothic ProN",
    "Heiti TC", "AppleGothic",      ".LastResort",          "LastResort",
};

// Debian's font folders, each listed: the scan does not descend.
const char* const kDebianFontDirectories[] = {
    "/usr/share/fonts/truetype/dejavu",   "/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/truetype/freefont", "/usr/share/fonts/truetype/noto",        "/usr/share/fonts/opentype/noto",
    "/usr/share/fonts/truetype/droid",    "/usr/share/fonts/truetype/unifont",     "/usr/local/share/fonts",
};

const char* StandardStyleName(int styleBits)
{
    // The order takes bit 0 as bold and bit 1 as italic, so 3 gives "Bold Italic"; the mask keeps
    // other bits from reading past the end.
    static const char* const kNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[styleBits & 3];
}

// FreeType returns glyph index 0 for a character the face's charmap lacks.
bool MapsCharacter(FontFaceHandle face, uint32_t c) { return face != nullptr && FT_Get_Char_Index(face, c) != 0; }

// A copy of name with the first occurrence of part taken out; whether there was one.
bool TakeOut(std::string& name, const char* part)
{
    // The string passed in is itself changed, and only when the part is found.
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::char_traits<char>::length(part));
    return true;
}
}

std::vector<std::string> GetSystemFontDirectories()
{
    std::vector<std::string> directories;
    // Once set, the variable replaces the Debian folders entirely; set but empty, it gives no
    // folders at all.
    if (const char* list = std::getenv("NORVA_FONT_DIRECTORIES"))
    {
        std::string all(list);
        size_t start = 0;
        while (start <= all.size())
        {
            // A missing colon is clamped to the string's end, so the last piece is taken too and
            // start then passes the size, ending the loop. Empty pieces are skipped: "/a::/b"
            // gives "/a" and "/b".
            const size_t end = std::min(all.find(':', start), all.size());
            if (end > start)
                directories.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return directories;
    }
    directories.assign(std::begin(kDebianFontDirectories), std::end(kDebianFontDirectories));
    return directories;
}

void InitializeSystemFontLookup()
{
    // The null tests make a second call harmless: lists that exist keep their contents.
    if (g_FontDirectories == nullptr)
        g_FontDirectories = new std::vector<std::string>();
    if (g_FallbackNames == nullptr)
        g_FallbackNames = new std::vector<std::string>();
    CreateIOSSystemFontTable();
}

void CleanupSystemFontLookup()
{
    delete g_FontDirectories;
    g_FontDirectories = nullptr;
    delete g_FallbackNames;
    g_FallbackNames = nullptr;
    DestroyIOSSystemFontTable();
}

void ClearSystemFontFamilyIndex()
{
    // Faces found through the old index may not be the ones a new one gives.
    if (g_FamilyIndex != nullptr)
        AdvanceFontFaceGeneration();
    delete g_FamilyIndex;
    g_FamilyIndex = nullptr;
}

const SystemFontFamilyIndex* GetSystemFontFamilyIndex() { return g_FamilyIndex; }

const std::vector<std::string>& GetFallbackFontNames()
{
    // Stands in when the lookup has not been started, so callers still get a valid reference.
    static std::vector<std::string> s_Unstarted;
    std::vector<std::string>& names = g_FallbackNames != nullptr ? *g_FallbackNames : s_Unstarted;
    // Filled whenever it is found empty, so a list that was emptied gets the default families
    // back.
    if (names.empty())
        names.assign(std::begin(kFallbackFamilies), std::end(kFallbackFamilies));
    return names;
}

void GetSystemFontFiles(std::vector<std::string>& out)
{
    out.clear();
    std::vector<std::string> local;
    std::vector<std::string>& directories = g_FontDirectories != nullptr ? *g_FontDirectories : local;
    // Read anew on each scan, so a change to the environment variable is picked up when the index
    // is next built.
    directories = GetSystemFontDirectories();
    for (const std::string& directory : directories)
    {
        // A set yields its entries sorted. The order matters because the index normally keeps the
        // first face it meets for a family and style.
        std::set<std::string> entries;
        // A folder that cannot be listed is passed over, as not every system has them all.
        if (!ListDirectory(directory, entries))
            continue;
        for (const std::string& entry : entries)
        {
            std::string extension = GetPathExtension(entry);
            // Lower-cased so that "ARIAL.TTF" passes the test below.
            for (char& ch : extension)
                if (ch >= 'A' && ch <= 'Z')
                    ch = char(ch - 'A' + 'a');
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                out.push_back(entry);
        }
    }
}

bool GetFontFileFaceInfo(const std::string& path, int32_t faceIndex, FontFileFaceInfo& info)
{
    IOSSystemFontInfo known;
    if (GetIOSSystemFontInfo(RemovePathExtension(GetLastPathComponent(path)), faceIndex, known))
    {
        // Set even when this face is not listed, so that the caller's loop goes on to the higher
        // faces that are.
        info.faceCount = known.faceCount;
        if (known.found)
        {
            info.family = known.family;
            info.style = known.style;
            info.styleFlags = known.styleFlags;
            info.faceFlags = known.faceFlags;
        }
        // The table's answer is final, also when negative: the file is not opened.
        return known.found;
    }
    FT_Library library = GetFontFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), faceIndex, &face) != 0)
        return false;
    info.faceCount = int32_t(face->num_faces);
    bool found = false;
    // A face without a family name cannot be indexed, yet the face count already written lets the
    // caller try the next one.
    if (face->family_name != nullptr)
    {
        info.family = face->family_name;
        info.style = face->style_name != nullptr ? face->style_name : "";
        info.styleFlags = int32_t(face->style_flags);
        info.faceFlags = int32_t(face->face_flags);
        found = true;
    }
    // The names are read before this call, which frees the face and the strings it holds.
    FT_Done_Face(face);
    return found;
}

void BuildSystemFontFamilyIndex()
{
    ClearSystemFontFamilyIndex();
    g_FamilyIndex = new SystemFontFamilyIndex();
    std::vector<std::string> files;
    GetSystemFontFiles(files);
    for (const std::string& path : files)
    {
        FontFileFaceInfo info;
        // Starts at 1 so that face 0 is tried; that call then writes the real count. For a
        // collection of three faces the loop grows to 3, while a file that cannot be opened ends
        // after one try.
        info.faceCount = 1;
        for (int32_t j = 0; j < info.faceCount; ++j)
        {
            // Faces with only fixed bitmap sizes are left out, as they cannot be scaled to a
            // requested size.
            if (!GetFontFileFaceInfo(path, j, info) || (info.faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            int styleBits = 0;
            if (info.styleFlags & FT_STYLE_FLAG_BOLD)
                styleBits |= kFontStyleBold;
            if (info.styleFlags & FT_STYLE_FLAG_ITALIC)
                styleBits |= kFontStyleItalic;
            const FontFaceKey key(info.family, styleBits);
            // An existing entry is left as it is and only reported through added. If "Book" comes
            // first and "Regular" later, both with no style bits, the later face takes the entry
            // over below.
            auto [entry, added] = g_FamilyIndex->try_emplace(key, path, j);
            // Among faces of one family and style the first wins, unless a later
            // one carries the standard name of its style.
            if (!added && (entry->second.first != path || entry->second.second != j) &&
                info.style == StandardStyleName(styleBits))
                entry->second = std::make_pair(path, j);
        }
    }
}

FontFaceHandle GetFontFace(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks)
{
    // A cached null is returned as well, so a file that failed to open is not tried again.
    if (auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = reference.Resolve();
        if (fallback == nullptr)
            continue;
        // Only faces the fallback font has already opened are found here. They are returned
        // without entering this font's cache, so the next request searches again.
        FontFaceCache& theirs = fallback->GetFaceCache();
        if (auto cached = theirs.find(key); cached != theirs.end())
            return cached->second;
    }
    if (g_FamilyIndex == nullptr)
        BuildSystemFontFamilyIndex();
    auto indexed = g_FamilyIndex->find(key);
    // An unknown family leaves no cache entry, so it can still be found after the index is
    // rebuilt.
    if (indexed == g_FamilyIndex->end())
        return nullptr;
    // The entry is made, as null, before the file is opened; if opening fails, that null stays and
    // records the failure.
    FontFaceHandle& slot = cache[key];
    FT_Library library = GetFontFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library != nullptr && FT_New_Face(library, indexed->second.first.c_str(), indexed->second.second, &face) == 0)
        slot = face;
    return slot;
}

FontFaceHandle GetFontFaceForCharacter(FontFaceCache& cache, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks,
                                       uint32_t c)
{
    FontFaceHandle face = GetFontFace(cache, key, fallbacks);
    if (MapsCharacter(face, c))
        return face;
    // With no style bits the plain face is the one just tried.
    if (key.second == 0)
        return nullptr;
    // A plain face that has the character is preferred to no glyph, so the styled request falls
    // back to style 0 of the same family.
    face = GetFontFace(cache, FontFaceKey(key.first, 0), fallbacks);
    return MapsCharacter(face, c) ? face : nullptr;
}

FontFaceHandle FindFontFaceForCharacter(FontFaceCache& cache, const std::vector<std::string>& names,
                                        const std::vector<PPtr<Font>>& fallbacks, int style, uint32_t c)
{
    for (const std::string& name : names)
    {
        // The name is tried as written first, since a family's real name may contain " Bold" or "
        // Italic".
        if (FontFaceHandle face = GetFontFaceForCharacter(cache, FontFaceKey(name, style), fallbacks, c))
            return face;
        std::string changed = name;
        int changedStyle = style;
        // Style words move from the name into the style bits: "Arial Bold Italic" with style 0
        // becomes "Arial" with both bold and italic set. Bits the caller asked for are kept.
        if (TakeOut(changed, " Bold"))
            changedStyle |= kFontStyleBold;
        if (TakeOut(changed, " Italic"))
            changedStyle |= kFontStyleItalic;
        if (FontFaceHandle face = GetFontFaceForCharacter(cache, FontFaceKey(changed, changedStyle), fallbacks, c))
            return face;
    }
    // Reached only when no requested name maps the character. The caller's own style is used here,
    // without bits taken from the names.
    for (const std::string& name : GetFallbackFontNames())
        if (FontFaceHandle face = GetFontFaceForCharacter(cache, FontFaceKey(name, style), fallbacks, c))
            return face;
    return nullptr;
}
