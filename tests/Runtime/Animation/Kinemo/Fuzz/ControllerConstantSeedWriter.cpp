// Writes the controller constant fuzz seeds, one file each, into a folder.
#include <cstdio>
#include <fstream>
#include <string>
#include "tests/Runtime/Animation/Kinemo/Fuzz/ControllerConstantFuzz.h"

// Returns 2 for a wrong argument count and 1 as soon as a file fails.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::vector<std::vector<uint8_t>> seeds = ControllerConstantFuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        // The folder must exist, since opening a stream does not create it. Binary mode keeps the
        // bytes unchanged on Windows.
        std::ofstream file(std::string(argv[1]) + "/controller" + std::to_string(i) + ".block", std::ios::binary);
        file.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
        if (!file)
            return 1;
    }
    return 0;
}
