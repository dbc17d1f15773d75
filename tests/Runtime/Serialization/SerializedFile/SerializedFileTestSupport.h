// Test support for serialized files: a file builder written from the format's
// description (independent of the engine's writer) and scratch folders.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <unistd.h>

namespace sftest
{
// One row of the object table together with its data bytes. The three fields defaulting to -1 let
// Build derive the value; any value of zero or more is written as given, even when it contradicts
// the data, which is how tests describe damaged files.
struct Object
{
    int32_t pathID = 1;
    int16_t classID = 0;
    std::vector<uint8_t> data;
    int16_t destroyed = 0;
    int32_t typeID = -1;    // -1: the class ID
    int64_t byteStart = -1; // -1: where the data is placed
    int64_t byteSize = -1;  // -1: the data's size
};

struct External
{
    std::string path;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
};

// The defaults give a little-endian format 9 file with no objects. Fields that a format lacks are
// ignored by Build rather than rejected.
struct FileLayout
{
    uint32_t version = 9;
    uint8_t endianess = 0;
    std::string engineVersion = "4.6.3f1";
    int32_t platform = 9;
    uint32_t typeTrees = 0;
    bool longIDs = false;
    std::vector<Object> objects;
    std::vector<External> externals;
    std::string userText;
    // Overrides only the number written; the entries that follow still come from the vectors, so
    // the two can disagree.
    std::optional<int64_t> objectCount; // unset: the number of objects
    std::optional<int64_t> externalCount;
};

// Header integers are big-endian whatever the endianness byte says. Overwrites in place, so the
// vector must already reach at + 4 bytes.
inline void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

inline uint32_t GetBE32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

// Collects the metadata in the byte order chosen at construction. Strings are the same in both
// orders: raw characters and a closing zero.
class MetadataBytes
{
public:
    explicit MetadataBytes(bool bigEndian)
        : m_BigEndian(bigEndian)
    {
    }
    void U32(uint32_t v)
    {
        // For 0x01020304 the big-endian shifts are 24, 16, 8, 0 and give 01 02 03 04; the
        // little-endian shifts run the other way and give 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(m_BigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        for (int i = 0; i < 2; ++i)
            m_Bytes.push_back(uint8_t(m_BigEndian ? v >> (8 - 8 * i) : v >> (8 * i)));
    }
    void Str(const std::string& s)
    {
        m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
        m_Bytes.push_back(0);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Lays out header, metadata and data: format 9 as header, metadata, data at a
// 16-byte aligned data offset; earlier formats as header, data, then the
// endianness byte and the metadata at the end of the file.
inline std::vector<uint8_t> Build(const FileLayout& layout)
{
    const bool layout9 = layout.version >= 9;
    std::vector<uint8_t> data;
    std::vector<uint32_t> starts;
    // Object starts count from the data offset in format 9, and from the start of the file
    // earlier, where 24 bytes precede the data.
    const size_t base = layout9 ? 0 : 24;
    for (const Object& object : layout.objects)
    {
        // Each object starts on a multiple of 8: after 12 bytes of data, the next one starts at
        // 16.
        while ((base + data.size()) % 8 != 0)
            data.push_back(0);
        starts.push_back(uint32_t(base + data.size()));
        data.insert(data.end(), object.data.begin(), object.data.end());
    }

    MetadataBytes m(layout.endianess == 1);
    if (layout.version >= 7)
        m.Str(layout.engineVersion);
    if (layout.version >= 8)
        m.U32(uint32_t(layout.platform));
    m.U32(layout.typeTrees);
    if (layout.version >= 7)
        m.U32(layout.longIDs ? 1 : 0);
    m.U32(uint32_t(layout.objectCount.value_or(int64_t(layout.objects.size()))));
    for (size_t i = 0; i < layout.objects.size(); ++i)
    {
        const Object& o = layout.objects[i];
        if (layout.longIDs)
        {
            // A long ID is the 32-bit ID sign-extended to 64 bits. ID 7 is written as words 7, 0
            // in little-endian and 0, 7 in big-endian.
            uint32_t high = o.pathID < 0 ? 0xFFFFFFFFu : 0u;
            m.U32(layout.endianess == 1 ? high : uint32_t(o.pathID));
            m.U32(layout.endianess == 1 ? uint32_t(o.pathID) : high);
        }
        else
            m.U32(uint32_t(o.pathID));
        // The test is made on 64 bits, so 0x80000000 counts as given and lands in the file as a
        // negative 32-bit number.
        m.U32(uint32_t(o.byteStart >= 0 ? o.byteStart : starts[i]));
        m.U32(uint32_t(o.byteSize >= 0 ? o.byteSize : int64_t(o.data.size())));
        m.U32(uint32_t(o.typeID >= 0 ? o.typeID : o.classID));
        m.U16(uint16_t(o.classID));
        m.U16(uint16_t(o.destroyed));
    }
    m.U32(uint32_t(layout.externalCount.value_or(int64_t(layout.externals.size()))));
    for (const External& e : layout.externals)
    {
        if (layout.version >= 5)
        {
            if (layout.version >= 6)
                m.Str("");
            for (uint32_t word : e.guid)
                m.U32(word);
            m.U32(uint32_t(e.type));
        }
        m.Str(e.path);
    }
    if (layout.version >= 5)
        m.Str(layout.userText);
    const std::vector<uint8_t>& metadata = m.Bytes();

    // Room for everything up front: g++ 12 misreads a growing 20-byte vector as an overflow.
    std::vector<uint8_t> file;
    file.reserve(64 + metadata.size() + data.size());
    file.resize(20, 0);
    uint32_t metadataSize;
    uint32_t dataOffset = 0;
    if (layout9)
    {
        metadataSize = uint32_t(metadata.size());
        file.insert(file.end(), metadata.begin(), metadata.end());
        // The data offset counts from the start of the file, header included: 97 bytes of metadata
        // end at 117, so the data starts at 128.
        while (file.size() % 16 != 0)
            file.push_back(0);
        dataOffset = uint32_t(file.size());
        file.insert(file.end(), data.begin(), data.end());
        file[16] = layout.endianess;
    }
    else
    {
        // The extra byte is the endianness byte, so file size minus metadata size is the position
        // of that byte.
        metadataSize = uint32_t(metadata.size() + 1);
        file.resize(24, 0);
        file.insert(file.end(), data.begin(), data.end());
        file.push_back(layout.endianess);
        file.insert(file.end(), metadata.begin(), metadata.end());
    }
    // Written last because the total size is known only now.
    PutBE32(file, 0, metadataSize);
    PutBE32(file, 4, uint32_t(file.size()));
    PutBE32(file, 8, layout.version);
    PutBE32(file, 12, dataOffset);
    return file;
}

// A fresh folder under the test temp directory.
inline std::string MakeScratchFolder()
{
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::string pattern = testing::TempDir() + "norva_serialized_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    EXPECT_NE(made, nullptr);
    return made != nullptr ? std::string(made) : std::string();
}

// The empty name MakeScratchFolder returns on failure is skipped, and removal errors do not throw.
inline void RemoveScratchFolder(const std::string& folder)
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// A failed ASSERT leaves only this function; the calling test carries on.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A file that cannot be opened gives the same empty result as an empty file.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}
}
