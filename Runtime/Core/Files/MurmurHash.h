// The published MurmurHash2A (32-bit) and MurmurHash64A (64-bit) functions.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t ComputeMurmurHash2A(const void* data, int length, uint32_t seed);
uint64_t ComputeMurmurHash64(const void* data, int length, uint64_t seed);
