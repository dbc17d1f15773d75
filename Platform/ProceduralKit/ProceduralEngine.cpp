/*
 * Renders procedural textures on the CPU behind a C-style interface of contexts and handles. A
 * context holds the owner's callbacks; a handle holds the graphs read from a linked package, with
 * their inputs and outputs numbered in one run across all graphs. Pushing only stores input values
 * and queues output UIDs. substanceHandleStart then does the work before it returns: it renders
 * the nodes, combines their channels, builds and encodes the mip levels, and announces each result
 * through the output callback. The owner must collect the texture inside that callback, with
 * substanceHandleGetOutputs.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

// Callbacks are null until substanceContextSetCallback stores them. Only allocate is required to
// start a handle; the others used while rendering are skipped when null.
struct ProceduralContext
{
    void* owner = nullptr;
    ProceduralOutputReady outputReady = nullptr;
    ProceduralRaiseBudget raiseBudget = nullptr;
    ProceduralMalloc allocate = nullptr;
    ProceduralFree release = nullptr;
    ProceduralInputImage inputImage = nullptr;
    ProceduralPassThrough passThrough = nullptr;
};

namespace
{
// Positions are kept instead of pointers: the first index picks the graph in the handle, the
// second the input within it.
struct InputRef
{
    size_t graph, input;
};
struct OutputRef
{
    size_t graph, output;
};
}

struct ProceduralHandle
{
    // Borrowed: releasing the handle does not release the context.
    ProceduralContext* context = nullptr;
    // Owns the current input values too, since substanceHandlePushSetInput writes into the graph's
    // own inputs.
    std::vector<ProceduralGraph> graphs;
    std::vector<InputRef> inputs;                        // the settable (not constant) inputs, in description order
    std::vector<OutputRef> outputs;                      // in description order
    std::map<size_t, ProceduralKitTextureInput*> images; // by input description index
    // UIDs waiting for the next start, in push order and without duplicates.
    std::vector<uint32_t> pending;
    std::map<unsigned, ProceduralKitTexture> ready; // computed, not yet taken
    // Bytes of output one start may produce before the owner is asked to raise the budget; 0 turns
    // the check off.
    uint64_t budget = 0;
};

namespace
{
// Entry points pass their own __func__, so a failure is chosen by function name; renaming an entry
// point changes the name to ask for.
bool Injected(const char* operation) { return ProceduralKitShouldFail(operation); }

// Input values are stored as raw 32-bit words; memcpy reads one as a float without breaking the
// aliasing rules, so 0x3F800000 gives 1.0.
float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Clamped to 0..1 (NaN as 0) and rounded to a byte.
uint8_t UnitToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    // Adding a half before the truncation rounds to nearest: 0.5 becomes 127.5, then 128, and 1.0
    // becomes 255.5, which truncates to 255.
    return uint8_t(std::min(v, 1.0f) * 255.0f + 0.5f);
}

// The result points into the graph and is null when no input has that name.
const ProceduralInput* InputNamed(const ProceduralGraph& graph, const char* name)
{
    for (const ProceduralInput& input : graph.inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

// Mixes position and seed with wrapping unsigned arithmetic, so the same texel and seed give the
// same noise on every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t v = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    v ^= v >> 13;
    v *= 0x85EBCA6Bu;
    v ^= v >> 16;
    return v;
}

struct Size
{
    int width, height;
};

Size OutputSize(const ProceduralGraph& graph)
{
    const ProceduralInput* size = InputNamed(graph, "$outputsize");
    // Sides are given as powers of two: 3 gives 8 texels. A value that is negative when read as
    // signed becomes 0, a side of 1, and the upper clamp bounds both the shift and the memory
    // used.
    auto side = [](uint32_t log2) { return 1 << std::min<uint32_t>(int32_t(log2) < 0 ? 0 : log2, kProceduralMaxSizeLog2); };
    return size != nullptr ? Size{side(size->value[0]), side(size->value[1])} : Size{256, 256};
}

// One node's RGBA bytes at the graph's output size.
std::vector<uint8_t> EvaluateNode(ProceduralHandle& handle, const ProceduralGraph& graph, const ProceduralNode& node, Size size)
{
    // Starts as transparent black, which is what an image node returns when it has no usable
    // image.
    std::vector<uint8_t> rgba(size_t(size.width) * size.height * 4, 0);
    const ProceduralInput* seedInput = InputNamed(graph, "$randomseed");
    const ProceduralInput* timeInput = InputNamed(graph, "$time");
    const uint32_t seed = seedInput != nullptr ? seedInput->value[0] : 0;
    float time = timeInput != nullptr ? AsFloat(timeInput->value[0]) : 0.0f;
    // The upper limit keeps the time phase below convertible to 32 bits: 1.0e6 times 64 is 64
    // million.
    time = time > 0.0f ? std::min(time, 1.0e6f) : 0.0f; // NaN as 0
    const ProceduralInput* source = FindProceduralInput(graph, node.source);
    const ProceduralKitTexture* image = nullptr;
    if (node.kind == kProceduralNodeImage && handle.context->inputImage != nullptr)
    {
        // Images are stored by input description index but a node names its source by UID, so the
        // matching index is searched for first.
        for (size_t i = 0; i < handle.inputs.size(); ++i)
        {
            const InputRef& ref = handle.inputs[i];
            // The graph is compared by address, so the caller must pass an element of
            // handle.graphs and not a copy.
            if (&handle.graphs[ref.graph] != &graph || graph.inputs[ref.input].uid != node.source)
                continue;
            const auto found = handle.images.find(i);
            if (found == handle.images.end())
                break;
            // The owner's callback runs before the texture is read, so whatever it changes in the
            // fields is seen by the checks below.
            handle.context->inputImage(&handle, 0, unsigned(i), 0, found->second);
            const ProceduralKitTexture& t = found->second->texture;
            // Only raw images of nonzero size with pixels are sampled; compressed ones are treated
            // as absent.
            if (t.pixels != nullptr && t.pixelFormat == kProceduralFormatRaw && t.width > 0 && t.height > 0)
                image = &t;
            break;
        }
    }
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * size.width + x) * 4];
            uint8_t grey = 0;
            switch (node.kind)
            {
            case kProceduralNodeColor:
                for (int c = 0; c < 4; ++c)
                    p[c] = UnitToByte(AsFloat(source->value[c]));
                // The continue skips the grey fill after the switch, which would overwrite the
                // node's own colour and alpha.
                continue;
            case kProceduralNodeGradient:
                // Runs from 0 at the first texel to 255 at the last: a width of 4 gives 0, 85, 170
                // and 255. The max avoids dividing by zero when a side is 1.
                grey = node.params[0] == 0 ? uint8_t(x * 255 / std::max(size.width - 1, 1))
                                           : uint8_t(y * 255 / std::max(size.height - 1, 1));
                break;
            case kProceduralNodeChecker:
            {
                // The parameter is the cell side as a power of two. With 3, cells are 8 texels
                // wide: x=8, y=0 gives an odd sum and white, while x=8, y=8 gives 2 and black.
                const int cell = 1 << std::min<uint32_t>(node.params[0], kProceduralMaxSizeLog2);
                grey = ((x / cell + y / cell) & 1) ? 255 : 0;
                break;
            }
            case kProceduralNodeNoise:
            {
                // One hash supplies all three colours, a different byte for each, and alpha stays
                // opaque.
                const uint32_t v = Hash(uint32_t(x), uint32_t(y), seed);
                p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = 255;
                continue;
            }
            case kProceduralNodeImage:
                if (image != nullptr)
                {
                    // Nearest-texel scaling: stretching an image 2 texels wide to 4 reads columns
                    // 0, 0, 1, 1. Rows are taken as tightly packed, four bytes per texel.
                    const size_t sx = size_t(x) * image->width / size.width, sy = size_t(y) * image->height / size.height;
                    std::memcpy(p, static_cast<const uint8_t*>(image->pixels) + (sy * image->width + sx) * 4, 4);
                }
                continue;
            default: // time phase
                // The whole image has one grey that steps 64 times per unit of $time and wraps as
                // a byte. At time 0.5, parameter 0 gives 32 and parameter 1 gives 64.
                grey = uint8_t(uint32_t(std::floor(time * 64.0f)) * (node.params[0] + 1));
                break;
            }
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    return rgba;
}

void PutBlock565(uint8_t* out, const uint8_t* rgba)
{
    // Packs 5, 6 and 5 bits, so pure red becomes 0xF800. The bytes are then stored low first, 0x00
    // and 0xF8.
    const uint16_t c = uint16_t((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | (rgba[2] >> 3));
    out[0] = out[2] = uint8_t(c);
    out[1] = out[3] = uint8_t(c >> 8);
    std::memset(out + 4, 0, 4);
}

// One level in the output's format: raw bytes, or DXT blocks of each block's
// first texel (both end points alike, every index 0).
void Encode(const std::vector<uint8_t>& rgba, Size size, unsigned format, std::vector<uint8_t>& out)
{
    if (format == kProceduralFormatRaw)
    {
        out.insert(out.end(), rgba.begin(), rgba.end());
        return;
    }
    // DXT1 blocks take 8 bytes; the other compressed case puts 8 bytes of alpha ahead of the same
    // colour block.
    const int blockBytes = format == kProceduralFormatDXT1 ? 8 : 16;
    // Stepping by 4 from 0 still writes one block for levels smaller than a block, so a 2x2 or 1x1
    // level takes a full 8 or 16 bytes.
    for (int by = 0; by < size.height; by += 4)
        for (int bx = 0; bx < size.width; bx += 4)
        {
            const uint8_t* first = &rgba[(size_t(by) * size.width + bx) * 4];
            uint8_t block[16] = {};
            if (blockBytes == 16)
            {
                block[0] = block[1] = first[3];
                PutBlock565(block + 8, first);
            }
            else
                PutBlock565(block, first);
            out.insert(out.end(), block, block + blockBytes);
        }
}

// Renders one output into bytes, largest level first with no gaps between levels, and describes it
// in texture. The pixels pointer stays null, because the caller allocates the memory once the size
// is known.
bool ComputeOutput(ProceduralHandle& handle, unsigned index, std::vector<uint8_t>& bytes, ProceduralKitTexture& texture)
{
    const OutputRef ref = handle.outputs[index];
    const ProceduralGraph& graph = handle.graphs[ref.graph];
    const ProceduralLinkedOutput& output = graph.outputs[ref.output];
    const Size size = OutputSize(graph);
    // Keyed by node UID so that a node feeding several channels is rendered once.
    std::map<uint32_t, std::vector<uint8_t>> nodes;
    for (const ProceduralChannelSource& s : output.sources)
        if (nodes.count(s.outputUID) == 0)
            nodes[s.outputUID] = EvaluateNode(handle, graph, *FindProceduralNode(graph, s.outputUID), size);
    std::vector<uint8_t> level(size_t(size.width) * size.height * 4);
    for (size_t t = 0; t < level.size() / 4; ++t)
        for (int c = 0; c < 4; ++c)
        {
            // Each of the four output channels picks its own node and its own channel of that
            // node, so channels can be swapped or merged from different nodes.
            const ProceduralChannelSource& s = output.sources[c];
            const uint8_t v = nodes[s.outputUID][t * 4 + s.channel];
            // Levels map 0..255 onto levelMin..levelMax: with 0 and 0.5, a byte of 255 becomes
            // 128. A minimum of 1 and a maximum of 0 invert the channel.
            level[t * 4 + c] = output.useLevels ? UnitToByte(s.levelMin + (s.levelMax - s.levelMin) * (float(v) / 255.0f)) : v;
        }
    Size at = size;
    int levels = 0;
    for (;;)
    {
        Encode(level, at, output.format, bytes);
        ++levels;
        // Tested after encoding, so at least one level is always written. With mipmaps the chain
        // runs down to 1x1: 256x256 gives 9 levels.
        if (output.mipmaps == 0 || (at.width == 1 && at.height == 1))
            break;
        // The next level: each texel the truncated mean of its 2x2 footprint.
        const Size next{std::max(at.width / 2, 1), std::max(at.height / 2, 1)};
        std::vector<uint8_t> smaller(size_t(next.width) * next.height * 4);
        for (int y = 0; y < next.height; ++y)
            for (int x = 0; x < next.width; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    // The clamps matter once a side has reached 1: going from 4x1 to 2x1, both
                    // rows are row 0, so each texel is counted twice and the sum of four still
                    // divides evenly.
                    const int x0 = std::min(2 * x, at.width - 1), x1 = std::min(2 * x + 1, at.width - 1);
                    const int y0 = std::min(2 * y, at.height - 1), y1 = std::min(2 * y + 1, at.height - 1);
                    auto texel = [&](int tx, int ty) { return unsigned(level[(size_t(ty) * at.width + tx) * 4 + c]); };
                    smaller[(size_t(y) * next.width + x) * 4 + c] =
                        uint8_t((texel(x0, y0) + texel(x1, y0) + texel(x0, y1) + texel(x1, y1)) >> 2);
                }
        // The smaller level becomes the source of the next one, so each level is averaged from the
        // one before and not from the full image.
        level.swap(smaller);
        at = next;
    }
    // Width and height are those of the largest level; the level count tells a reader how far the
    // chain in the pixels goes.
    texture =
        ProceduralKitTexture{nullptr, uint16_t(size.width), uint16_t(size.height), uint8_t(output.format), 0, uint8_t(levels), 0};
    return true;
}
}

// Writes *context only on success; the caller then owns it and gives it back through
// substanceContextRelease.
unsigned substanceContextInit(ProceduralContext** context, void* owner, unsigned version, unsigned reserved)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (context == nullptr || reserved != 0)
        return kProceduralKitBadArgument;
    if (version != kProceduralEngineVersion)
        return kProceduralKitBadVersion;
    *context = new ProceduralContext();
    (*context)->owner = owner;
    return kProceduralKitOk;
}

// The casts hide any mismatch, so the function must have the signature that belongs to the type.
// Passing null removes a callback.
unsigned substanceContextSetCallback(ProceduralContext* context, unsigned type, void* function)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (context == nullptr)
        return kProceduralKitBadArgument;
    switch (type)
    {
    case kProceduralCallbackOutputReady:
        context->outputReady = reinterpret_cast<ProceduralOutputReady>(function);
        return kProceduralKitOk;
    case kProceduralCallbackRaiseBudget:
        context->raiseBudget = reinterpret_cast<ProceduralRaiseBudget>(function);
        return kProceduralKitOk;
    case kProceduralCallbackMalloc:
        context->allocate = reinterpret_cast<ProceduralMalloc>(function);
        return kProceduralKitOk;
    case kProceduralCallbackFree:
        context->release = reinterpret_cast<ProceduralFree>(function);
        return kProceduralKitOk;
    case kProceduralCallbackInputImage:
        context->inputImage = reinterpret_cast<ProceduralInputImage>(function);
        return kProceduralKitOk;
    case kProceduralCallbackPassThrough:
        context->passThrough = reinterpret_cast<ProceduralPassThrough>(function);
        return kProceduralKitOk;
    default:
        return kProceduralKitBadArgument;
    }
}

// Handles keep this pointer and substanceHandleStart reads through it, so no handle may be started
// afterwards.
unsigned substanceContextRelease(ProceduralContext* context)
{
    delete context;
    return kProceduralKitOk;
}

unsigned substanceHandleInit(ProceduralHandle** handle, ProceduralContext* context, const void* binary, size_t size,
                             unsigned reserved)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || context == nullptr || reserved != 0)
        return kProceduralKitBadArgument;
    // Read into a local first, so a package that fails to load leaves *handle untouched and
    // allocates no handle.
    std::vector<ProceduralGraph> graphs;
    if (const unsigned error = ReadProceduralLinked(binary, size, graphs))
        return error;
    ProceduralHandle* made = new ProceduralHandle();
    made->context = context;
    made->graphs = std::move(graphs);
    // Assigns the indices used by the other calls. If the first graph has two outputs and the
    // second has one, index 2 means output 0 of graph 1. Constant inputs get no index and so
    // cannot be set.
    for (size_t g = 0; g < made->graphs.size(); ++g)
    {
        for (size_t i = 0; i < made->graphs[g].inputs.size(); ++i)
            if (!made->graphs[g].inputs[i].constant)
                made->inputs.push_back({g, i});
        for (size_t o = 0; o < made->graphs[g].outputs.size(); ++o)
            made->outputs.push_back({g, o});
    }
    *handle = made;
    return kProceduralKitOk;
}

unsigned substanceHandleRelease(ProceduralHandle* handle)
{
    if (handle != nullptr)
        substanceHandleFlush(handle);
    delete handle;
    return kProceduralKitOk;
}

// Only the memory budget is taken from the resources; the other arguments have no effect.
unsigned substanceHandleSwitchResources(ProceduralHandle* handle, unsigned, const ProceduralResources* resources, unsigned,
                                        unsigned)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || resources == nullptr)
        return kProceduralKitBadArgument;
    handle->budget = resources->memoryBudget;
    return kProceduralKitOk;
}

unsigned substanceHandlePushSetInput(ProceduralHandle* handle, unsigned flags, unsigned inputIndex, unsigned inputType,
                                     const void* value)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || value == nullptr || inputIndex >= handle->inputs.size())
        return kProceduralKitBadArgument;
    const InputRef ref = handle->inputs[inputIndex];
    ProceduralInput& input = handle->graphs[ref.graph].inputs[ref.input];
    if (input.type != inputType)
        return kProceduralKitBadArgument;
    // Tested after the checks above, so a hint with a bad index or type is still refused.
    if ((flags & kProceduralPushHint) != 0)
        return kProceduralKitOk; // hints only announce a later change
    // An image is kept as the caller's pointer, not copied, so it must stay valid through later
    // starts. Other types copy the full size of input.value, so value must point to that many
    // bytes.
    if (inputType == kProceduralInputImage)
        handle->images[inputIndex] = static_cast<ProceduralKitTextureInput*>(const_cast<void*>(value));
    else
        std::memcpy(input.value, value, sizeof(input.value));
    return kProceduralKitOk;
}

unsigned substanceHandlePushOutputs(ProceduralHandle* handle, unsigned flags, const uint32_t* uids, unsigned count, unsigned)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kProceduralKitBadArgument;
    // Returns before the UIDs are looked at, so a hint does not report unknown ones.
    if ((flags & kProceduralPushHint) != 0)
        return kProceduralKitOk;
    // All UIDs are checked before any is queued, so a failing call leaves the pending list as it
    // was.
    for (unsigned i = 0; i < count; ++i)
    {
        const bool known = std::any_of(handle->outputs.begin(), handle->outputs.end(), [&](const OutputRef& ref) {
            return handle->graphs[ref.graph].outputs[ref.output].uid == uids[i];
        });
        if (!known)
            return kProceduralKitUnknownUID;
    }
    for (unsigned i = 0; i < count; ++i)
        if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end())
            handle->pending.push_back(uids[i]);
    return kProceduralKitOk;
}

unsigned substanceHandleStart(ProceduralHandle* handle, unsigned)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || handle->context->allocate == nullptr)
        return kProceduralKitBadArgument;
    std::vector<uint32_t> work;
    // Takes the queue away before the loop, so outputs pushed from within a callback wait for the
    // next start instead of changing the list being walked.
    work.swap(handle->pending);
    bool raised = false;
    uint64_t used = 0;
    for (uint32_t uid : work)
    {
        unsigned index = 0;
        // The search needs no end test because substanceHandlePushOutputs queues only UIDs that
        // some output has.
        while (handle->graphs[handle->outputs[index].graph].outputs[handle->outputs[index].output].uid != uid)
            ++index;
        std::vector<uint8_t> bytes;
        ProceduralKitTexture texture;
        ComputeOutput(*handle, index, bytes, texture);
        used += bytes.size();
        // The total grows over all outputs of this start, and the callback runs at most once. With
        // a budget of 1000 and two outputs of 600 bytes, it runs after the second, at 1200.
        if (!raised && handle->budget != 0 && used > handle->budget && handle->context->raiseBudget != nullptr)
        {
            handle->context->raiseBudget();
            raised = true;
        }
        texture.pixels = handle->context->allocate(bytes.size(), 16);
        if (texture.pixels == nullptr)
            continue; // the owner reported it; the output is not delivered
        std::memcpy(texture.pixels, bytes.data(), bytes.size());
        // Must be stored before the callback, because that is where substanceHandleGetOutputs
        // looks for it.
        handle->ready[index] = texture;
        if (handle->context->outputReady != nullptr)
            handle->context->outputReady(handle, index);
        // Not taken in its callback: the kit frees it.
        const auto left = handle->ready.find(index);
        // An entry that is gone was taken, and its pixels now belong to the owner, so they must
        // not be released here.
        if (left != handle->ready.end())
        {
            if (handle->context->release != nullptr)
                handle->context->release(left->second.pixels);
            handle->ready.erase(left);
        }
    }
    return kProceduralKitOk;
}

unsigned substanceHandleFlush(ProceduralHandle* handle)
{
    if (handle == nullptr)
        return kProceduralKitBadArgument;
    // Only the queue is dropped; input values and images that were pushed stay in force.
    handle->pending.clear();
    return kProceduralKitOk;
}

unsigned substanceHandleGetOutputDesc(ProceduralHandle* handle, unsigned index, ProceduralOutputDesc* desc)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || desc == nullptr || index >= handle->outputs.size())
        return kProceduralKitBadArgument;
    const ProceduralLinkedOutput& output = handle->graphs[handle->outputs[index].graph].outputs[handle->outputs[index].output];
    *desc = ProceduralOutputDesc{output.uid, output.format, output.mipmaps};
    return kProceduralKitOk;
}

// The name in the description points into the handle's own string, so it must not be used after
// the handle is released.
unsigned substanceHandleGetInputDesc(ProceduralHandle* handle, unsigned index, ProceduralInputDesc* desc)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || desc == nullptr || index >= handle->inputs.size())
        return kProceduralKitBadArgument;
    const ProceduralInput& input = handle->graphs[handle->inputs[index].graph].inputs[handle->inputs[index].input];
    *desc = ProceduralInputDesc{input.uid, input.type, input.name.c_str()};
    return kProceduralKitOk;
}

unsigned substanceHandleGetOutputs(ProceduralHandle* handle, unsigned mode, unsigned firstIndex, unsigned count,
                                   ProceduralKitTexture* texture)
{
    if (Injected(__func__))
        return kProceduralKitInjectedFailure;
    if (handle == nullptr || texture == nullptr || mode != 2 || count != 1)
        return kProceduralKitBadArgument;
    // Copies the description out and erases the entry, which passes the pixel memory to the
    // caller; asking a second time for the same output fails.
    const auto found = handle->ready.find(firstIndex);
    if (found == handle->ready.end())
        return kProceduralKitUnknownUID;
    *texture = found->second;
    handle->ready.erase(found);
    return kProceduralKitOk;
}
