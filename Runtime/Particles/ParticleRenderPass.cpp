// The draw path of ParticleSystemRenderer: gathering descendant systems,
// render-time module values, sorting, quad chunks of at most 5333 particles,
// mesh batches, and runs of renderers merged into one draw.
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// As many vertices as 16-bit indices can address, 0 to 65535.
const int kMaxMeshBatchVertices = 65536;
const int kMaxMeshBatchIndices = 32000;
const uint32_t kMeshPickSeed = 0xBC524E5F;
// Up to this many particles are sorted without a heap allocation; at 8 bytes an entry the array
// takes 1984 bytes of stack.
const int kStackSortEntries = 248;

// Temporary per-draw memory, freed when the draw ends.
template<class T>
T* AllocateTemp(size_t n)
{
    // Asks for at least one element so that a zero count still makes a valid request. The memory
    // is uninitialised, and it must go back through NORVA_FREE with the same label.
    return static_cast<T*>(NORVA_MALLOC_ALIGNED(kMemTempAlloc, (n > 0 ? n : 1) * sizeof(T), 16));
}

// The draw's colour, size and sheet arrays: temporary memory, or borrowed from
// the system's render cache.
struct RenderArraysOwner
{
    ParticleRenderArrays arrays;
    // Set when the pointers belong to the system's render cache, which the destructor must then
    // leave alone.
    bool borrowed = false;
    // A count of 0 allocates nothing, for the case where the cache's arrays are put in afterwards.
    // The sheet array is not made here: its presence is what turns on sheet tiles later.
    explicit RenderArraysOwner(size_t n)
    {
        if (n == 0)
            return;
        arrays.colors = AllocateTemp<ColorRGBA32>(n);
        arrays.sizes = AllocateTemp<float>(n);
        arrays.count = n;
    }
    ~RenderArraysOwner()
    {
        if (borrowed)
            return;
        if (arrays.colors != nullptr)
            NORVA_FREE(kMemTempAlloc, arrays.colors);
        if (arrays.sizes != nullptr)
            NORVA_FREE(kMemTempAlloc, arrays.sizes);
        if (arrays.sheetIndices != nullptr)
            NORVA_FREE(kMemTempAlloc, arrays.sheetIndices);
    }
};

ParticleSystem* SystemOf(GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->QueryComponentImplementation(kClassParticleSystem))
                                 : nullptr;
}

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

// The transform's world position and rotation as a matrix without scale.
Matrix4x4f PositionRotationMatrix(ParticleSystem& system)
{
    Matrix4x4f m;
    // A system without a transform gets the default matrix, which the draw code uses as the
    // identity.
    if (Transform* transform = system.GetTransform())
        m.SetTR(transform->GetPosition(), transform->GetRotation());
    return m;
}

// key has two uses: first the value to sort by, then the slot the particle has to move to.
struct SortEntry
{
    int32_t index;
    int32_t key;
};

// Float to int truncating toward zero; beyond the range the nearest end.
int32_t SortKey(float value)
{
    // Written as a negated comparison so that NaN also lands here and becomes 0. The bounds are
    // the outermost floats inside the int32_t range, since casting anything beyond it is
    // undefined.
    if (!(value > -2147483520.0f))
        return value != value ? 0 : INT32_MIN;
    return value < 2147483520.0f ? int32_t(value) : INT32_MAX;
}

// Reorders the particles in place, lowest key first and so drawn first. When the render values are
// already worked out, arrays must be passed so that they move along; null is for values evaluated
// after the sort.
void SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps, int sortMode, ParticleRenderArrays* arrays)
{
    const size_t n = ps.GetParticleCount();
    if (n < 2)
        return;
    SortEntry stackEntries[kStackSortEntries];
    std::vector<SortEntry, LabelAllocator<SortEntry, kMemTempAlloc>> heapEntries;
    SortEntry* entries = stackEntries;
    if (n > size_t(kStackSortEntries))
    {
        heapEntries.resize(n);
        entries = heapEntries.data();
    }
    const float* m = matrix.m_Data;
    for (size_t i = 0; i < n; ++i)
    {
        float key;
        if (sortMode == kParticleSortByDistance)
        {
            const Vector3f& p = ps.position[i];
            // Only the z row of the matrix is used, and its translation is left out because it
            // shifts all keys alike. View z is negative ahead of the camera, so the farthest
            // particle sorts first. The factor keeps fractions down to 1/40000 in the integer key;
            // beyond about 53687 units keys saturate and compare equal.
            key = (m[2] * p.x + m[6] * p.y + m[10] * p.z) * 40000.0f;
        }
        else
        {
            // Ascending age puts the oldest particle last and so on top; the negated key puts the
            // youngest there.
            const float age = ps.startLifetime[i] - ps.lifetime[i];
            key = sortMode == kParticleSortOldestOnTop ? age * 40000.0f : age * -40000.0f;
        }
        entries[i] = SortEntry{int32_t(i), SortKey(key)};
    }
    // Integer keys give a consistent order even where the floats were NaN. The sort is not stable,
    // so particles with equal keys may come out in either order.
    std::sort(entries, entries + n, [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
    // Keys become destinations: entry j holds where the particle now at j goes.
    for (size_t p = 0; p < n; ++p)
        entries[entries[p].index].key = int32_t(p);
    // Follows the cycles of the permutation, each swap putting one particle in its final slot, so
    // at most n - 1 swaps are made. Keys 30, 10, 20 become destinations 2, 0, 1: swapping slots 0
    // and 2, then 0 and 1, gives 10, 20, 30.
    for (size_t i = 0; i < n; ++i)
    {
        while (size_t(entries[i].key) != i)
        {
            const size_t d = size_t(entries[i].key);
            std::swap(entries[i], entries[d]);
            ps.Swap(i, d);
            if (arrays != nullptr)
                SwapSortKeys(arrays->colors, arrays->sizes, arrays->sheetIndices, i, d);
        }
    }
}

// Copies the particles of the system and of its renderer-less descendants into
// the gathering buffer, in world space, with their render-time values.
void GatherParticlesRecursive(size_t& index, ParticleSystemParticles& buffer, ParticleRenderArrays& arrays,
                              ParticleSystem& system, bool isRoot, bool copyAxis)
{
    // A descendant with its own renderer is left to that renderer, and the recursion does not go
    // below it.
    if (!isRoot && system.GetRenderer() != nullptr)
        return;
    const ParticleSystemParticles& source = system.GetParticleData();
    const size_t m = source.GetParticleCount();
    buffer.CopyFrom(source, index, copyAxis, false);
    // Such a system keeps its particles relative to its transform. They are brought to world space
    // here because systems with different transforms share the buffer, which is why the gathered
    // path draws with W left at its default.
    if (system.GetSettings().moveWithTransform)
    {
        const Matrix4x4f M = PositionRotationMatrix(system);
        for (size_t i = index; i < index + m; ++i)
        {
            buffer.position[i] = M.MultiplyPoint3(buffer.position[i]);
            // Velocities and axes are directions, so they take the rotation without the
            // translation.
            buffer.velocity[i] = M.MultiplyVector3(buffer.velocity[i]);
            buffer.animatedVelocity[i] = M.MultiplyVector3(buffer.animatedVelocity[i]);
            if (copyAxis && buffer.usesAxisOfRotation)
                buffer.axisOfRotation[i] = M.MultiplyVector3(buffer.axisOfRotation[i]);
        }
    }
    // Run per system over just its own range, since each system has its own module settings.
    system.EvaluateRenderModules(buffer, arrays, index, index + m);
    index += m;
    Transform* transform = system.GetTransform();
    if (transform == nullptr)
        return;
    // The walk continues only through children that have a particle system; a system below a plain
    // child object is not reached.
    for (int c = 0; c < transform->GetChildrenCount(); ++c)
    {
        Transform* child = transform->GetChild(c);
        if (ParticleSystem* childSystem = child != nullptr ? SystemOf(child->GetGameObjectPtr()) : nullptr)
            GatherParticlesRecursive(index, buffer, arrays, *childSystem, false, copyAxis);
    }
}

// The channel of a mesh, or a fixed default read with stride 0.
template<class T>
ChannelReader<T> ReadChannel(const StrideIterator<T>& it, const T& fallback)
{
    if (it.GetPointer() != nullptr)
        return ChannelReader<T>{it.GetPointer(), it.GetStride()};
    // Stride 0 makes every index read the same element. The reader keeps the fallback's address,
    // so the fallback must outlive it, as the constants below do.
    return ChannelReader<T>{reinterpret_cast<const uint8_t*>(&fallback), 0};
}

const Vector3f kZeroNormal(0.0f, 0.0f, 0.0f);
const Vector4f kZeroTangent(0.0f, 0.0f, 0.0f, 0.0f);
const ColorRGBA32 kWhite(255, 255, 255, 255);
const Vector2f kZeroUV(0.0f, 0.0f);

// The usable cached meshes in order, up to the first that is missing, empty or without indices.
int BuildMeshSources(const ParticleSystemRenderer& renderer, MeshParticleSource sources[ParticleSystemRenderer::kMaxMeshes])
{
    // Stopping at the first gap keeps the sources dense, so any pick from 0 to k - 1 is usable. A
    // valid mesh after a gap is therefore not drawn.
    int k = 0;
    for (; k < ParticleSystemRenderer::kMaxMeshes; ++k)
    {
        const Mesh* mesh = renderer.GetCachedMesh(k);
        if (mesh == nullptr)
            break;
        const VertexData& data = mesh->GetVertexData();
        const ParticleSystemRenderer::MeshIndices& indices = renderer.GetCachedMeshIndices(k);
        if (data.GetDataPtr() == nullptr || data.MakeVector3ChannelIterator(kShaderChannelVertex).GetPointer() == nullptr ||
            indices.empty())
            break;
        MeshParticleSource& s = sources[k];
        s.vertexCount = int(mesh->GetVertexCount());
        s.positions = ReadChannel(data.MakeVector3ChannelIterator(kShaderChannelVertex), kZeroNormal);
        s.normals = ReadChannel(data.MakeVector3ChannelIterator(kShaderChannelNormal), kZeroNormal);
        s.tangents = ReadChannel(data.MakeVector4ChannelIterator(kShaderChannelTangent), kZeroTangent);
        s.colors = ReadChannel(data.MakeColorChannelIterator(kShaderChannelColor), kWhite);
        s.uvs = ReadChannel(data.MakeVector2ChannelIterator(kShaderChannelTexCoord0), kZeroUV);
        s.indexCount = int(indices.size());
        // Borrowed from the renderer's cache, as are the channel pointers from the mesh, so
        // neither may change during the draw.
        s.indices = indices.data();
    }
    return k;
}

// Depends on nothing but the seed and k, so the sizing and writing passes of RenderMeshParticles
// agree on a particle's mesh. With k = 3 a value of 0.5 falls between 0.333 and 0.667 and picks
// mesh 1; a value on a shared edge picks the lower one.
int PickMesh(uint32_t seed, int k)
{
    const float u = ParticleRandomFloat(seed, kMeshPickSeed);
    const float step = 1.0f / float(k);
    for (int j = 0; j < k; ++j)
        if (float(j) * step <= u && u <= float(j + 1) * step)
            return j;
    // Reached if rounding leaves u just above the last upper edge.
    return k - 1;
}
}

// ---- One renderer ----

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Waits for the update jobs, since the particle data is read and may be reordered below.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = SystemOf(GetGameObjectPtr());
    if (system == nullptr || CurrentCamera() == nullptr)
        return;
    size_t n = 0;
    CountParticlesRecursive(n, *system, true);
    if (n == 0)
        return;
    ApplyPropertyBlock();
    RenderParticles(*system, channels, nullptr, n);
}

// With a null dest, quads go into chunks obtained and drawn here. With a dest, they are written
// there and the caller releases and draws the chunk, which needs room for n particles. Mesh mode
// makes its own batches and does not use dest. n must be the count from CountParticlesRecursive.
void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, const ChannelAssigns& channels, uint8_t* dest, size_t n)
{
    Camera* camera = CurrentCamera();
    if (camera == nullptr || n == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f V = device.GetViewMatrix();
    const bool meshMode = m_RenderMode == kParticleRenderMesh;
    if (meshMode)
        SetUsesAxisOfRotationRecursive(system, true);

    ParticleSystemParticles& live = system.GetParticleData();
    // n includes descendants, so a smaller live count means that some particles belong to child
    // systems and must be gathered into one buffer.
    const bool gathering = live.GetParticleCount() < n;
    Matrix4x4f W;
    if (!gathering && system.GetSettings().moveWithTransform)
        W = PositionRotationMatrix(system);

    // Allocates unless the cache will supply the arrays; the cache covers this system alone, so
    // gathering does not use it.
    RenderArraysOwner owner(gathering || system.GetRenderCache() == nullptr ? n : 0);
    ParticleRenderArrays& arrays = owner.arrays;
    ParticleSystemParticles gathered;
    uint8_t* block = nullptr;
    ParticleSystemParticles* particles = &live;
    if (gathering)
    {
        gathered.usesRotationalSpeed = true;
        gathered.usesAxisOfRotation = meshMode;
        // One block holds the whole gathered set at the largest per-particle size. It is freed at
        // the end of this function, after the last draw that reads it.
        block = AllocateTemp<uint8_t>(n * kParticleMaxBytes);
        gathered.AssignExternalStorage(block, n);
        size_t index = 0;
        GatherParticlesRecursive(index, gathered, arrays, system, true, meshMode);
        // The gathered particles are in world space, so the view matrix alone gives their depth.
        // Their values were evaluated while gathering and have to be swapped with them.
        if (m_SortMode != kParticleSortNone)
            SortParticles(V, gathered, m_SortMode, &arrays);
        particles = &gathered;
    }
    else if (ParticleRenderCache* cache = system.GetRenderCache())
    {
        // The update job worked the values out already: they are drawn as they are.
        arrays.colors = cache->colors.data();
        arrays.sizes = cache->sizes.data();
        arrays.sheetIndices = cache->sheetIndices.empty() ? nullptr : cache->sheetIndices.data();
        arrays.count = n;
        // Set before anything else can leave the scope, or the owner would free memory that
        // belongs to the cache.
        owner.borrowed = true;
        if (m_SortMode != kParticleSortNone)
        {
            Matrix4x4f VW = V;
            VW *= W;
            // Sorts the live particles and the cached arrays together, so the two still match at
            // the next draw from the same cache.
            SortParticles(VW, live, m_SortMode, &arrays);
        }
    }
    else
    {
        // The sheet array exists only with this module enabled, and ComputeGeometryParams below
        // takes its presence as the sign to use tiles.
        if (system.m_UVModule->enabled)
        {
            arrays.sheetIndices = AllocateTemp<float>(n);
        }
        if (m_SortMode != kParticleSortNone)
        {
            Matrix4x4f VW = V;
            VW *= W;
            // No arrays are passed because the values are evaluated afterwards, already in sorted
            // order.
            SortParticles(VW, live, m_SortMode, nullptr);
        }
        system.EvaluateRenderModules(live, arrays, 0, n);
    }

    ParticleGeometryParams params;
    // Has to follow the branches above, which settle whether there is a sheet array.
    ComputeGeometryParams(params, *this, system, *camera, V, arrays.sheetIndices != nullptr);
    // View times world: takes stored positions straight to view space. W is the default when
    // particles are already in world space.
    Matrix4x4f modelView = V;
    modelView *= W;
    Matrix4x4f invView;
    InvertAffineMatrix4x4(V, invView);

    if (!meshMode)
    {
        if (dest != nullptr)
        {
            GenerateParticleGeometry(params, *this, modelView, invView, *particles, arrays,
                                     reinterpret_cast<ParticleVertex*>(dest), 0, n, m_RenderMode);
        }
        else
        {
            DynamicVBO& vbo = device.GetDynamicVBO();
            const Matrix4x4f identity;
            // Splits large counts over several chunks: 12000 particles draw as 5333, 5333 and
            // 1334. Sorted order holds because the ranges are drawn in sequence.
            for (size_t first = 0; first < n;)
            {
                const size_t m = std::min(n - first, size_t(kMaxParticlesPerDraw));
                void* vertices = nullptr;
                void* unusedIndices = nullptr;
                // Without a chunk the remaining particles are dropped, but the code leaves only
                // the loop, so the gathered block is still freed.
                if (!vbo.GetChunk(kParticleQuadChannels, int(m * 4), 0, kDrawQuadsNoIndices, &vertices, &unusedIndices) ||
                    vertices == nullptr)
                    break;
                GenerateParticleGeometry(params, *this, modelView, invView, *particles, arrays,
                                         static_cast<ParticleVertex*>(vertices), first, m, m_RenderMode);
                vbo.ReleaseChunk(int(m * 4), 0);
                // The vertices are already in view space, so the view must be the identity for the
                // draw. It is restored at once because later draws expect V.
                device.SetViewMatrix(identity);
                vbo.DrawChunk(channels);
                device.SetViewMatrix(V);
                first += m;
            }
        }
    }
    else
    {
        RenderMeshParticles(system, *particles, arrays, channels, W, n);
    }
    if (block != nullptr)
        NORVA_FREE(kMemTempAlloc, block);
}

void ParticleSystemRenderer::RenderMeshParticles(ParticleSystem&, const ParticleSystemParticles& ps,
                                                 const ParticleRenderArrays& arrays, const ChannelAssigns& channels,
                                                 const Matrix4x4f& world, size_t n)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f V = device.GetViewMatrix();
    MeshParticleSource sources[kMaxMeshes];
    const int k = BuildMeshSources(*this, sources);
    if (k == 0)
        return;
    const uint32_t s = channels.GetSourceMap();
    // Keeps bits 1 (normal) and 5 (tangent) and copies bit 5 down to bit 1, so a tangent brings
    // the normal along. The result is 0, 2 or 34, the masks the vertex writer accepts: a source
    // map with only 0x20 gives 34.
    const int mask = int((s & 0x22) | ((s >> 4) & 2));
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Each batch takes two passes: the first finds how many particles fit and the exact chunk
    // size, the second writes them. With a mesh of 24 vertices and 36 indices, the index limit
    // ends a batch at 888 particles.
    for (size_t first = 0; first < n;)
    {
        int vertices = 0, indices = 0;
        size_t end = first;
        for (; end < n; ++end)
        {
            const MeshParticleSource& mesh = sources[PickMesh(ps.randomSeed[end], k)];
            const bool full =
                vertices + mesh.vertexCount > kMaxMeshBatchVertices || indices + mesh.indexCount > kMaxMeshBatchIndices;
            // A batch takes at least one particle even if its mesh alone exceeds a limit;
            // otherwise end would stay at first and the loop would not finish.
            if (full && end > first)
                break;
            vertices += mesh.vertexCount;
            indices += mesh.indexCount;
        }
        void* vertexData = nullptr;
        void* indexData = nullptr;
        // 13 is position, colour and uv0; the mask adds the normal and tangent bits. The channels
        // must match the layout WriteMeshParticleVertices produces.
        if (!vbo.GetChunk(13u | uint32_t(mask), vertices, indices, kDrawTriangles, &vertexData, &indexData) ||
            vertexData == nullptr || indexData == nullptr)
            return;
        uint8_t* vertexOut = static_cast<uint8_t*>(vertexData);
        uint16_t* indexOut = static_cast<uint16_t*>(indexData);
        int written = 0, indicesWritten = 0;
        for (size_t i = first; i < end; ++i)
        {
            const MeshParticleSource& mesh = sources[PickMesh(ps.randomSeed[i], k)];
            Matrix4x4f rotation, scaled;
            ComputeMeshParticleMatrices(ps, arrays, i, rotation, scaled);
            if (!WriteMeshParticleVertices(mesh, arrays.colors[i], scaled, rotation, mask, vertexOut))
            {
                ErrorString("Invalid normalTangentMask");
                continue;
            }
            // Whole triangles only: the pointer moves by what was written.
            int copied = 0;
            // Leftover indices that do not form a triangle are skipped: a list of 7 copies 6.
            for (int t = 0; t + 2 < mesh.indexCount; t += 3, copied += 3)
            {
                // Offsets the mesh's own indices by the vertices already in the chunk, so they
                // refer to this particle's copy.
                indexOut[copied] = uint16_t(mesh.indices[t] + written);
                indexOut[copied + 1] = uint16_t(mesh.indices[t + 1] + written);
                indexOut[copied + 2] = uint16_t(mesh.indices[t + 2] + written);
            }
            indexOut += copied;
            indicesWritten += copied;
            written += mesh.vertexCount;
        }
        // Releases with the counts really written, which can be below those reserved when indices
        // were left over.
        vbo.ReleaseChunk(written, indicesWritten);
        device.SetViewMatrix(V);
        // Mesh vertices are in the space the particles are stored in, unlike quads, so the world
        // matrix is applied by the device here.
        device.SetWorldMatrix(world);
        vbo.DrawChunk(channels);
        first = end;
    }
}

// ---- Runs of renderers ----

namespace
{
struct BatchNode
{
    ParticleSystemRenderer* renderer;
    ParticleSystem* system;
};

// Draws consecutive renderers as one chunk with the first one's property block, so they must be
// drawable with the same state. total must equal the sum of the nodes' particle counts, since it
// sizes the chunk they write into.
void DrawBatch(const BatchNode* nodes, size_t count, size_t total, const ChannelAssigns& channels)
{
    if (count == 0 || total == 0)
        return;
    nodes[0].renderer->ApplyPropertyBlock();
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f V = device.GetViewMatrix();
    DynamicVBO& vbo = device.GetDynamicVBO();
    uint8_t* chunk = nullptr;
    // A larger total leaves chunk null, and RenderParticles then splits and draws by itself.
    // RenderMultiple lets this happen only for a single renderer.
    if (total <= size_t(ParticleSystemRenderer::kMaxParticlesPerDraw))
    {
        void* vertices = nullptr;
        void* unusedIndices = nullptr;
        if (!vbo.GetChunk(kParticleQuadChannels, int(total * 4), 0, kDrawQuadsNoIndices, &vertices, &unusedIndices) ||
            vertices == nullptr)
            return;
        chunk = static_cast<uint8_t*>(vertices);
    }
    size_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (nodes[i].system == nullptr)
            continue;
        size_t m = 0;
        // Counted again to find where the next node's vertices start; the result must match the
        // count that went into total.
        CountParticlesRecursive(m, *nodes[i].system, true);
        if (m == 0)
            continue;
        nodes[i].renderer->RenderParticles(*nodes[i].system, channels,
                                           chunk != nullptr ? chunk + offset * kParticleQuadBytes : nullptr, m);
        offset += m;
    }
    if (chunk == nullptr)
        return;
    vbo.ReleaseChunk(int(total * 4), 0);
    // The merged quads are in view space, as in RenderParticles, so the view is the identity until
    // V is put back below.
    device.SetViewMatrix(Matrix4x4f());
    vbo.DrawChunk(channels);
    // Two triangles and four vertices per particle, recorded only when at least two nodes share
    // the draw.
    if (count >= 2)
        device.AddBatchingStats(int(2 * total), int(4 * total), int(count));
    device.SetViewMatrix(V);
}
}

void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    if (CurrentCamera() == nullptr)
        return;
    std::vector<BatchNode, LabelAllocator<BatchNode, kMemTempAlloc>> nodes(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The casts are unchecked, so each instance must hold a ParticleSystemRenderer.
        ParticleSystemRenderer* renderer =
            static_cast<ParticleSystemRenderer*>(static_cast<BaseRenderer*>(instances[i].renderer));
        nodes[i] = BatchNode{renderer, SystemOf(renderer->GetGameObjectPtr())};
    }
    const size_t limit = size_t(kMaxParticlesPerDraw);
    size_t total = 0, begin = 0;
    // Fills runs greedily in the given order, which keeps the draw order. Counts 3000, 2000, 1000,
    // 6000 with a limit of 5333 draw as 3000 + 2000, then 1000, then 6000 by itself.
    for (size_t e = 0; e < count;)
    {
        // A renderer without a system stays inside the run's range; DrawBatch skips it.
        if (nodes[e].system == nullptr)
        {
            ++e;
            continue;
        }
        size_t m = 0;
        CountParticlesRecursive(m, *nodes[e].system, true);
        if (total + m <= limit)
        {
            total += m;
            ++e;
            continue;
        }
        // Flushes the run before e without advancing, so the same node is tried again against an
        // empty run.
        if (total > 0)
        {
            DrawBatch(nodes.data() + begin, e - begin, total, channels);
            begin = e;
            total = 0;
            continue;
        }
        // Reached with an empty run, so this node alone is over the limit and draws in several
        // chunks.
        DrawBatch(nodes.data() + e, 1, m, channels);
        begin = e + 1;
        ++e;
    }
    // Draws the last run, which no later node has flushed.
    if (begin < count && total > 0)
        DrawBatch(nodes.data() + begin, count - begin, total, channels);
}
