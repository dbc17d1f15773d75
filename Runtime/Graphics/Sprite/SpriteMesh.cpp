// Sprite meshes: the rectangle's quad and the tight mesh traced from the
// texture's alpha, and the collider paths of the same outline.
#include "Runtime/Graphics/Sprite/SpriteMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Sprite/Polygon2D.h"
#include "Runtime/Graphics/Sprite/SpriteOutline.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

// Writes positions, indices and uvTransform only; the UVs are placeholders until
// Sprite::RegenerateUVs fills them.
void BuildSpriteRectMesh(SpriteRenderData& renderData, const Rectf& rect, const Vector2f& offset, float pixelsToUnits)
{
    const float w = rect.width, h = rect.height, ox = offset.x, oy = offset.y, ppu = pixelsToUnits;
    // Undoes the vertex formula below, turning a position back into a texture pixel: the left edge
    // gives (-w / 2 - ox) + (w / 2 + rect.x + ox) = rect.x. Change one and the other must follow.
    renderData.uvTransform = Vector4f(ppu, (w * 0.5f + rect.x) + ox, ppu, oy + (h * 0.5f + rect.y));
    renderData.vertices.resize(4);
    renderData.indices.resize(6);
    const float left = (-w / 2 - ox) / ppu, right = (w / 2 - ox) / ppu;
    const float top = (h / 2 - oy) / ppu, bottom = (-h / 2 - oy) / ppu;
    renderData.vertices[0] = SpriteVertex{Vector3f(left, top, 0.0f), Vector2f()};
    renderData.vertices[1] = SpriteVertex{Vector3f(right, top, 0.0f), Vector2f()};
    renderData.vertices[2] = SpriteVertex{Vector3f(left, bottom, 0.0f), Vector2f()};
    renderData.vertices[3] = SpriteVertex{Vector3f(right, bottom, 0.0f), Vector2f()};
    // Both triangles turn clockwise with y up and share the diagonal from vertex 1 to vertex 2.
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::copy(std::begin(quad), std::end(quad), renderData.indices.begin());
}

bool GetSpritePixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    // Infinities and NaN must go first: clamping does not remove a NaN, and converting one to int
    // is undefined.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return false;
    // A rectangle reaching outside the texture (a damaged file, say) is clamped
    // to it, so that no read leaves the pixels.
    auto clamp = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    // Rounding down here and up below takes in partly covered pixels: x 10.5 with width 4 covers
    // 10 up to, but not including, 15.
    x0 = clamp(std::floor(double(rect.x)), textureWidth);
    y0 = clamp(std::floor(double(rect.y)), textureHeight);
    // The max with x0 turns a negative width into an empty range, so the crop size cannot go below
    // zero.
    x1 = std::max(x0, clamp(std::ceil(double(rect.x) + rect.width), textureWidth));
    y1 = std::max(y0, clamp(std::ceil(double(rect.y) + rect.height), textureHeight));
    return true;
}

// Each output pointer may be null. The early returns leave the outputs untouched, so callers must
// preset whatever they read afterwards.
void BuildSpriteOutlineMesh(Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                            int alphaTolerance, bool holeDetection, uint32_t extrude, Polygon2D* paths, SpriteVertices* vertices,
                            SpriteIndices* indices, Rectf* bounds, Vector4f* uvTransform)
{
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    int x0, y0, x1, y1;
    if (!GetSpritePixelBounds(width, height, rect, x0, y0, x1, y1))
        return;
    const int cropWidth = x1 - x0, cropHeight = y1 - y0;

    std::vector<ColorRGBA32, LabelAllocator<ColorRGBA32, kMemTempAlloc>> crop;
    {
        // Scoped so that the full-size copy is released before the outline is traced; only the
        // crop lives on.
        std::vector<ColorRGBA32, LabelAllocator<ColorRGBA32, kMemTempAlloc>> full(size_t(width) * size_t(height));
        if (full.empty() || !texture->GetPixels32(0, full.data()))
        {
            ErrorString(
                "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture "
                "readable?");
            return;
        }
        crop.resize(size_t(cropWidth) * size_t(cropHeight));
        for (int y = 0; y < cropHeight; ++y)
            std::copy_n(full.begin() + (size_t(y0 + y) * width + x0), cropWidth, crop.begin() + size_t(y) * cropWidth);
    }

    // Detail 0.25 becomes 0.75, and 1 or more becomes 0. A negative value passes through
    // unchanged.
    const float amount = detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : detail;
    // An extrude of 0 still dilates by 1, and anything above 32 counts as 32.
    const int dilation = extrude == 0 ? 1 : int(std::min<uint32_t>(extrude, 32));
    OutlineGenerator generator;
    GenerateOutline(reinterpret_cast<const uint8_t*>(crop.data()), cropWidth, cropHeight, amount, alphaTolerance, holeDetection,
                    dilation, 1.0f, generator);

    // The pivot in crop pixels. For a whole-pixel rectangle inside the texture the last term is 0:
    // width 64 and offset -16 give px = 16, so crop x 0 lands at -0.16 with scale 100.
    const float px = offset.x + cropWidth * 0.5f - (rect.x - x0);
    const float py = offset.y + cropHeight * 0.5f - (rect.y - y0);
    auto toSprite = [&](float x, float y) { return Vector2f((x - px) / pixelsToUnits, (y - py) / pixelsToUnits); };

    // The reverse of toSprite: scaling and adding px returns to crop pixels, and rect.x moves
    // those into the texture.
    if (uvTransform != nullptr)
        *uvTransform = Vector4f(pixelsToUnits, px + rect.x, pixelsToUnits, py + rect.y);

    if (paths != nullptr)
    {
        paths->SetPathCount(int(generator.paths.size()));
        for (size_t i = 0; i < generator.paths.size(); ++i)
        {
            const OutlinePath clean = GetCleanOutlinePath(generator.paths, int(i));
            Polygon2D::Path& out = paths->GetPath(i);
            // SetPathCount keeps the points of surviving paths, so old ones must be dropped before
            // appending.
            out.clear();
            for (const OutlineVertex& v : clean.vertices)
                out.push_back(toSprite(v.x, v.y));
        }
    }

    if (vertices != nullptr && indices != nullptr)
    {
        std::vector<Vector2f> points;
        std::vector<uint32_t> triangles;
        // The mesh uses the paths as generated, not the cleaned ones the collider gets.
        TessellateOutline(generator.paths, points, triangles);
        // 16-bit indices hold at most 65,536 vertices; a larger outline keeps the old mesh.
        if (!triangles.empty() && points.size() <= 65536)
        {
            // Cleared only once the new triangles are known to fit, which is what preserves the
            // old mesh otherwise.
            vertices->clear();
            indices->clear();
            // Reversed, the triangles turn clockwise like the rectangle's quad.
            for (auto it = triangles.rbegin(); it != triangles.rend(); ++it)
                indices->push_back(uint16_t(*it));
            // Vertices are appended in the order of points, because the indices above refer to
            // those positions.
            for (const Vector2f& p : points)
            {
                const Vector2f position = toSprite(p.x, p.y);
                vertices->push_back(SpriteVertex{Vector3f(position.x, position.y, 0.0f), Vector2f()});
            }
        }
    }

    // Without outline bounds the whole crop is reported. Either way the result is relative to the
    // crop's corner.
    if (bounds != nullptr && !GetOutlineBounds(generator, *bounds))
        *bounds = Rectf(0.0f, 0.0f, float(cropWidth), float(cropHeight));
}
