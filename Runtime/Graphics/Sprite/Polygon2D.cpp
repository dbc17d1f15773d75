// Polygon path list: the default square, the setters of the collider's script
// API and the paths of a sprite's outline.
#include "Runtime/Graphics/Sprite/Polygon2D.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Sprite/Sprite.h"

Polygon2D::Polygon2D() { Reset(); }

void Polygon2D::Reset() { m_Paths.assign(1, Path{Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)}); }

void Polygon2D::SetPoints(const Vector2f* points, size_t count) { m_Paths.assign(1, Path(points, points + count)); }

// Paths below the new count keep their points; a smaller count drops the paths at the end.
void Polygon2D::SetPathCount(int count) { m_Paths.resize(count > 0 ? size_t(count) : 0); }

void Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    // Only index 0 can grow the list: on an empty one SetPath(0) works, while SetPath(1) is
    // refused below.
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back();
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[index].assign(points, points + count);
}

void Polygon2D::GenerateFromSprite(Sprite& sprite, const Vector2f& offset, float detail, int alphaTolerance, bool holeDetection)
{
    // GenerateOutline returns without touching the list when the texture is missing or unreadable,
    // so clearing first leaves no paths instead of the previous shape.
    m_Paths.clear();
    sprite.GenerateOutline(detail, alphaTolerance, holeDetection, *this, -1);
    // The paths arrive already divided by pixels-to-units, so offset is in sprite-space units, not
    // pixels.
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
    {
        for (Vector2f& point : path)
        {
            point.x += offset.x;
            point.y += offset.y;
        }
    }
}
