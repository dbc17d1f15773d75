/*
 * Gathers procedural graphs in a handle and turns the chosen ones into a single binary. A package
 * is parsed and its colliding UIDs renumbered before its graphs join the handle; made outputs,
 * constant inputs and the selection then refer to those graphs by UID, so pushing comes first and
 * linking last. Linking reads this state without changing it, so a handle can be adjusted and
 * linked again. Input UIDs and output UIDs are two separate number spaces, and nodes share the
 * output space with made outputs.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

struct ProceduralLinkerContext
{
    // Read at each push, so a callback set after the handle was made still takes effect. Null
    // means renumbering happens without notice.
    ProceduralLinkerUIDChanged uidChanged = nullptr;
};

struct ProceduralLinkerHandle
{
    // Borrowed: releasing the handle leaves the context alone, and a push dereferences it, so the
    // context has to outlive the last push.
    ProceduralLinkerContext* context = nullptr;
    std::vector<ProceduralGraph> graphs;
    // UIDs of graph nodes, not of made outputs. As a set, it makes selecting the same UID twice
    // harmless.
    std::set<uint32_t> selected;
    // Backs the pointer handed out by the link call, which is why it lives in the handle.
    std::vector<uint8_t> binary;
};

namespace
{
// The largest UID of one kind, or 0 when there is none. With inputs false it covers made outputs
// as well as nodes, so a number above the result is free in both.
uint32_t HighestUID(const std::vector<ProceduralGraph>& graphs, bool inputs)
{
    uint32_t highest = 0;
    for (const ProceduralGraph& graph : graphs)
    {
        if (inputs)
            for (const ProceduralInput& input : graph.inputs)
                highest = std::max(highest, input.uid);
        else
        {
            for (const ProceduralNode& node : graph.nodes)
                highest = std::max(highest, node.uid);
            for (const ProceduralLinkedOutput& output : graph.outputs)
                highest = std::max(highest, output.uid);
        }
    }
    return highest;
}

// The UIDs of one kind in the linker: inputs, or nodes and made outputs.
std::set<uint32_t> UIDsOf(const std::vector<ProceduralGraph>& graphs, bool inputs)
{
    std::set<uint32_t> uids;
    for (const ProceduralGraph& graph : graphs)
    {
        if (inputs)
            for (const ProceduralInput& input : graph.inputs)
                uids.insert(input.uid);
        else
        {
            for (const ProceduralNode& node : graph.nodes)
                uids.insert(node.uid);
            for (const ProceduralLinkedOutput& output : graph.outputs)
                uids.insert(output.uid);
        }
    }
    return uids;
}

// The pushed graph whose node has this UID, null when none.
ProceduralGraph* GraphOfNode(std::vector<ProceduralGraph>& graphs, uint32_t uid)
{
    for (ProceduralGraph& graph : graphs)
        if (FindProceduralNode(graph, uid) != nullptr)
            return &graph;
    return nullptr;
}
}

unsigned substanceLinkerContextInit(ProceduralLinkerContext** context, unsigned version, unsigned target)
{
    // The injected failure is tested before the arguments, so it is returned even for a call that
    // is otherwise invalid. The operation is known by its function name, so renaming the function
    // changes the name a test must give.
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (context == nullptr)
        return kProceduralKitBadArgument;
    if (version != kProceduralLinkerVersion || target != kProceduralLinkerTarget)
        return kProceduralKitBadVersion;
    *context = new ProceduralLinkerContext();
    return kProceduralKitOk;
}

unsigned substanceLinkerContextSetCallback(ProceduralLinkerContext* context, unsigned type, void* function)
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (context == nullptr || type != kProceduralLinkerCallbackUIDChanged)
        return kProceduralKitBadArgument;
    context->uidChanged = reinterpret_cast<ProceduralLinkerUIDChanged>(function);
    return kProceduralKitOk;
}

unsigned substanceLinkerContextRelease(ProceduralLinkerContext* context)
{
    // Deleting null does nothing, so releasing a null context also returns success.
    delete context;
    return kProceduralKitOk;
}

unsigned substanceLinkerHandleInit(ProceduralLinkerHandle** handle, ProceduralLinkerContext* context)
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || context == nullptr)
        return kProceduralKitBadArgument;
    *handle = new ProceduralLinkerHandle();
    (*handle)->context = context;
    return kProceduralKitOk;
}

unsigned substanceLinkerHandleRelease(ProceduralLinkerHandle* handle)
{
    delete handle;
    return kProceduralKitOk;
}

unsigned substanceLinkerHandlePushAssemblyMemory(ProceduralLinkerHandle* handle, const void* package, size_t size)
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr)
        return kProceduralKitBadArgument;
    // Parsed into a local vector, so a package that is refused leaves the handle's graphs as they
    // were.
    std::vector<ProceduralGraph> pushed;
    if (const unsigned error = ReadProceduralPackage(package, size, pushed))
        return error;
    // UIDs already in the linker are renumbered past every UID of both sides,
    // and the owner told through the UID callback.
    uint32_t nextInput = std::max(HighestUID(handle->graphs, true), HighestUID(pushed, true));
    uint32_t nextOutput = std::max(HighestUID(handle->graphs, false), HighestUID(pushed, false));
    // Both sets describe the handle before the push and stay valid through the loops below, since
    // the new graphs are added only at the end.
    const std::set<uint32_t> takenInputs = UIDsOf(handle->graphs, true), takenOutputs = UIDsOf(handle->graphs, false);
    // Refused before any callback when the renumbered UIDs would pass the last one.
    uint64_t inputCollisions = 0, outputCollisions = 0;
    for (const ProceduralGraph& graph : pushed)
    {
        for (const ProceduralInput& input : graph.inputs)
            inputCollisions += takenInputs.count(input.uid);
        for (const ProceduralNode& node : graph.nodes)
            outputCollisions += takenOutputs.count(node.uid);
    }
    // The sums are made in 64 bits, so they cannot wrap. With a highest UID of 0xFFFFFFFE, one
    // collision still fits as 0xFFFFFFFF, while two are refused.
    if (nextInput + inputCollisions > UINT32_MAX || nextOutput + outputCollisions > UINT32_MAX)
        return kProceduralKitBadData;
    const ProceduralLinkerUIDChanged changed = handle->context->uidChanged;
    for (ProceduralGraph& graph : pushed)
    {
        for (ProceduralInput& input : graph.inputs)
        {
            if (takenInputs.count(input.uid) == 0)
                continue;
            const uint32_t previous = input.uid;
            // With inputs 1 and 2 in the linker and 2 and 3 pushed, counting starts from 3: the
            // pushed 2 becomes 4 and the 3 is kept.
            input.uid = ++nextInput;
            // Nodes name their input by UID, so they must follow the change. The new number lies
            // above every old one, so a later input in this loop cannot match a node already
            // redirected.
            for (ProceduralNode& node : graph.nodes)
                if (node.source == previous)
                    node.source = input.uid;
            // The callback runs while the pushed graphs are still outside the handle, so calls
            // made from it with the new UID would not find them yet.
            if (changed != nullptr)
                changed(handle, 1, previous, input.uid);
        }
        for (ProceduralNode& node : graph.nodes)
        {
            if (takenOutputs.count(node.uid) == 0)
                continue;
            const uint32_t previous = node.uid;
            node.uid = ++nextOutput;
            if (changed != nullptr)
                changed(handle, 0, previous, node.uid);
        }
    }
    handle->graphs.insert(handle->graphs.end(), pushed.begin(), pushed.end());
    return kProceduralKitOk;
}

unsigned substanceLinkerHandleCreateOutput(ProceduralLinkerHandle* handle, const ProceduralChannelSource sources[4],
                                           unsigned useLevels, unsigned format, unsigned mipmaps, unsigned mode, uint32_t* newUID)
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || sources == nullptr || newUID == nullptr || mode != 2)
        return kProceduralKitBadArgument;
    if (format != kProceduralFormatRaw && format != kProceduralFormatDXT1 && format != kProceduralFormatDXT5)
        return kProceduralKitUnsupportedFormat;
    // The first source decides which graph owns the new output; the other three must come from
    // that same graph, since linking takes an output's nodes from its own graph.
    ProceduralGraph* graph = GraphOfNode(handle->graphs, sources[0].outputUID);
    if (graph == nullptr)
        return kProceduralKitUnknownUID;
    const uint32_t highest = HighestUID(handle->graphs, false);
    if (highest == UINT32_MAX)
        return kProceduralKitBadData; // no UID left
    ProceduralLinkedOutput output;
    // All four sources are checked before the output is stored, so an error here leaves the graph
    // unchanged and newUID unwritten.
    for (int i = 0; i < 4; ++i)
    {
        if (sources[i].channel > 3)
            return kProceduralKitBadArgument;
        if (FindProceduralNode(*graph, sources[i].outputUID) == nullptr)
            return kProceduralKitUnknownUID;
        output.sources[i] = sources[i];
    }
    // Taken over the whole handle, not just this graph: with nodes 10 and 11 and a made output 12
    // anywhere in it, the new one gets 13.
    output.uid = highest + 1;
    output.format = format;
    output.mipmaps = mipmaps;
    output.useLevels = useLevels != 0;
    graph->outputs.push_back(output);
    *newUID = output.uid;
    return kProceduralKitOk;
}

unsigned substanceLinkerHandleConstifyInput(ProceduralLinkerHandle* handle, uint32_t inputUID, const int32_t values[4])
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || values == nullptr)
        return kProceduralKitBadArgument;
    for (ProceduralGraph& graph : handle->graphs)
        for (ProceduralInput& input : graph.inputs)
            if (input.uid == inputUID && !input.constant)
            {
                input.constant = true;
                for (int i = 0; i < 4; ++i)
                    input.value[i] = uint32_t(values[i]);
                return kProceduralKitOk;
            }
    return kProceduralKitUnknownUID;
}

unsigned substanceLinkerHandleSelectOutputs(ProceduralLinkerHandle* handle, unsigned mode, uint32_t uid)
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr)
        return kProceduralKitBadArgument;
    // Clearing needs UID 0; the same mode with another UID falls through to the bad argument error
    // below.
    if (mode == kProceduralSelectNone && uid == 0)
    {
        handle->selected.clear();
        return kProceduralKitOk;
    }
    if (mode != kProceduralSelectOne)
        return kProceduralKitBadArgument;
    // Only nodes are searched, so the UID returned for a made output is not accepted here. Pass
    // the UID of a node it draws on instead.
    if (GraphOfNode(handle->graphs, uid) == nullptr)
        return kProceduralKitUnknownUID;
    handle->selected.insert(uid);
    return kProceduralKitOk;
}

unsigned substanceLinkerHandleLink(ProceduralLinkerHandle* handle, const void** binary, size_t* size)
{
    if (ProceduralKitShouldFail(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || binary == nullptr || size == nullptr)
        return kProceduralKitBadArgument;
    // Each graph keeps the made outputs drawing on a selected output, the nodes
    // they draw on and all of its inputs.
    std::vector<ProceduralGraph> linked;
    for (const ProceduralGraph& graph : handle->graphs)
    {
        ProceduralGraph out;
        out.name = graph.name;
        std::set<uint32_t> used;
        for (const ProceduralLinkedOutput& output : graph.outputs)
        {
            // One selected source is enough. If an output takes three channels from node 5 and one
            // from node 6, selecting 5 alone keeps it.
            const bool wanted =
                std::any_of(std::begin(output.sources), std::end(output.sources),
                            [&](const ProceduralChannelSource& s) { return handle->selected.count(s.outputUID) != 0; });
            if (!wanted)
                continue;
            out.outputs.push_back(output);
            // Every source is recorded, selected or not, so in that case node 6 is kept too and
            // the output has no dangling source.
            for (const ProceduralChannelSource& s : output.sources)
                used.insert(s.outputUID);
        }
        // A graph without a kept output is dropped whole, inputs included. With nothing selected,
        // an empty list goes to the writer.
        if (out.outputs.empty())
            continue;
        // Walking the graph's nodes instead of the used set keeps their original order and adds a
        // node once however many channels draw on it.
        for (const ProceduralNode& node : graph.nodes)
            if (used.count(node.uid) != 0)
                out.nodes.push_back(node);
        // Inputs made constant are copied along with their flag and values.
        out.inputs = graph.inputs;
        linked.push_back(std::move(out));
    }
    // Replaces the previous binary, so a pointer from an earlier link must not be used after this.
    handle->binary = WriteProceduralLinked(linked);
    *binary = handle->binary.data();
    *size = handle->binary.size();
    return kProceduralKitOk;
}
