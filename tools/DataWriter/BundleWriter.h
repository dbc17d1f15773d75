// Writes web stream files: a "NorvaWeb" (LZMA) or "NorvaRaw" (stored) header with one
// level, then the directory of the bundle's files and their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct BundleFileBytes
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// The whole web stream file in memory; false with error when the encoder failed.
bool EncodeWebStreamBundle(const std::vector<BundleFileBytes>& files, bool compressed, std::vector<uint8_t>& out,
                           std::string& error);
// The LZMA stand-alone form of the data: 5 property bytes, the 64-bit little-endian size,
// then the stream (with its end marker).
bool EncodeLZMAAlone(const std::vector<uint8_t>& data, std::vector<uint8_t>& out, std::string& error);
