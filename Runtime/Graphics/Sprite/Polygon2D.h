// The shape of a 2D polygon collider: a list of closed paths of points. Path 0
// is the one the single-path setters replace; a new list holds the 2 x 2 square
// around the origin. GenerateFromSprite fills it with a sprite's outline.
#pragma once

#include <cstddef>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"

class Sprite;

class Polygon2D
{
public:
    typedef std::vector<Vector2f> Path;

    Polygon2D();

    // One path: (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Reset();
    // One path holding a copy of the points.
    void SetPoints(const Vector2f* points, size_t count);
    // count paths (negative counts as 0); new paths are empty.
    void SetPathCount(int count);
    // Replaces path index (index 0 of an empty list creates it); other indices
    // log "Failed setting path. Index is out of bounds." and change nothing.
    void SetPath(int index, const Vector2f* points, size_t count);
    // The sprite's outline paths (Sprite::GenerateOutline), then offset added to
    // every point unless it is (0, 0).
    void GenerateFromSprite(Sprite& sprite, const Vector2f& offset, float detail, int alphaTolerance, bool holeDetection);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    Path& GetPath(size_t index) { return m_Paths[index]; }

private:
    std::vector<Path> m_Paths;
};
