// The header of a web stream file ("NorvaWeb": LZMA payload, "NorvaRaw": stored
// payload), parsed from whatever prefix of the file has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct WebStreamHeader
{
    uint32_t formatVersion = 0;
    std::string firstText;
    std::string secondText;
    uint32_t firstCount = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0;
    uint32_t levelsBeforeStreaming = 0;
    // Per level: payload end (bytes from the first payload byte) and data end (decoded bytes).
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    bool complete = false;
    bool compressed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderIncomplete = 1,
    kWebStreamHeaderInvalid = 2,
};

// Incomplete while a string's zero byte, an integer or the announced header size lies
// beyond end; invalid for another signature or more levels before streaming than levels.
WebStreamHeaderResult ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);
// False, with the error set, when a file or level size of the header is beyond the
// download limit: such a stream could never be downloaded, decoded or waited for.
bool CheckWebStreamHeaderSizes(const WebStreamHeader& header, std::string& error);

inline uint32_t ReadBigEndianUInt32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Zero-terminated strings and big-endian integers from a range; false past its end.
class BigEndianReader
{
public:
    BigEndianReader(const uint8_t* begin, const uint8_t* end)
        : m_Position(begin)
        , m_End(end)
    {
    }
    bool ReadString(std::string& out);
    bool ReadUInt32(uint32_t& out);

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
};
