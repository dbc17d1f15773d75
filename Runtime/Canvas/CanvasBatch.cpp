// The canvas batcher: every element gets a depth from the overlap of earlier
// elements' rectangles, so that elements that do not overlap share a draw
// whatever their hierarchy order; sorted by depth, material and texture, runs of
// one material and texture become draws, cut into batches of at most 65,535
// vertices, each one mesh with a sub-mesh per draw.
#include "Runtime/Canvas/CanvasBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Number of consecutive elements that share one union rectangle in AssignCanvasElementDepths. It
// sets how coarse the quick rejection is; the depths themselves come from the per-element tests
// inside the blocks that pass.
constexpr int kDepthBlockSize = 16;
// Below this length WriteElement leaves the matrix undivided for normals, so a collapsed element
// does not divide by a value near zero.
constexpr float kNormalScaleThreshold = 1e-6f;

// An element without vertices or without a material is dropped from the build. A nested-canvas
// placeholder stays in regardless, because it marks where the nested canvas belongs in the draw
// order.
bool TakesPart(const CanvasElement& e) { return (e.vertexCount != 0 && e.material != 0) || e.nestedCanvas; }

// Works on edges and turns them back into a size: (0, 0, 10, 10) with (5, 5, 10, 20) has its far
// edges at 15 and 25 and gives (0, 0, 15, 25).
Rectf UnionRect(const Rectf& a, const Rectf& b)
{
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Rectf(x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y);
}

// A box that takes in points; written as the zero box while empty.
struct BoxBuilder
{
    // Minimum and maximum start at the opposite infinities, so the first point replaces both
    // without a special case.
    Vector3f min = Vector3f(CanvasElement::kInfinity, CanvasElement::kInfinity, CanvasElement::kInfinity);
    Vector3f max = Vector3f(-CanvasElement::kInfinity, -CanvasElement::kInfinity, -CanvasElement::kInfinity);
    bool empty = true;

    void Add(const Vector3f& p)
    {
        min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
        empty = false;
    }
    // An empty box must be skipped: its corners are infinities, and taking them in as points would
    // stretch this box without end.
    void Add(const BoxBuilder& other)
    {
        if (other.empty)
            return;
        Add(other.min);
        Add(other.max);
    }
    // Converts corners to centre and half size: 0 to 10 on an axis becomes centre 5, extent 5. The
    // empty test keeps the infinities out of the mesh's bounds.
    AABB ToAABB() const { return empty ? AABB::zero : AABB((min + max) * 0.5f, (max - min) * 0.5f); }
};

uint8_t QuantizeAlpha(float alpha)
{
    // Nearest step of 1/255, halves up; outside 0..1 clamped first.
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    return uint8_t(std::floor(clamped * 255.0f + 0.5f));
}

// Where each channel of the batch mesh's interleaved vertices lives.
struct VertexWriter
{
    // These point straight into the mesh's vertex storage, so a writer has to be made after
    // ResizeVertices and dropped before the next resize.
    uint8_t* position;
    uint8_t* normal;
    uint8_t* color;
    uint8_t* uv0;
    uint8_t* uv1;
    uint8_t* tangent;
    // One stride, that of stream 0, serves all six channels, which holds only while they are
    // interleaved in that stream.
    int stride;

    explicit VertexWriter(const VertexData& data)
        : position(data.GetChannelPointer(kShaderChannelVertex))
        , normal(data.GetChannelPointer(kShaderChannelNormal))
        , color(data.GetChannelPointer(kShaderChannelColor))
        , uv0(data.GetChannelPointer(kShaderChannelTexCoord0))
        , uv1(data.GetChannelPointer(kShaderChannelTexCoord1))
        , tangent(data.GetChannelPointer(kShaderChannelTangent))
        , stride(data.GetStream(0).stride)
    {
    }

    // Copies bytes, so the destination needs no particular alignment. The size of T has to match
    // the channel's format, or the write runs into the neighbouring channel.
    template<class T>
    static void Put(uint8_t* base, size_t offset, const T& value)
    {
        std::memcpy(base + offset, &value, sizeof(T));
    }
};

// Bakes one element into canvas space at vertex o and moves o past it. The caller passes the same
// o for the whole batch, so vertices lie in sorted order without gaps, which the index loop of
// BuildCanvasBatchMesh counts on.
void WriteElement(const CanvasElement& e, const ColorRGBAf& multiplier, bool linear, VertexWriter& out, int& o, BoxBuilder& box)
{
    const Matrix4x4f& m = e.matrix;
    Matrix4x4f n = m;
    // The length of the first axis stands for the element's scale. With a uniform scale of 2 the
    // nine rotation and scale entries are halved, so unit normals and tangents stay unit length.
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (length > kNormalScaleThreshold)
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            n[i] = m[i] / length;
    for (int i = 0; i < e.vertexCount; ++i, ++o)
    {
        const UIVertex& v = e.vertices[i];
        const size_t at = size_t(o) * size_t(out.stride);
        const Vector3f p = m.MultiplyPoint3(v.position);
        VertexWriter::Put(out.position, at, p);
        VertexWriter::Put(out.normal, at, n.MultiplyVector3(v.normal));
        float r = v.color.r / 255.0f, g = v.color.g / 255.0f, b = v.color.b / 255.0f;
        // The multiplier's colour was already converted by the caller, so the vertex colour must
        // be too before the two are multiplied. Alpha is not converted in either of them.
        if (linear)
        {
            r = GammaToLinearSpace(r);
            g = GammaToLinearSpace(g);
            b = GammaToLinearSpace(b);
        }
        const ColorRGBAf c(r * multiplier.r, g * multiplier.g, b * multiplier.b, v.color.a / 255.0f * multiplier.a);
        VertexWriter::Put(out.color, at, ColorRGBA32::FromColorRGBAf(c));
        VertexWriter::Put(out.uv0, at, v.uv0);
        VertexWriter::Put(out.uv1, at, v.uv1);
        // Only x, y and z form a direction and are transformed; w is carried over unchanged, as it
        // holds the sign for the bitangent.
        const Vector3f t = n.MultiplyVector3(Vector3f(v.tangent.x, v.tangent.y, v.tangent.z));
        VertexWriter::Put(out.tangent, at, Vector4f(t.x, t.y, t.z, v.tangent.w));
        box.Add(p);
    }
}

// Scratch storage reused by every build (main thread only).
std::vector<CanvasElementSortKey> s_Keys;
std::vector<Rectf> s_BlockRects;
// The runs in s_Runs point into this vector, so it must not change between collecting the runs and
// building the last mesh.
std::vector<CanvasElement> s_Sorted;
std::vector<CanvasDrawRun> s_Runs;
}

// Touching edges count as overlap: a rect from 0 to 10 and one from 10 to 20 fail the strict
// comparison 10 < 10 and so overlap.
bool CanvasRectsOverlap(const Rectf& a, const Rectf& b)
{
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

// Walks the elements in hierarchy order and gives each the smallest depth that keeps it above the
// earlier ones it overlaps. Say A has material 1, B overlaps A with material 2, and C overlaps
// only A with material 1: the depths are 0, 1, 0, so C can share a draw with A.
void AssignCanvasElementDepths(const CanvasElement* elements, int count, CanvasElementSortKey* keys)
{
    // Rounds up, so 17 elements give (17 + 15) / 16 = 2 blocks.
    s_BlockRects.assign(size_t((count + kDepthBlockSize - 1) / kDepthBlockSize), Rectf());
    // Tells a block with no taking part element yet from one with a real rectangle; otherwise the
    // default rect would be merged into the union.
    std::vector<uint8_t> seen(s_BlockRects.size(), 0);
    for (int i = 0; i < count; ++i)
    {
        const CanvasElement& e = elements[i];
        keys[i] = CanvasElementSortKey{-1, i, e.primaryIndex, e.material, e.texture};
        if (!TakesPart(e))
            continue;
        const int block = i / kDepthBlockSize;
        s_BlockRects[size_t(block)] = seen[size_t(block)] ? UnionRect(s_BlockRects[size_t(block)], e.canvasRect) : e.canvasRect;
        seen[size_t(block)] = 1;
        int depth = 0;
        for (int k = 0; k <= block; ++k)
        {
            if (!seen[size_t(k)] || !CanvasRectsOverlap(s_BlockRects[size_t(k)], e.canvasRect))
                continue;
            // Stops before the element itself. Keys below i are final by now, while those after it
            // are not filled in yet.
            const int end = std::min(i, (k + 1) * kDepthBlockSize);
            for (int j = k * kDepthBlockSize; j < end; ++j)
            {
                if (keys[j].depth == -1 || !CanvasRectsOverlap(elements[j].canvasRect, e.canvasRect))
                    continue;
                // The same material and texture may stay on one depth despite the overlap, since
                // primaryIndex then keeps their order within the draw. Anything else has to go one
                // depth higher to be drawn later.
                const bool same = elements[j].material == e.material && elements[j].texture == e.texture;
                depth = std::max(depth, same ? keys[j].depth : keys[j].depth + 1);
            }
        }
        keys[i].depth = depth;
    }
}

bool CompareCanvasElementKeys(const CanvasElementSortKey& p, const CanvasElementSortKey& q)
{
    if (p.depth != q.depth)
        return p.depth < q.depth;
    if (p.material != q.material)
        return p.material < q.material;
    if (p.texture != q.texture)
        return p.texture < q.texture;
    // std::sort is not stable, so the hierarchy index has to be compared explicitly to keep
    // overlapping elements of one draw in order.
    return p.primaryIndex < q.primaryIndex;
}

int SortCanvasElements(const CanvasElement* elements, int count, std::vector<CanvasElement>& sorted)
{
    s_Keys.resize(size_t(count));
    AssignCanvasElementDepths(elements, count, s_Keys.data());
    std::sort(s_Keys.begin(), s_Keys.end(), CompareCanvasElementKeys);
    sorted.clear();
    // The keys have been reordered, so elementIndex is the way back to the source element. The
    // copies still refer to the renderers' vertex arrays, which must live until the meshes are
    // built.
    for (const CanvasElementSortKey& key : s_Keys)
        if (key.depth != -1)
            sorted.push_back(elements[key.elementIndex]);
    return int(sorted.size());
}

// Needs first != end. The result is at least 1, because the first element either stands alone as a
// placeholder or matches itself, and CollectCanvasDrawRuns relies on that to advance.
int MakeCanvasDrawRun(const CanvasElement* first, const CanvasElement* end, CanvasDrawRun& run)
{
    run = CanvasDrawRun{};
    run.firstElement = first;
    if (first->nestedCanvas)
    {
        run.hasGeometry = false;
        run.elementCount = 1;
        return 1;
    }
    const CanvasElement* e = first;
    // Depth is not compared: if one depth ends with the material and texture the next begins with,
    // both join in one run. Drawing order survives, as the indices follow the sorted order.
    for (; e != end && e->material == first->material && e->texture == first->texture && !e->nestedCanvas; ++e)
        run.vertexCount += e->vertexCount;
    run.hasGeometry = true;
    run.elementCount = int(e - first);
    return run.elementCount;
}

void CollectCanvasDrawRuns(const CanvasElement* first, const CanvasElement* end, std::vector<CanvasDrawRun>& runs)
{
    runs.clear();
    while (first != end)
    {
        CanvasDrawRun run;
        first += MakeCanvasDrawRun(first, end, run);
        runs.push_back(run);
    }
}

// Within a build ClearCanvasBatches has already nulled the pointer, so this makes a fresh mesh;
// called twice on one batch, it keeps the first.
void GetOrCreateBatchedMesh(CanvasBatch& batch)
{
    if (batch.mesh != nullptr)
        return;
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    mesh->SetHideFlags(13);
    mesh->SetName("BatchedMesh");
    batch.mesh = mesh;
}

void ClearCanvasBatches(CanvasBatchMap& batches)
{
    for (auto& [index, batch] : batches)
    {
        if (batch.mesh != nullptr)
        {
            DestroyObject(batch.mesh);
            batch.mesh = nullptr;
        }
        batch.materials.clear();
        batch.materials.shrink_to_fit();
        // The blocks are held by raw pointer, so they are deleted before the vector is emptied.
        // Map entries from an earlier, larger build remain, without a mesh or materials.
        for (MaterialPropertyBlock*& block : batch.propertyBlocks)
        {
            delete block;
            block = nullptr;
        }
        batch.propertyBlocks.clear();
        batch.propertyBlocks.shrink_to_fit();
    }
}

AABB GetCanvasBatchBounds(const CanvasBatch& batch) { return batch.mesh != nullptr ? batch.mesh->GetLocalAABB() : AABB::zero; }

// Fills vertices, then indices, then the draw lists, going through the runs in the same order each
// time so that run k, sub-mesh k and draw k agree.
void BuildCanvasBatchMesh(const CanvasDrawRun* runs, int runCount, CanvasBatch& batch, float canvasAlpha)
{
    Mesh& mesh = *batch.mesh;
    int total = 0;
    for (int k = 0; k < runCount; ++k)
        total += runs[k].vertexCount;
    // BuildCanvasBatches cuts in front of a run that would pass the limit, so when it calls, this
    // is reached by a single run that is too large by itself.
    if (total > kCanvasBatchVertexLimit)
    {
        const std::string message =
            FormatString("Canvas element contains more than %d vertices. This is not supported", kCanvasBatchVertexLimit);
        LogString(message.c_str(), 0, "", 206, LogMode::Error, 0, 0);
        // The draw lists stay empty so that no draw names a sub-mesh the mesh lacks.
        batch.materials.clear();
        batch.propertyBlocks.clear();
        batch.nestedCanvasMarks.clear();
        return;
    }

    mesh.ResizeVertices(uint32_t(total), kAllVertexChannelsMask, kStreamsDefault, kChannelsFloat);
    mesh.SetSubMeshCount(uint32_t(runCount), false);
    // Reserves space without data: 40 vertices are 10 quads and take 60 indices. A placeholder run
    // reserves none but keeps its sub-mesh, so the numbering has no gap.
    for (int k = 0; k < runCount; ++k)
        mesh.SetIndices(nullptr, uint32_t(runs[k].vertexCount / 4 * 6), uint32_t(k), kPrimitiveTriangles,
                        kMeshIndices16Bit | kMeshIndicesReserveOnly | kMeshIndicesNoSubMeshBounds);

    // The canvas alpha is rounded to a byte step first: 0.5 becomes 128 / 255, about 0.502.
    const float fA = QuantizeAlpha(canvasAlpha) / 255.0f;
    const bool linear = GetActiveColorSpace() == 1;
    VertexWriter writer(mesh.GetVertexData());
    MeshSubMeshes& subMeshes = mesh.GetSubMeshes();
    BoxBuilder meshBox;
    int o = 0;
    for (int k = 0; k < runCount; ++k)
    {
        const CanvasDrawRun& run = runs[k];
        if (!run.hasGeometry)
            continue;
        BoxBuilder runBox;
        for (int i = 0; i < run.elementCount; ++i)
        {
            const CanvasElement& e = run.firstElement[i];
            if (e.vertexCount == 0)
                continue;
            ColorRGBAf t = e.color;
            if (linear)
            {
                t.r = GammaToLinearSpace(t.r);
                t.g = GammaToLinearSpace(t.g);
                t.b = GammaToLinearSpace(t.b);
            }
            const ColorRGBAf multiplier(t.r, t.g, t.b, t.a * fA * e.alpha);
            WriteElement(e, multiplier, linear, writer, o, runBox);
        }
        subMeshes[size_t(k)].localAABB = runBox.ToAABB();
        meshBox.Add(runBox);
    }

    MeshIndexBuffer& indexBuffer = mesh.GetIndexBuffer();
    uint8_t* indices = indexBuffer.empty() ? nullptr : indexBuffer.data();
    int firstVertex = 0;
    size_t at = 0;
    for (int k = 0; k < runCount; ++k)
    {
        const int quads = runs[k].vertexCount / 4;
        for (int q = 0; q < quads; ++q)
        {
            // Two triangles per quad: with firstVertex 8 and q 1, b is 12 and the indices are 12,
            // 13, 14 and 14, 15, 12. The vertex limit keeps them within 16 bits.
            const uint16_t b = uint16_t(firstVertex + 4 * q);
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
            std::memcpy(indices + at, quad, sizeof(quad));
            at += sizeof(quad);
        }
        // Placeholder runs add 0, so this stays in step with the vertex counter o used while
        // writing.
        firstVertex += runs[k].vertexCount;
        mesh.UpdateSubMeshVertexRange(uint32_t(k));
    }
    mesh.SetBounds(meshBox.ToAABB());
    mesh.SetChannelsDirty(kAllVertexChannelsMask, true);

    batch.materials.assign(size_t(runCount), 0);
    batch.propertyBlocks.assign(size_t(runCount), nullptr);
    batch.nestedCanvasMarks.assign(size_t(runCount), 0);
    static const int mainTex = GetFastPropertyNameID("_MainTex");
    for (int k = 0; k < runCount; ++k)
    {
        const CanvasDrawRun& run = runs[k];
        if (!run.hasGeometry)
        {
            batch.nestedCanvasMarks[size_t(k)] = 1;
            continue;
        }
        batch.materials[size_t(k)] = run.firstElement->material;
        Object* texture = DereferencePPtr(run.firstElement->texture);
        // The ID may resolve to nothing or to an object of another class; the draw then keeps a
        // null property block.
        if (texture != nullptr && IsDerivedFromClassID(texture->GetClassID(), kClassTexture))
        {
            MaterialPropertyBlock* block = new MaterialPropertyBlock();
            const Texture& t = *static_cast<Texture*>(texture);
            block->AddTexture(mainTex, t.GetDimension(), uint32_t(t.GetTextureID()));
            batch.propertyBlocks[size_t(k)] = block;
        }
    }
}

void BuildCanvasBatches(const CanvasElement* elements, int count, float canvasAlpha, CanvasBatchMap& batches)
{
    ClearCanvasBatches(batches);
    SortCanvasElements(elements, count, s_Sorted);
    const CanvasElement* sorted = s_Sorted.data();
    CollectCanvasDrawRuns(sorted, sorted + s_Sorted.size(), s_Runs);
    int b = 0;
    // Batch 0 gets a mesh even when no element takes part; its draw lists then stay empty.
    GetOrCreateBatchedMesh(batches[0]);
    int sum = 0;
    size_t start = 0;
    for (size_t i = 0; i < s_Runs.size(); ++i)
    {
        sum += s_Runs[i].vertexCount;
        // Runs are not split. With 40000, 20000 and 10000 vertices the sum reaches 70000 at the
        // third, so the first two form batch 0 and the third opens batch 1 with a sum of 10000.
        if (sum > kCanvasBatchVertexLimit)
        {
            BuildCanvasBatchMesh(s_Runs.data() + start, int(i - start), batches[b], canvasAlpha);
            ++b;
            GetOrCreateBatchedMesh(batches[b]);
            sum = s_Runs[i].vertexCount;
            start = i;
        }
    }
    // The loop builds a batch only when the next one opens, so the last one is still pending here.
    if (!s_Runs.empty())
        BuildCanvasBatchMesh(s_Runs.data() + start, int(s_Runs.size() - start), batches[b], canvasAlpha);
}
