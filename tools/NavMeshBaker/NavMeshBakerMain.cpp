// norva-navmesh-baker LEVEL OUT: writes a test level's tile set to OUT.
#include <cstdio>
#include "tools/NavMeshBaker/NavMeshBaker.h"

int main(int argc, char** argv)
{
    NavMeshBakeInput input;
    // The argument count is tested first, so argv[1] is read only when present; an unknown level
    // name also ends here with exit code 2.
    if (argc != 3 || !MakeNavMeshTestLevel(argv[1], input))
    {
        std::fprintf(stderr, "usage: norva-navmesh-baker plane|street|grid|links|open OUT\n");
        return 2;
    }
    std::string error;
    const std::vector<uint8_t> blob = BakeNavMeshTileSet(input, &error);
    if (blob.empty())
    {
        std::fprintf(stderr, "norva-navmesh-baker: baking failed (%s)\n", error.c_str());
        return 1;
    }
    FILE* file = std::fopen(argv[2], "wb");
    // The order matters: a null file never reaches fwrite, and fclose is checked because buffered
    // bytes may fail to reach the disk only then.
    if (file == nullptr || std::fwrite(blob.data(), 1, blob.size(), file) != blob.size() || std::fclose(file) != 0)
    {
        std::fprintf(stderr, "norva-navmesh-baker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
