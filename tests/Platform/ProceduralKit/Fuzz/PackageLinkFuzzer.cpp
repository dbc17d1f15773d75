// Any bytes as a procedural package, through the whole link: the package is
// pushed (twice, so that every UID is renumbered once), each of its outputs is
// shuffled, "$outputsize" made constant, everything selected and linked, and
// the linked binary must read back with every shuffled output in it.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ProceduralGraph> graphs;
    if (ReadProceduralPackage(data, size, graphs) != 0)
        return 0;
    ProceduralLinkerContext* context = nullptr;
    ProceduralLinkerHandle* handle = nullptr;
    if (substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerTarget) != 0 ||
        substanceLinkerHandleInit(&handle, context) != 0)
        std::abort();
    if (substanceLinkerHandlePushAssemblyMemory(handle, data, size) != 0)
        std::abort(); // it read, so it pushes
    // The second copy is refused only when its renumbered UIDs would run out.
    const unsigned second = substanceLinkerHandlePushAssemblyMemory(handle, data, size);
    if (second != 0 && second != kProceduralKitBadData)
        std::abort();
    size_t made = 0;
    const unsigned formats[3] = {kProceduralFormatRaw, kProceduralFormatDXT1, kProceduralFormatDXT5};
    for (const ProceduralGraph& graph : graphs)
    {
        for (const ProceduralNode& node : graph.nodes)
        {
            const ProceduralChannelSource sources[4] = {
                {node.uid, 0, 0, 1}, {node.uid, 1, 0, 1}, {node.uid, 2, 0, 1}, {graph.nodes[0].uid, 3, 0, 1}};
            uint32_t uid = 0;
            const unsigned created = substanceLinkerHandleCreateOutput(handle, sources, made & 1, formats[made % 3], 1, 2, &uid);
            if (created == kProceduralKitBadData)
                continue; // no UID left for it
            if (created != 0 || substanceLinkerHandleSelectOutputs(handle, kProceduralSelectOne, node.uid) != 0)
                std::abort();
            ++made;
        }
        for (const ProceduralInput& input : graph.inputs)
            if (input.name == "$outputsize")
            {
                const int32_t values[4] = {8, 8, 0, 0};
                substanceLinkerHandleConstifyInput(handle, input.uid, values);
            }
    }
    const void* binary = nullptr;
    size_t binarySize = 0;
    std::vector<ProceduralGraph> linked;
    if (substanceLinkerHandleLink(handle, &binary, &binarySize) != 0 || ReadProceduralLinked(binary, binarySize, linked) != 0)
        std::abort();
    size_t outputs = 0;
    for (const ProceduralGraph& graph : linked)
        outputs += graph.outputs.size();
    if (outputs != made)
        std::abort();
    substanceLinkerHandleRelease(handle);
    substanceLinkerContextRelease(context);
    return 0;
}
