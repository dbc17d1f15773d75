// MurmurHash2A and MurmurHash64A, reading blocks little-endian whatever their alignment.
#include "Runtime/Core/Files/MurmurHash.h"

#include <cstring>

namespace
{
inline uint32_t Load32(const unsigned char* p)
{
    // Copied because p may be unaligned, where reading through a cast pointer would be undefined.
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t Load64(const unsigned char* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// The block is scrambled before it meets the hash, and h is multiplied between blocks, so the
// order of blocks affects the result.
inline void Mix2A(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5bd1e995u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}
}

uint32_t ComputeMurmurHash2A(const void* data, int length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    const uint32_t l = static_cast<uint32_t>(length);
    uint32_t h = seed;
    int remaining = length;
    // For 11 bytes this mixes two blocks and leaves p at the last 3.
    while (remaining >= 4)
    {
        Mix2A(h, Load32(p));
        p += 4;
        remaining -= 4;
    }
    // Tail bytes 1, 2, 3 gather into 0x030201, the first byte lowest. The word is mixed in even
    // when the tail is empty and t is 0.
    uint32_t t = 0;
    switch (remaining)
    {
    case 3:
        t ^= static_cast<uint32_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        t ^= static_cast<uint32_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        t ^= p[0];
        break;
    default:
        break;
    }
    Mix2A(h, t);
    // The length separates inputs whose tails gather to the same word: "a" alone and "a" followed
    // by a zero byte both give 0x61.
    Mix2A(h, l);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

uint64_t ComputeMurmurHash64(const void* data, int length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Here the length enters through the starting value instead of a final mix.
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);
    for (int blocks = length / 8; blocks > 0; --blocks, p += 8)
    {
        uint64_t k = Load64(p);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    // The loop has moved p past the whole blocks: 13 bytes leave 5, entering at case 5 and falling
    // through to case 1.
    switch (length & 7)
    {
    case 7:
        h ^= static_cast<uint64_t>(p[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= static_cast<uint64_t>(p[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= static_cast<uint64_t>(p[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= static_cast<uint64_t>(p[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= static_cast<uint64_t>(p[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint64_t>(p[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= static_cast<uint64_t>(p[0]);
        // Every non-empty tail reaches this multiplication once; a length divisible by 8 skips it.
        h *= m;
        break;
    default:
        break;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
