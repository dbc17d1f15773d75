// Any bytes as a procedural package, through the whole link and a computation:
// the package is pushed (twice, so that every UID is renumbered once), each of
// its outputs is shuffled, "$outputsize" made a small constant, everything
// selected and linked; the linked binary must read back with every shuffled
// output in it, and the engine computes them all. The same bytes also go to
// the engine as a linked binary.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

namespace
{
void* Allocate(size_t size, size_t) { return std::malloc(size == 0 ? 1 : size); }
void Release(void* pointer) { std::free(pointer); }
void Take(ProceduralHandle* handle, unsigned index)
{
    ProceduralKitTexture texture;
    if (substanceHandleGetOutputs(handle, 2, index, 1, &texture) != 0)
        std::abort();
    std::free(texture.pixels);
}

// Every output of a handle made from the binary, computed.
void Compute(const void* binary, size_t size, bool mustRead)
{
    ProceduralContext* context = nullptr;
    if (substanceContextInit(&context, nullptr, kProceduralEngineVersion, 0) != 0)
        std::abort();
    substanceContextSetCallback(context, kProceduralCallbackMalloc, reinterpret_cast<void*>(&Allocate));
    substanceContextSetCallback(context, kProceduralCallbackFree, reinterpret_cast<void*>(&Release));
    substanceContextSetCallback(context, kProceduralCallbackOutputReady, reinterpret_cast<void*>(&Take));
    ProceduralHandle* handle = nullptr;
    if (substanceHandleInit(&handle, context, binary, size, 0) == 0)
    {
        std::vector<uint32_t> uids;
        ProceduralOutputDesc desc;
        for (unsigned i = 0; substanceHandleGetOutputDesc(handle, i, &desc) == 0; ++i)
            uids.push_back(desc.uid);
        if (substanceHandlePushOutputs(handle, kProceduralPushOutputs, uids.data(), unsigned(uids.size()), 0) != 0 ||
            substanceHandleStart(handle, 0) != 0)
            std::abort();
        substanceHandleRelease(handle);
    }
    else if (mustRead)
        std::abort();
    substanceContextRelease(context);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Sizes up to 2048 a side computed from raw bytes would make each run slow;
    // the linked path below keeps them small.
    std::vector<ProceduralGraph> asLinked;
    if (ReadProceduralLinked(data, size, asLinked) == 0)
    {
        bool small = true;
        for (const ProceduralGraph& graph : asLinked)
            for (const ProceduralInput& input : graph.inputs)
                if (input.name == "$outputsize" && (input.value[0] > 4 || input.value[1] > 4))
                    small = false;
        if (small)
            Compute(data, size, true);
    }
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
                const int32_t values[4] = {2, 2, 0, 0};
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
    // Graphs without "$outputsize" compute at 256 a side: only small ones run.
    bool sized = true;
    for (const ProceduralGraph& graph : linked)
        sized = sized && std::any_of(graph.inputs.begin(), graph.inputs.end(),
                                     [](const ProceduralInput& input) { return input.name == "$outputsize"; });
    if (sized)
        Compute(binary, binarySize, true);
    substanceLinkerHandleRelease(handle);
    substanceLinkerContextRelease(context);
    return 0;
}
