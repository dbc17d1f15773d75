// The web stream header parser.
#include "Runtime/Loading/WebStreamHeader.h"

#include <algorithm>
#include <cstring>
#include "Platform/Web/DownloadLimits.h"

namespace
{
// Parses a web stream header from the bytes that have arrived and checks its declared sizes
// against the download limit. ParseWebStreamHeader walks the bytes with a BigEndianReader, which
// moves on only past a field it could read whole. Each call starts again from an empty header at
// begin, so after an incomplete result it is simply called again with a longer prefix.
// CheckWebStreamHeaderSizes works on the parsed fields alone.
const char kCompressedSignature[] = "NorvaWeb";
const char kUncompressedSignature[] = "NorvaRaw";
}

bool BigEndianReader::ReadString(std::string& out)
{
    const void* zero = std::memchr(m_Position, 0, static_cast<size_t>(m_End - m_Position));
    // No terminator yet: out and the position stay as they were.
    if (zero == nullptr)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    out.assign(reinterpret_cast<const char*>(m_Position), static_cast<size_t>(stop - m_Position));
    m_Position = stop + 1;
    return true;
}

bool BigEndianReader::ReadUInt32(uint32_t& out)
{
    if (m_End - m_Position < 4)
        return false;
    out = ReadBigEndianUInt32(m_Position);
    m_Position += 4;
    return true;
}

WebStreamHeaderResult ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    header = WebStreamHeader();
    BigEndianReader reader(begin, end);
    std::string signature;
    if (!reader.ReadString(signature))
        return kWebStreamHeaderIncomplete;
    if (signature == kCompressedSignature)
        header.compressed = true;
    else if (signature != kUncompressedSignature)
        return kWebStreamHeaderInvalid;

    uint32_t levelCount = 0;
    // The order of the reads is the file's field order; the || chain stops at the first field cut
    // short.
    if (!reader.ReadUInt32(header.formatVersion) || !reader.ReadString(header.firstText) ||
        !reader.ReadString(header.secondText) || !reader.ReadUInt32(header.firstCount) || !reader.ReadUInt32(header.headerSize) ||
        !reader.ReadUInt32(header.levelsBeforeStreaming) || !reader.ReadUInt32(levelCount))
        return kWebStreamHeaderIncomplete;
    if (header.levelsBeforeStreaming > levelCount)
        return kWebStreamHeaderInvalid;
    // The table grows as its entries are read: the count itself is not trusted.
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        std::pair<uint32_t, uint32_t> level;
        if (!reader.ReadUInt32(level.first) || !reader.ReadUInt32(level.second))
            return kWebStreamHeaderIncomplete;
        header.levels.push_back(level);
    }
    if (header.formatVersion >= 2 && !reader.ReadUInt32(header.completeFileSize))
        return kWebStreamHeaderIncomplete;
    // Read only so that a header cut off inside this field counts as incomplete; the value is
    // dropped.
    uint32_t skipped = 0;
    if (header.formatVersion >= 3 && !reader.ReadUInt32(skipped))
        return kWebStreamHeaderIncomplete;
    // headerSize counts from begin: with 60 announced and 48 bytes present the header is still
    // incomplete, even if all fields were read.
    if (static_cast<uint64_t>(header.headerSize) > static_cast<uint64_t>(end - begin))
        return kWebStreamHeaderIncomplete;
    header.complete = true;
    return kWebStreamHeaderParsed;
}

bool CheckWebStreamHeaderSizes(const WebStreamHeader& header, std::string& error)
{
    // Stays 0 below format version 2, where the levels alone decide. A file size of 500 with a
    // level (200, 900) gives 900.
    uint64_t largest = header.completeFileSize;
    for (const std::pair<uint32_t, uint32_t>& level : header.levels)
        largest = std::max<uint64_t>(largest, std::max(level.first, level.second));
    if (largest <= GetDownloadSizeLimit())
        return true;
    error = "Invalid Norva Web File (the header declares " + std::to_string(largest) + " bytes, " + DescribeDownloadSizeLimit() +
            ").";
    return false;
}
