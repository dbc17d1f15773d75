/*
 * Decodes, validates and encodes the two binary formats of the kit. Both readers run a
 * bounds-checked cursor over the bytes, take the header, then share the same steps for inputs and
 * nodes, and build into a local vector so the caller's graphs stay untouched on bad data. UIDs are
 * checked for uniqueness across the whole buffer, by sets that live for one call. The writer emits
 * the linked layout field by field in the order its reader expects, so a change to one needs the
 * same change to the other. A separate mutex-guarded slot holds a one-shot failure for a named
 * operation.
 */
#include "Platform/ProceduralKit/ProceduralPackage.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
// Cursor over borrowed bytes with a sticky failure flag: after one short read, all later reads
// fail and numbers come back as zero. Callers can therefore read a run of fields and test Ok()
// once, before trusting any of them. Null bytes count as an empty buffer.
class Reader
{
public:
    Reader(const void* bytes, size_t size)
        : m_At(static_cast<const uint8_t*>(bytes))
        , m_Left(bytes ? size : 0)
    {
    }
    bool Bytes(void* out, size_t n)
    {
        if (!m_Ok || n > m_Left)
            return m_Ok = false;
        std::memcpy(out, m_At, n);
        m_At += n;
        m_Left -= n;
        return true;
    }
    uint32_t U32()
    {
        // Assembling by shifts keeps the format little-endian on any host: bytes 01 02 00 00 give
        // 1 + 2 * 256 = 513. The zeroed array is what a failed read returns.
        uint8_t b[4] = {};
        Bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    uint8_t U8()
    {
        uint8_t b = 0;
        Bytes(&b, 1);
        return b;
    }
    float F32()
    {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Str()
    {
        uint8_t b[2] = {};
        Bytes(b, 2);
        // The announced length is capped by what remains before anything is allocated. With a
        // length of 5 and 3 bytes left, the string gets size 3, the mismatch clears m_Ok, and the
        // copy below is refused.
        std::string s(std::min<size_t>(size_t(b[0] | b[1] << 8), m_Left), '\0');
        if (s.size() != size_t(b[0] | b[1] << 8))
            m_Ok = false;
        Bytes(s.data(), s.size());
        return s;
    }
    // A count whose records of at least minBytes each fit in what is left.
    bool Count(size_t& count, size_t limit, size_t minBytes)
    {
        count = U32();
        // The limit is tested first, which keeps the product small. On failure count still holds
        // the value read, so the caller must not size anything with it.
        if (count > limit || count * minBytes > m_Left)
            m_Ok = false;
        return m_Ok;
    }
    bool Ok() const { return m_Ok; }
    bool AtEnd() const { return m_Left == 0; }

private:
    const uint8_t* m_At;
    size_t m_Left;
    bool m_Ok = true;
};

class Writer
{
public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Str(const std::string& s)
    {
        // The length takes 16 bits, so s must not exceed 65535 bytes. Names accepted by the
        // readers stay within kMaxName.
        bytes.push_back(uint8_t(s.size()));
        bytes.push_back(uint8_t(s.size() >> 8));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> bytes;
};

constexpr size_t kMaxName = 1024;

bool ReadHeader(Reader& in, const char magic[4], size_t& graphs)
{
    char got[4] = {};
    in.Bytes(got, 4);
    // Evaluation order matters, since each test consumes the next field: magic, version 1, then
    // graph count. Ten bytes is the smallest package graph, an empty name (2) and two zero counts
    // (4 each); a linked graph has three counts, so 12, and passes the same bound.
    return in.Ok() && std::memcmp(got, magic, 4) == 0 && in.U32() == 1 && in.Count(graphs, kMaxProceduralGraphs, 10);
}

void ReadNode(Reader& in, ProceduralNode& node)
{
    node.uid = in.U32();
    node.kind = in.U8();
    node.source = in.U32();
    for (uint32_t& p : node.params)
        p = in.U32();
}

// A graph's inputs (with their constant flag in linked binaries) and nodes.
bool ReadInputsAndNodes(Reader& in, ProceduralGraph& graph, bool linked)
{
    size_t count = 0;
    // An input with an empty name takes 4 + 1 + 2 + 16 = 23 bytes, plus one for the linked
    // constant flag. The node minimum below is exact: 4 + 1 + 4 + 16 = 25.
    if (!in.Count(count, kMaxProceduralRecords, linked ? 24 : 23))
        return false;
    graph.inputs.resize(count);
    for (ProceduralInput& input : graph.inputs)
    {
        input.uid = in.U32();
        input.type = in.U8();
        // Testing linked first leaves the cursor in place for packages, which have no such byte.
        input.constant = linked && in.U8() != 0;
        input.name = in.Str();
        for (uint32_t& v : input.value)
            v = in.U32();
    }
    if (!in.Count(count, kMaxProceduralRecords, 25))
        return false;
    graph.nodes.resize(count);
    for (ProceduralNode& node : graph.nodes)
        ReadNode(in, node);
    return in.Ok();
}

// Node sources name an input of the right type in their graph; UIDs are
// non-zero and unique per kind.
bool CheckGraph(const ProceduralGraph& graph, std::set<uint32_t>& inputs, std::set<uint32_t>& nodes)
{
    // The sets are the caller's and span its graphs, so a UID used in one graph is refused in the
    // next. An input and a node may share a UID because their sets are separate.
    for (const ProceduralInput& input : graph.inputs)
        if (input.uid == 0 || !IsProceduralInputType(input.type) || input.name.size() > kMaxName ||
            !inputs.insert(input.uid).second)
            return false;
    for (const ProceduralNode& node : graph.nodes)
    {
        if (node.uid == 0 || node.kind >= kProceduralNodeKindCount || !nodes.insert(node.uid).second)
            return false;
        // A source of 0 finds nothing, since inputs with UID 0 were refused above. Colour and
        // image nodes thus need a real source, while the other kinds must store 0.
        const ProceduralInput* source = FindProceduralInput(graph, node.source);
        if (node.kind == kProceduralNodeColor)
        {
            if (source == nullptr || source->type != kProceduralInputFloat4)
                return false;
        }
        else if (node.kind == kProceduralNodeImage)
        {
            if (source == nullptr || source->type != kProceduralInputImage)
                return false;
        }
        else if (node.source != 0)
            return false;
    }
    return true;
}

bool IsOutputFormat(uint32_t format)
{
    return format == kProceduralFormatRaw || format == kProceduralFormatDXT1 || format == kProceduralFormatDXT5;
}

std::mutex gInjectionMutex;
std::string gInjected;
// Lets ProceduralKitShouldFail return without the mutex while no failure is set.
std::atomic<bool> gAnyInjected{false};
}

// Types 6 and 7 fall in the gap between the two ranges and are refused.
bool IsProceduralInputType(unsigned type) { return type <= kProceduralInputImage || (type >= 8 && type <= 10); }

const ProceduralNode* FindProceduralNode(const ProceduralGraph& graph, uint32_t uid)
{
    for (const ProceduralNode& node : graph.nodes)
        if (node.uid == uid)
            return &node;
    return nullptr;
}

const ProceduralInput* FindProceduralInput(const ProceduralGraph& graph, uint32_t uid)
{
    for (const ProceduralInput& input : graph.inputs)
        if (input.uid == uid)
            return &input;
    return nullptr;
}

unsigned ReadProceduralPackage(const void* bytes, size_t size, std::vector<ProceduralGraph>& graphs)
{
    Reader in(bytes, size);
    size_t graphCount = 0;
    if (!ReadHeader(in, "NPKG", graphCount))
        return kProceduralKitBadData;
    std::vector<ProceduralGraph> read(graphCount);
    std::set<uint32_t> inputs, nodes;
    for (ProceduralGraph& graph : read)
    {
        graph.name = in.Str();
        if (!ReadInputsAndNodes(in, graph, false))
            return kProceduralKitBadData;
        if (!in.Ok() || graph.name.size() > kMaxName || !CheckGraph(graph, inputs, nodes))
            return kProceduralKitBadData;
    }
    // Bytes left after the last graph make the whole package invalid.
    if (!in.AtEnd())
        return kProceduralKitBadData;
    // Appends, so graphs from several packages can gather in one vector; ReadProceduralLinked
    // replaces the vector instead.
    graphs.insert(graphs.end(), read.begin(), read.end());
    return kProceduralKitOk;
}

unsigned ReadProceduralLinked(const void* bytes, size_t size, std::vector<ProceduralGraph>& graphs)
{
    Reader in(bytes, size);
    size_t graphCount = 0;
    if (!ReadHeader(in, "NLNK", graphCount))
        return kProceduralKitBadData;
    std::vector<ProceduralGraph> read(graphCount);
    std::set<uint32_t> inputs, nodes, outputs;
    for (ProceduralGraph& graph : read)
    {
        size_t count = 0;
        // A linked output has a fixed size: 13 bytes of its own fields and four sources of 16, so
        // 13 + 64 = 77.
        if (!ReadInputsAndNodes(in, graph, true) || !in.Count(count, kMaxProceduralRecords, 77))
            return kProceduralKitBadData;
        graph.outputs.resize(count);
        for (ProceduralLinkedOutput& output : graph.outputs)
        {
            output.uid = in.U32();
            output.format = in.U32();
            output.mipmaps = in.U32();
            output.useLevels = in.U8() != 0;
            for (ProceduralChannelSource& s : output.sources)
            {
                s.outputUID = in.U32();
                s.channel = in.U32();
                s.levelMin = in.F32();
                s.levelMax = in.F32();
            }
            if (!in.Ok() || output.uid == 0 || !IsOutputFormat(output.format) || !outputs.insert(output.uid).second)
                return kProceduralKitBadData;
            // All four sources must name a node of this same graph and a channel from 0 to 3.
            // Nodes are read before outputs, so the lookup can run here.
            for (const ProceduralChannelSource& s : output.sources)
                if (s.channel > 3 || FindProceduralNode(graph, s.outputUID) == nullptr)
                    return kProceduralKitBadData;
        }
        if (!in.Ok() || !CheckGraph(graph, inputs, nodes))
            return kProceduralKitBadData;
    }
    if (!in.AtEnd())
        return kProceduralKitBadData;
    graphs = std::move(read);
    return kProceduralKitOk;
}

// Graph names are not part of the linked format, so they come back empty from
// ReadProceduralLinked. Nothing is validated here: counts and values must already be within what
// that reader accepts.
std::vector<uint8_t> WriteProceduralLinked(const std::vector<ProceduralGraph>& graphs)
{
    Writer out;
    out.bytes = {'N', 'L', 'N', 'K'};
    out.U32(1);
    out.U32(uint32_t(graphs.size()));
    for (const ProceduralGraph& graph : graphs)
    {
        out.U32(uint32_t(graph.inputs.size()));
        for (const ProceduralInput& input : graph.inputs)
        {
            out.U32(input.uid);
            out.U8(input.type);
            out.U8(input.constant ? 1 : 0);
            out.Str(input.name);
            for (uint32_t v : input.value)
                out.U32(v);
        }
        out.U32(uint32_t(graph.nodes.size()));
        for (const ProceduralNode& node : graph.nodes)
        {
            out.U32(node.uid);
            out.U8(node.kind);
            out.U32(node.source);
            for (uint32_t p : node.params)
                out.U32(p);
        }
        out.U32(uint32_t(graph.outputs.size()));
        for (const ProceduralLinkedOutput& output : graph.outputs)
        {
            out.U32(output.uid);
            out.U32(output.format);
            out.U32(output.mipmaps);
            out.U8(output.useLevels ? 1 : 0);
            for (const ProceduralChannelSource& s : output.sources)
            {
                out.U32(s.outputUID);
                out.U32(s.channel);
                out.F32(s.levelMin);
                out.F32(s.levelMax);
            }
        }
    }
    return out.bytes;
}

// Arms one failure for the named operation, replacing a pending one; null disarms.
void substanceKitInjectFailure(const char* operation)
{
    std::lock_guard<std::mutex> lock(gInjectionMutex);
    gInjected = operation != nullptr ? operation : "";
    gAnyInjected = operation != nullptr;
}

bool ProceduralKitShouldFail(const char* operation)
{
    if (!gAnyInjected)
        return false;
    std::lock_guard<std::mutex> lock(gInjectionMutex);
    // Another thread may have taken or changed the failure since the test above, so the name is
    // compared under the lock. A different operation leaves it armed for the one named.
    if (gInjected != operation)
        return false;
    gInjected.clear();
    gAnyInjected = false;
    return true;
}
