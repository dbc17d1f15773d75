// The iOS system font inventory: the rows every block is known to hold, and the
// block choice by OS version. The rest of each version's inventory is the
// device's own and is not carried here.
#include "Runtime/Text/IOSSystemFontTable.h"

#include <openssl/evp.h>

namespace
{
// Answers questions about known iOS font files from a process-wide table instead of opening them.
// The version flags choose one block of rows, and the first query copies that block into the
// table. The flags must therefore be set before that query, because a table with rows is not
// filled again. Queries find nothing until CreateIOSSystemFontTable has run.
IOSVersionFlags g_VersionFlags;
IOSSystemFontTable* g_Table = nullptr;

struct Row
{
    uint8_t blocks; // bit n-1 for block n
    const char* stem;
    int32_t face;
    const char* family;
    const char* style;
    int32_t styleFlags;
    int32_t faceFlags;
};

// Sets one bit for each block from first to last, both included: Blocks(3, 5) gives binary 11100,
// or 28.
constexpr uint8_t Blocks(int first, int last)
{
    uint8_t mask = 0;
    for (int b = first; b <= last; ++b)
        mask = uint8_t(mask | (1 << (b - 1)));
    return mask;
}

// Rows with the same stem and face must not share a block, since the later one would overwrite the
// earlier. Face 2 of "_H_SnellRoundhand" keeps to this with blocks 3 to 5 in one row and blocks 1
// and 6 in the other.
const Row kRows[] = {
    {Blocks(1, 7), "Arial", 0, "Arial", "Regular", 0, 0x859},
    {Blocks(1, 7), "ArialBoldItalic", 0, "Arial", "Bold Italic", 3, 0x859},
    {Blocks(1, 7), "CourierNew", 0, "Courier New", "Regular", 0, 0x81F},
    {Blocks(1, 7), "Zapfino", 0, "Zapfino", "Regular", 1, 0x819},
    {Blocks(1, 7), "LastResort", 0, ".LastResort", "Regular", 0, 0x819},
    {Blocks(1, 7), "Fallback", 0, ".PhoneFallback", "Regular", 0, 0x819},
    {Blocks(1, 1), "AppleColorEmoji", 0, "Apple Color Emoji", "Regular", 0, 0x819},
    {Blocks(3, 6), "AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 0x839},
    {Blocks(2, 7), "AppleGothic", 0, "AppleGothic", "Regular", 0, 0x219},
    {Blocks(1, 3), "HiraginoKakuGothicProNW3", 0, "Hiragino Kaku Gothic ProN", "W3", 0, 0x39},
    {Blocks(1, 1), "_H__PO_Optima", 4, "Optima", "ExtraBlack", 2, 0x819},
    {Blocks(4, 6), "_H_HelveticaNeue", 9, "Helvetica Neue", "Medium", 0, 0x859},
    {Blocks(7, 7), "HelveticaNeue", 12, ".Helvetica Neue Interface", "Bold Italic", 3, 0x859},
    {Blocks(4, 4), "STHeiti-Light", 0, ".HeitiUI TC", "Light", 0, 0x839},
    {Blocks(3, 5), "_H_SnellRoundhand", 2, "Snell Roundhand", "Regular", 0, 0x859},
    {uint8_t(Blocks(1, 1) | Blocks(6, 6)), "_H_SnellRoundhand", 2, "Snell Roundhand", "Black", 0, 0x859},
};

// 1..7, or 0 when no block applies (below 4.2). The 4.3 flag is not consulted.
int ChooseBlock(const IOSVersionFlags& v)
{
    // The flags are cumulative, so each block needs its lower bound set and the next bound clear.
    // Version 7.1 sets everything up to atLeast7_0 and gets block 4.
    if (v.atLeast4_2 && !v.atLeast5_0)
        return 1;
    if (v.atLeast5_0 && !v.atLeast6_0)
        return 2;
    if (v.atLeast6_0 && !v.atLeast7_0)
        return 3;
    if (v.atLeast7_0 && !v.atLeast8_0)
        return 4;
    if (v.atLeast8_0 && !v.atLeast8_1)
        return 5;
    if (v.atLeast8_1 && !v.atLeast8_2)
        return 6;
    if (v.atLeast8_2)
        return 7;
    return 0;
}
}

const IOSVersionFlags& GetIOSVersionFlags() { return g_VersionFlags; }
void SetIOSVersionFlags(const IOSVersionFlags& flags) { g_VersionFlags = flags; }

void AddIOSSystemFontFace(IOSSystemFontTable& table, const char* stem, int32_t faceIndex, const char* family, const char* style,
                          int32_t styleFlags, int32_t faceFlags)
{
    // Both lookups create what is missing. The record keeps the pointers and not copies, so the
    // strings must outlive the table; the literals in kRows do.
    IOSSystemFontFace& face = table[stem][faceIndex];
    face.family = family;
    face.style = style;
    face.styleFlags = styleFlags;
    face.faceFlags = faceFlags;
}

void InitializeIOSSystemFontTable(IOSSystemFontTable& table)
{
    // Rows added by hand beforehand also count, and then keep the block from being added.
    if (!table.empty())
        return;
    const int block = ChooseBlock(g_VersionFlags);
    // The table stays empty, so a later query looks at the flags again.
    if (block == 0)
        return;
    for (const Row& row : kRows)
        if (row.blocks & (1 << (block - 1)))
            AddIOSSystemFontFace(table, row.stem, row.face, row.family, row.style, row.styleFlags, row.faceFlags);
}

bool GetIOSSystemFontInfo(const std::string& stem, int32_t faceIndex, IOSSystemFontInfo& info)
{
    if (g_Table == nullptr)
        return false;
    InitializeIOSSystemFontTable(*g_Table);
    auto file = g_Table->find(stem);
    // False means the table knows nothing of the file and the caller must open it.
    if (file == g_Table->end() || file->second.empty())
        return false;
    // One more than the highest listed face, not the number of rows: if only face 12 is listed the
    // count is 13, so a caller stepping through the faces still reaches it.
    info.faceCount = file->second.rbegin()->first + 1;
    auto face = file->second.find(faceIndex);
    if (face == file->second.end())
    {
        // The file is known but this face is not: the answer is final, and the names and flags in
        // info are left as they were.
        info.found = false;
        return true;
    }
    info.family = face->second.family;
    info.style = face->second.style;
    info.styleFlags = face->second.styleFlags;
    info.faceFlags = face->second.faceFlags;
    info.found = true;
    return true;
}

IOSSystemFontTable* GetIOSSystemFontTable() { return g_Table; }

void CreateIOSSystemFontTable()
{
    if (g_Table == nullptr)
        g_Table = new IOSSystemFontTable();
}

void DestroyIOSSystemFontTable()
{
    delete g_Table;
    // Cleared so that later queries return false and the table can be created again.
    g_Table = nullptr;
}

bool ComputeMD5(const uint8_t* data, uint32_t length, uint8_t digest[16])
{
    // EVP_Digest writes the digest length here; for MD5 that is 16, the room the caller must
    // provide.
    unsigned int size = 16;
    EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr);
    return true;
}
