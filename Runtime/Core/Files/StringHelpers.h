// Small string and number helpers shared across the engine: ASCII comparisons,
// a plain decimal parser, splitting, hexadecimal and engine version numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ASCII A-Z folded to lower case; every other byte unchanged.
inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ToLowerASCII(const std::string& text);

// Difference of the first differing characters (ASCII A-Z folded to lower case), 0 when equal.
int StrICmp(const char* a, const char* b);
// The same without folding.
int StrCmp(const char* a, const char* b);
// The text's first strlen(prefix) characters equal the prefix (case-sensitive).
bool BeginsWith(const char* text, const char* prefix);
// The word occurs in the blank-separated list as a whole word (starting the list
// or after a blank, ending it or before a blank); false for a null or empty word,
// a word with a blank, or a null list.
bool FindWordInSpaceList(const char* list, const char* word);
// The platform's long conversion, as int.
int StringToInt(const char* text);

// [+|-]digits[.digits], no exponent. consumed (when not null) gets the characters used.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);

// The non-empty pieces between separators.
std::vector<std::string> SplitString(const char* text, size_t length, char separator);
std::vector<std::string> SplitString(const std::string& text, char separator);

std::string ConcatStrings(const char* a, const char* b);
std::string ConcatStrings(const std::string& a, const char* b);

// From the start position on, replaces every occurrence of search, continuing after each replacement.
void ReplaceAllFrom(std::string& text, const std::string& search, const std::string& replacement, size_t startPosition);

// count bytes from 2 x count characters, high nibble first.
void HexStringToBytes(const char* text, size_t count, void* out);
// 2 x count lower-case hexadecimal digits, high nibble first (no terminator written).
void BytesToHex(const void* data, size_t count, char* out);
std::string BytesToHexString(const void* data, size_t count);

// "4.6.3f1" -> 0x04638001: major as two BCD digits, minor, patch, release type, release number.
int GetNumericVersion(const char* version);

// UTF-8 to UTF-16, lenient: an ill-formed sequence (a lead byte 0x80-0xC1 or above
// 0xF4, a trail byte outside 0x80-0xBF, or a second byte out of range after 0xE0,
// 0xED, 0xF0 or 0xF4) fails the whole conversion with nothing written; a surrogate
// or a code point above U+10FFFF becomes U+FFFD; a sequence cut off by the end of
// the input, or an output without room, ends the conversion successfully.
// written gets the number of UTF-16 units converted (0 on failure).
bool Utf8ToUtf16(const char* text, size_t byteCount, uint16_t* output, size_t capacity, size_t& written);
// The whole text into a buffer sized first to the byte count, then to the result.
bool Utf8ToUtf16(const std::string& text, std::vector<uint16_t>& output);
