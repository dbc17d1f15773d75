// The level the loading benchmarks read: a shared-assets file with its preload
// data, then a level of objectCount sample assets, each naming the next.
#pragma once
#include <string>

inline std::string SampleLevelDescription(int objectCount)
{
    std::string description = "file sharedassets1.assets\nobject 1 PreloadData\nstring \"\"\ncount 0\nfile level0\n";
    description.reserve(description.size() + size_t(objectCount) * 120);
    for (int i = 1; i <= objectCount; ++i)
    {
        description += "object " + std::to_string(i) + " SampleAsset\nstring \"object" + std::to_string(i) + "\"\nint " +
                       std::to_string(i) + "\nfloat 1\nbool 1\nalign\npptr level0 " + std::to_string(i % objectCount + 1) +
                       "\ncount 0\nstring \"\"\n";
    }
    return description;
}
