// The web stream file writer of the data writer, benchmarks and tests.
#include "tools/DataWriter/BundleWriter.h"

#include <cstring>
#include <lzma.h>

namespace
{
// Builds a web stream file in memory, from the inside out. The directory and the files are first
// laid out as one block with aligned offsets, that block is compressed or taken as it is, and the
// header goes in front once the payload's size is known. Integers in the header and directory are
// big-endian, while the size field inside the LZMA data is little-endian.
const char kFirstText[] = "3.x.x";
const char kSecondText[] = "4.6.3f1";
const uint32_t kFormatVersion = 3;
const size_t kDataAlignment = 16;

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    // Highest byte first: 0x01020304 is written as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
}

bool EncodeLZMAAlone(const std::vector<uint8_t>& data, std::vector<uint8_t>& out, std::string& error)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // Set after the preset, which fills in a dictionary size of its own.
    options.dict_size = 8u << 20;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
    {
        error = "the LZMA encoder did not start";
        return false;
    }
    // A first guess with room to spare, even for empty data; the loop doubles it when it runs out.
    out.resize(data.size() + data.size() / 2 + 65536);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK)
    {
        // All the input is supplied at once, so the encoder is told to finish from the first call.
        result = lzma_code(&stream, LZMA_FINISH);
        if (result == LZMA_OK && stream.avail_out == 0)
        {
            const size_t used = out.size();
            out.resize(used * 2);
            // The resize may have moved the buffer, so the output pointer is taken anew, behind
            // the bytes already written.
            stream.next_out = out.data() + used;
            stream.avail_out = out.size() - used;
        }
    }
    const size_t produced = out.size() - stream.avail_out;
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
    {
        error = "the LZMA encoder failed";
        return false;
    }
    out.resize(produced);
    // The encoder leaves the size unknown; readers take it from the header.
    const uint64_t size = data.size();
    // Bytes 5 to 12 hold the size of the uncompressed data, lowest byte first: 300 gives 2C 01 and
    // six zeros.
    for (int i = 0; i < 8; ++i)
        out[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    return true;
}

bool EncodeWebStreamBundle(const std::vector<BundleFileBytes>& files, bool compressed, std::vector<uint8_t>& out,
                           std::string& error)
{
    // The decoded data: the directory, then each file at an aligned offset.
    std::vector<uint8_t> directory;
    // Four bytes for the count, then per file its name, a zero byte and two integers. The size is
    // needed before the directory is written, because the offsets in it depend on it: one file
    // "level0" gives 4 + 6 + 1 + 8 = 19, so its bytes start at 32.
    size_t directorySize = 4;
    for (const BundleFileBytes& file : files)
        directorySize += file.name.size() + 1 + 8;
    size_t offset = (directorySize + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
    AppendBigEndian(directory, static_cast<uint32_t>(files.size()));
    std::vector<size_t> offsets;
    for (const BundleFileBytes& file : files)
    {
        AppendString(directory, file.name);
        AppendBigEndian(directory, static_cast<uint32_t>(offset));
        AppendBigEndian(directory, static_cast<uint32_t>(file.bytes.size()));
        offsets.push_back(offset);
        // 20 bytes at offset 32 end at 52, so the next file starts at 64. After the last file,
        // offset is the padded size of the whole block.
        offset = (offset + file.bytes.size() + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
    }
    std::vector<uint8_t> data(offset, 0);
    std::memcpy(data.data(), directory.data(), directory.size());
    // Empty files are skipped, as their data pointer may be null.
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i].bytes.empty())
            std::memcpy(data.data() + offsets[i], files[i].bytes.data(), files[i].bytes.size());

    std::vector<uint8_t> payload;
    if (compressed)
    {
        if (!EncodeLZMAAlone(data, payload, error))
            return false;
    }
    else
        payload.swap(data);

    const std::string signature = compressed ? "NorvaWeb" : "NorvaRaw";
    // Serialized files align their fields to file positions: the payload starts aligned.
    const size_t fields = signature.size() + 1 + 4 + sizeof(kFirstText) + sizeof(kSecondText) + 4 * 4 + 8 + 4 + 4;
    // Both signatures have 8 characters, so the fields take 59 bytes and the header 64. This sum
    // must follow the appends below.
    const uint32_t headerSize = static_cast<uint32_t>((fields + kDataAlignment - 1) / kDataAlignment * kDataAlignment);
    out.clear();
    AppendString(out, signature);
    AppendBigEndian(out, kFormatVersion);
    AppendString(out, kFirstText);
    AppendString(out, kSecondText);
    AppendBigEndian(out, 1); // first count
    AppendBigEndian(out, headerSize);
    AppendBigEndian(out, 1); // levels before streaming
    AppendBigEndian(out, 1); // level count
    AppendBigEndian(out, static_cast<uint32_t>(payload.size()));
    // The size of the decoded block, which equals the payload's size in a stored file.
    AppendBigEndian(out, static_cast<uint32_t>(offset));
    AppendBigEndian(out, static_cast<uint32_t>(headerSize + payload.size()));
    // The last integer: the directory's size (readers of stored files find it there).
    AppendBigEndian(out, static_cast<uint32_t>(directorySize));
    // Fills the header with zeros up to the size it states, where the payload begins.
    out.resize(headerSize, 0);
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}
