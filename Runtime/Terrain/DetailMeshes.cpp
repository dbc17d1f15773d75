// The detail patch meshes: every instance of one render mode in a patch
// placed, sized, turned and tinted at build time, the same on every build
// because the generator starts again from the patch and cell for every cell.
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Terrain/DetailAtlas.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// Turns a table entry into a rounding offset between 0.5 / 64 = 0.0078 and 63.5 / 64 = 0.992.
// Added to count times density before truncation, it makes a fraction round up in a matching share
// of the cells: one object at density 0.5 survives where the entry is 32 or more, which is half of
// them. The offset stays below 1, so at density 1 a cell gets exactly its count. The masks repeat
// the pattern every 8 cells.
float DitherThreshold(int row, int column) { return (float(kBayer[row & 7][column & 7]) + 0.5f) * 0.015625f; }

// The limits come before the cast because converting an out-of-range float to uint8_t is
// undefined. Inside the range the fraction is cut off, so 0.5 gives 127.
uint8_t ColorByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f);
}

// The count pass and the build pass must skip the same slots, so both ask here. The test for
// vertices also keeps their divisions by the prototype's vertex count away from zero.
bool UsableSlot(const DetailDatabase& database, uint8_t layer, int mode)
{
    const auto& prototypes = database.GetDetailPrototypes();
    return layer < prototypes.size() && prototypes[layer].renderMode == mode && !prototypes[layer].vertices.empty();
}

// The standard grass quad: grey, clear feet and white tops.
void MakeGrassQuad(DetailPrototype& prototype)
{
    // One unit wide around the origin with the foot at height 0, so scaling by width and height
    // gives the final size directly. The corner order has to match the offsets table in
    // CreatePatchMesh, which gives billboard corners their place by index.
    prototype.vertices = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                          Vector3f(0.5f, 0.0f, 0.0f)};
    prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                        ColorRGBA32(160, 160, 160, 0)};
    prototype.uvs = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// Copies the object's mesh into the prototype's arrays. A false return can leave them partly
// filled; SetupPrototypeMeshes then clears what marks the prototype as usable.
bool TakePrototypeMesh(DetailPrototype& prototype, GameObject& object)
{
    auto* renderer = static_cast<Renderer*>(object.QueryComponentImplementation(kClassRenderer));
    auto* filter = static_cast<MeshFilter*>(object.QueryComponentImplementation(kClassMeshFilter));
    // Exactly one material is accepted, because the prototype gets a single rectangle in the atlas
    // and RefreshPrototypes reads material 0 only.
    if (renderer == nullptr || renderer->GetMaterialCount() != 1 ||
        PPtr<Material>(renderer->GetMaterial(0)).Resolve() == nullptr || filter == nullptr)
        return false;
    Mesh* mesh = filter->GetSharedMesh().Resolve();
    // A mesh larger than the budget could not be placed even once. With at most 50000 vertices,
    // the narrowing of the indices to 16 bits further down loses nothing.
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetVertexCount() > uint32_t(DetailDatabase::kPatchVertexBudget))
        return false;
    const uint32_t count = mesh->GetVertexCount();
    prototype.vertices.resize(count);
    mesh->GetVertices(prototype.vertices.data());
    prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    // Missing colours become white, which leaves the instance's tint unchanged when the two are
    // multiplied.
    if (!mesh->GetColors32(prototype.colors.data()))
        prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    prototype.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    if (!mesh->GetNormals(prototype.normals.data()))
        prototype.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    prototype.uvs.resize(count);
    // Unlike colours and normals, uvs have no usable default: without them the vertices could not
    // be mapped to the prototype's place in the atlas.
    if (!mesh->GetUV(0, prototype.uvs.data()))
        return false;
    TriangleIndices32 triangles;
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return false;
    prototype.triangles.assign(triangles.begin(), triangles.end());
    return true;
}
}

// Writes fresh uvs for the usable prototypes, still relative to their own texture.
// RemapPrototypeUVs changes uvs in place, so this has to run before each remap; otherwise the
// second one would shrink coordinates that already lie inside the atlas.
void DetailDatabase::SetupPrototypeMeshes()
{
    for (DetailPrototype& prototype : m_DetailPrototypes)
    {
        bool usable = false;
        if (prototype.usePrototypeMesh != 0)
        {
            if (GameObject* object = prototype.prototype.Resolve())
                usable = TakePrototypeMesh(prototype, *object);
        }
        else if (prototype.prototypeTexture.Resolve() != nullptr)
        {
            MakeGrassQuad(prototype);
            usable = true;
        }
        if (!usable)
        {
            // An empty vertex list is the mark of an unusable prototype: UsableSlot and
            // RefreshPrototypes both test for it.
            prototype.vertices.clear();
            prototype.uvs.clear();
            prototype.colors.clear();
            prototype.triangles.clear();
        }
    }
}

// Sizes the mesh before it is built. Slots are served in order from one shared vertex budget, so a
// late slot may get fewer instances or none. For example, 12000 quads in the first slot use 48000
// vertices, and a 24-vertex mesh in the next one can then have at most 2000 / 24 = 83 instances.
void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, int mode, float density, int& vertexCount,
                                                   int& indexCount, std::vector<int>* slotInstances) const
{
    vertexCount = 0;
    indexCount = 0;
    const int s = m_PatchSamples;
    if (slotInstances != nullptr)
        slotInstances->assign(patch.layerIndices.size(), 0);
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        if (!UsableSlot(*this, patch.layerIndices[slot], mode))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[slot]];
        // Each slot owns a block of s * s counts, also when it is skipped. With 16 samples, slot 2
        // starts at 2 * 256 = 512.
        const uint8_t* counts = patch.numberOfObjects.data() + slot * size_t(s) * size_t(s);
        int64_t total = 0;
        // The same rounding as in CreatePatchMesh, or the two passes would disagree. With a count
        // of 3 and density 0.5, the sum is 1.5 plus the threshold, which gives 1 or 2 depending on
        // the cell.
        for (int r = 0; r < s; ++r)
            for (int c = 0; c < s; ++c)
                if (const int k = counts[r * s + c]; k != 0)
                    total += int64_t(float(k) * density + DitherThreshold(r, c));
        const int n = int(prototype.vertices.size());
        const int instances = int(std::min<int64_t>(total, (kPatchVertexBudget - vertexCount) / n));
        vertexCount += instances * n;
        indexCount += instances * int(prototype.triangles.size());
        if (slotInstances != nullptr)
            (*slotInstances)[slot] = instances;
    }
}

// Builds the mesh in two passes: the count pass sizes the arrays and limits each slot, then each
// cell's instances are written behind one another. The instances are baked in, so a change of
// counts, density, prototypes or heights shows only in a newly built mesh. The caller owns the
// result; the database keeps no pointer to it.
Mesh* DetailDatabase::CreatePatchMesh(int patchX, int patchY, const Vector3f& size, int mode, float density)
{
    const int n = m_PatchCount, s = m_PatchSamples;
    if (patchX < 0 || patchY < 0 || patchX >= n || patchY >= n)
        return nullptr;
    const DetailPatch& patch = m_Patches[size_t(patchX + patchY * n)];
    int vertexCount = 0, indexCount = 0;
    std::vector<int> slotInstances;
    ComputeVertexAndTriangleCount(patch, mode, density, vertexCount, indexCount, &slotInstances);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;

    const size_t vertices = size_t(vertexCount);
    std::vector<Vector3f> positions(vertices), normals(vertices);
    std::vector<ColorRGBA32> colors(vertices);
    std::vector<Vector2f> uv0(vertices), uv1(vertices);
    // Only billboards use tangents, as the carrier of their corner offsets.
    std::vector<Vector4f> tangents(mode == kDetailBillboardWaving ? vertices : size_t(0));
    std::vector<uint16_t> indices(static_cast<size_t>(indexCount));
    const Heightmap& heightmap = m_TerrainData->GetHeightmap();
    // Detail cells along one side of the whole terrain, so 1 / resolution is one cell in the 0..1
    // coordinates u and v.
    const float resolution = float(n * s);
    int vertexBase = 0, indexBase = 0;
    float tallest = 0.0f, widest = 0.0f;
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        if (!UsableSlot(*this, patch.layerIndices[slot], mode))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[slot]];
        const int pv = int(prototype.vertices.size()), pi = int(prototype.triangles.size());
        const uint8_t* counts = patch.numberOfObjects.data() + slot * size_t(s) * size_t(s);
        // Never more than the count pass sized the arrays for.
        int left = slotInstances[slot];
        for (int r = 0; r < s && left > 0; ++r)
            for (int c = 0; c < s && left > 0; ++c)
            {
                const int k = counts[r * s + c];
                if (k == 0)
                    continue;
                // The seed depends on patch, slot and cell only. With n = 4, patch (1, 2), s = 8,
                // slot 1, row 0 and column 3 it is 6 * 1013 + 67 = 6145. Other cells cannot
                // disturb the sequence, and a lower density keeps the first instances of the cell
                // where they were instead of scattering them anew.
                m_Random.Seed(uint32_t((n * patchX + patchY) * 1013) + uint32_t((int(slot) * s + r) * s + c));
                // The remaining budget limits the count before density is applied, while the count
                // pass limits the total after it. Near the budget a cell can thus place fewer than
                // were counted: with room for 3, a count of 10 and density 0.5, this gives 1 or 2.
                // The arrays may therefore end up longer than what is filled.
                const int budget = (kPatchVertexBudget - vertexBase) / pv;
                const int wanted = int(float(std::min(k, budget)) * density + DitherThreshold(r, c));
                const int count = std::min(wanted, left);
                if (count < 1)
                    continue;
                left -= count;
                const float u0 = float(patchX) / float(n) + float(c) / resolution;
                const float v0 = float(patchY) / float(n) + float(r) / resolution;
                for (int i = 0; i < count; ++i)
                {
                    // Two separate statements fix the order of the draws, which the order of
                    // evaluation inside one expression would not. Adding, removing or swapping a
                    // draw moves the details of existing terrains.
                    const float f1 = m_Random.NextFloat();
                    const float f2 = m_Random.NextFloat();
                    // Scatters the instance inside its cell. The random value can reach 1, so it
                    // may land exactly on the border to the next cell.
                    const float u = u0 + f1 / resolution, v = v0 + f2 / resolution;
                    const Vector3f p(u * size.x, heightmap.GetInterpolatedHeight(u, v), v * size.z);
                    // Shifts and scales the noise so that -0.69 gives 0 and 0.793 gives 1; noise 0
                    // gives about 0.465. The one value drives both colour and size, so t near 1
                    // means healthy colour and maximum size, near 0 dry colour and minimum size.
                    // It is not clamped here: ColorByte limits the colours, but width and height
                    // follow t as it is.
                    const float t = (PerlinNoise2D(p.x * prototype.noiseSpread, p.z * prototype.noiseSpread) + 0.69f) / 1.483f;
                    const ColorRGBAf& healthy = prototype.healthyColor;
                    const ColorRGBAf& dry = prototype.dryColor;
                    const ColorRGBA32 tint(
                        ColorByte(healthy.r * t + dry.r * (1.0f - t)), ColorByte(healthy.g * t + dry.g * (1.0f - t)),
                        ColorByte(healthy.b * t + dry.b * (1.0f - t)), ColorByte(healthy.a * t + dry.a * (1.0f - t)));
                    const float width = prototype.minWidth * (1.0f - t) + prototype.maxWidth * t;
                    const float height = prototype.minHeight * (1.0f - t) + prototype.maxHeight * t;
                    const int b = vertexBase;
                    if (mode == kDetailBillboardWaving)
                    {
                        // All vertices of a billboard sit on its foot point, and the tangent
                        // carries the sideways and upward offset of each corner. The mesh
                        // therefore does not depend on the camera and can be cached.
                        const float w = width * 0.5f, h = height;
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                        const float offsets[4][2] = {{-w, 0.0f}, {-w, h}, {w, h}, {w, 0.0f}};
                        for (int j = 0; j < pv; ++j)
                        {
                            positions[size_t(b + j)] = p;
                            normals[size_t(b + j)] = normal;
                            // Past a quad's four corners a mesh's vertices stay on the foot.
                            tangents[size_t(b + j)] =
                                j < 4 ? Vector4f(offsets[j][0], offsets[j][1], 0.0f, 0.0f) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
                        }
                        tallest = std::max(tallest, h);
                        widest = std::max(widest, w);
                    }
                    else
                    {
                        // A turn about the vertical axis by up to a full circle; the quaternion
                        // takes the sine and cosine of half the angle. This third draw happens
                        // only for modes that are not billboards.
                        const float theta = m_Random.NextFloat() * 6.283185f;
                        const Quaternionf turn(0.0f, std::sin(theta * 0.5f), 0.0f, std::cos(theta * 0.5f));
                        Matrix4x4f matrix;
                        matrix.SetTRS(p, turn, Vector3f(width, height, width));
                        const Vector3f terrainNormal = heightmap.GetInterpolatedNormal(u, v);
                        Matrix4x4f rotation;
                        QuaternionToMatrix4x4(turn, rotation);
                        for (int j = 0; j < pv; ++j)
                        {
                            positions[size_t(b + j)] = matrix.MultiplyPoint3(prototype.vertices[size_t(j)]);
                            const Vector3f own =
                                size_t(j) < prototype.normals.size() ? prototype.normals[size_t(j)] : Vector3f(0.0f, 1.0f, 0.0f);
                            // Waving details take the ground's normal, so they are lit like the
                            // terrain below them. Vertex-lit ones keep their own, turned by the
                            // rotation alone, because the width and height scale in the other
                            // matrix would change their length.
                            normals[size_t(b + j)] = mode == kDetailWaving ? terrainNormal : rotation.MultiplyVector3(own);
                        }
                    }
                    for (int j = 0; j < pv; ++j)
                    {
                        uv0[size_t(b + j)] = prototype.uvs[size_t(j)];
                        uv1[size_t(b + j)] = Vector2f(u, v);
                        const ColorRGBA32& source = prototype.colors[size_t(j)];
                        // Multiplies two bytes without a division by 255. The added 1 makes a full
                        // tint exact: 256 * 160 / 256 = 160. A tint of 127 gives 128 * 160 / 256 =
                        // 80. Source alpha 0 stays 0, so the feet of the grass quad remain clear
                        // for each tint.
                        colors[size_t(b + j)] =
                            ColorRGBA32(uint8_t((tint.r + 1) * source.r / 256), uint8_t((tint.g + 1) * source.g / 256),
                                        uint8_t((tint.b + 1) * source.b / 256), uint8_t((tint.a + 1) * source.a / 256));
                    }
                    // The prototype's indices start at 0 and are moved to this instance's first
                    // vertex. The budget keeps the sum below 50000, within 16 bits.
                    for (int j = 0; j < pi; ++j)
                        indices[size_t(indexBase + j)] = uint16_t(prototype.triangles[size_t(j)] + b);
                    vertexBase += pv;
                    indexBase += pi;
                }
            }
    }
    if (vertexBase == 0 || indexBase == 0)
        return nullptr;

    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    mesh->SetHideFlags(13);
    // The number of vertices written, not the size of the arrays, which may be larger when the
    // budget cut in.
    const uint32_t count = uint32_t(vertexBase);
    mesh->SetVertices(positions.data(), count);
    mesh->SetNormals(normals.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUv(0, uv0.data(), count);
    mesh->SetUv(1, uv1.data(), count);
    if (mode == kDetailBillboardWaving)
        mesh->SetTangents(tangents.data(), count);
    mesh->SetIndices(indices.data(), uint32_t(indexBase), 0, kPrimitiveTriangles, kMeshIndices16Bit);
    mesh->RecalculateBounds();
    if (mode == kDetailBillboardWaving)
    {
        // The billboards open in the shader: room above and to the sides.
        AABB bounds = mesh->GetLocalAABB();
        // The computed box holds only the foot points. Moving the centre up by half the height and
        // growing the extent by the same half leaves the bottom in place and raises the top: feet
        // from 10 to 12 with a tallest of 2 give 10 to 14. Without this, patches would be culled
        // while their tops are still in view.
        bounds.m_Center.y += tallest * 0.5f;
        bounds.m_Extent.y += tallest * 0.5f;
        // The larger of half width and height is added on both sides, since a quad that follows
        // the camera's axes can lean over by its height.
        bounds.m_Extent.x += std::max(widest, tallest);
        bounds.m_Extent.z += std::max(widest, tallest);
        mesh->SetBounds(bounds);
    }
    return mesh;
}

// ---- The atlas ----

DetailDatabase::~DetailDatabase()
{
    if (m_AtlasTexture != nullptr)
        DestroyObject(m_AtlasTexture);
}

// The order matters: geometry first, because it decides which prototypes are usable and resets the
// uvs, then the atlas, then the remap. Patch meshes copy these uvs, so this has to be done before
// one is built; the renderer does so through UpdateDetailPrototypesIfDirty.
void DetailDatabase::RefreshPrototypes()
{
    SetupPrototypeMeshes();
    // One entry per prototype, with null for those without a texture, so that rectangle i of the
    // packing belongs to prototype i.
    std::vector<Texture2D*> textures(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const DetailPrototype& prototype = m_DetailPrototypes[i];
        if (prototype.vertices.empty())
            continue;
        if (prototype.usePrototypeMesh == 0)
            textures[i] = prototype.prototypeTexture.Resolve();
        else if (GameObject* object = prototype.prototype.Resolve())
            if (auto* renderer = static_cast<Renderer*>(object->QueryComponentImplementation(kClassRenderer)))
                if (Material* material = PPtr<Material>(renderer->GetMaterial(0)).Resolve())
                {
                    static const int mainTex = GetFastPropertyNameID("_MainTex");
                    Texture* texture = material->GetTexture(mainTex);
                    if (texture != nullptr && texture->GetClassID() == kClassTexture2D)
                        textures[i] = static_cast<Texture2D*>(texture);
                }
    }
    if (m_AtlasTexture != nullptr && m_AtlasIsPreloaded)
    {
        // The preloaded packing is used up by this refresh whether it fits or not; a later one
        // packs from the prototypes' current textures.
        m_AtlasIsPreloaded = false;
        // One rectangle per prototype, or the stored layout does not fit the
        // list any more: then the atlas is packed again as without one.
        if (m_PreloadTextureAtlasUVLayout.size() >= m_DetailPrototypes.size())
        {
            m_AtlasTexture->SetHideFlags(13);
            m_AtlasTexture->SetWrapMode(1);
            RemapPrototypeUVs(m_PreloadTextureAtlasUVLayout);
            // SetupPreloadedAtlas leaves the texture without this awake step, so it follows here,
            // once the hide flags and wrap mode are set.
            m_AtlasTexture->AwakeFromLoad(kDefaultAwakeFromLoad);
            m_IsPrototypesDirty = false;
            return;
        }
        m_AtlasTexture->SetHideFlags(13);
        m_AtlasTexture->SetWrapMode(1);
    }
    // The texture object is created once and packed into again on later refreshes. Its 2 x 2 size
    // is only a start.
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        m_AtlasTexture->Reset();
        m_AtlasTexture->SetHideFlags(13);
        m_AtlasTexture->InitTexture(2, 2, 5, kTextureCreateMipMaps, 1);
        m_AtlasTexture->SetWrapMode(1);
    }
    // The atlas has one colour space for all its sources: a single texture with a nonzero one
    // decides it. It is set before the packing.
    bool gamma = false;
    for (Texture2D* texture : textures)
        gamma = gamma || (texture != nullptr && texture->GetStoredColorSpace() != 0);
    m_AtlasTexture->SetStoredColorSpaceNoApply(gamma ? 1 : 0);
    RemapPrototypeUVs(PackDetailAtlas(textures, *m_AtlasTexture, kMaximumAtlasSize));
    m_IsPrototypesDirty = false;
}

void DetailDatabase::RemapPrototypeUVs(const std::vector<DetailAtlasRect>& rects)
{
    // Stops at the shorter list, as a preloaded layout may have more rectangles than there are
    // prototypes. A rectangle with x 0.5 and width 0.25 moves a u of 1 to 0.75 and a u of 0.5 to
    // 0.625.
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < rects.size(); ++i)
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rects[i].x + rects[i].width * uv.x, rects[i].y + rects[i].height * uv.y);
}

void DetailDatabase::SetupPreloadedAtlas()
{
    // A database that has an atlas keeps it (a second load stage packs nothing).
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    for (const PPtr<Texture2D>& source : m_PreloadTextureAtlasData)
    {
        // The lookup goes through the thread-safe function, since this may run on the loading
        // thread. The cast gives null for an object that is not a texture of this class.
        Texture2D* texture =
            static_cast<Texture2D*>(CheckedObjectCast(InstanceIDToObjectThreadSafe(source.GetInstanceID()), kClassTexture2D));
        // It is all or nothing: leaving one source out would shift the rectangles behind it to the
        // wrong prototypes. The atlas object does not exist yet, so nothing has to be released.
        if (texture == nullptr)
            return;
        textures.push_back(texture);
    }
    Texture2D* atlas = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    if (atlas == nullptr)
        return;
    atlas->Reset();
    bool gamma = false;
    for (Texture2D* texture : textures)
        gamma = gamma || texture->GetStoredColorSpace() != 0;
    atlas->SetStoredColorSpaceNoApply(gamma ? 1 : 0);
    m_PreloadTextureAtlasUVLayout = PackDetailAtlas(textures, *atlas, kMaximumAtlasSize, false);
    m_AtlasTexture = atlas;
    // Tells the next RefreshPrototypes to take this layout instead of packing, and to finish the
    // texture.
    m_AtlasIsPreloaded = true;
}
