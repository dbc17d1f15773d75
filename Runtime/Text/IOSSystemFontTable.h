// What FreeType reports for the faces of the iOS system font files, by file
// stem and face index, so that the system font lookup learns a known file's
// families without opening it. One block of rows per range of iOS versions;
// the block of the running version is added on the first query.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct IOSSystemFontFace
{
    const char* family = "";
    const char* style = "";
    int32_t styleFlags = 0; // FreeType's: 1 italic, 2 bold
    int32_t faceFlags = 0;  // FreeType's face flags
};

// File stem (case-sensitive) -> face index -> face.
typedef std::map<std::string, std::map<int32_t, IOSSystemFontFace>> IOSSystemFontTable;

// The start-up OS version compared with the versions the blocks begin at.
struct IOSVersionFlags
{
    bool atLeast4_2 = false;
    bool atLeast4_3 = false;
    bool atLeast5_0 = false;
    bool atLeast6_0 = false;
    bool atLeast7_0 = false;
    bool atLeast8_0 = false;
    bool atLeast8_1 = false;
    bool atLeast8_2 = false;
};
// Linux reports no iOS version (all clear); tests set one.
const IOSVersionFlags& GetIOSVersionFlags();
void SetIOSVersionFlags(const IOSVersionFlags& flags);

// Adds the rows of the block the version flags choose, unless the table has rows.
void InitializeIOSSystemFontTable(IOSSystemFontTable& table);
// Creates or overwrites the record of (stem, face index).
void AddIOSSystemFontFace(IOSSystemFontTable& table, const char* stem, int32_t faceIndex, const char* family, const char* style,
                          int32_t styleFlags, int32_t faceFlags);

struct IOSSystemFontInfo
{
    std::string family;
    std::string style;
    int32_t styleFlags = 0;
    int32_t faceFlags = 0;
    int32_t faceCount = 0;
    bool found = false;
};
// True when the table speaks for the file (then its found flag is the answer
// and the file is not opened); the outputs are written as the table says.
bool GetIOSSystemFontInfo(const std::string& stem, int32_t faceIndex, IOSSystemFontInfo& info);

// The process-wide table, made and freed with the system font lookup.
IOSSystemFontTable* GetIOSSystemFontTable();
void CreateIOSSystemFontTable();
void DestroyIOSSystemFontTable();

// The platform digest of length bytes (MD5), written to digest; always true.
bool ComputeMD5(const uint8_t* data, uint32_t length, uint8_t digest[16]);
