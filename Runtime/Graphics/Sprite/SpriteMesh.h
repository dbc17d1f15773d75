// The meshes of a sprite: the rectangle's quad, or a tight mesh over the
// visible pixels of the texture traced and tessellated by the outline code;
// the same outline also gives a collider's paths. Positions are in sprite
// space: world units (pixels / pixelsToUnits) with the origin at the pivot.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Graphics/Sprite/Sprite.h"

class Polygon2D;
class Texture2D;

// Four vertices (top left, top right, bottom left, bottom right), indices 0, 1,
// 2, 2, 1, 3, and the UV mapping back to the rectangle's texture pixels.
void BuildSpriteRectMesh(SpriteRenderData& renderData, const Rectf& rect, const Vector2f& offset, float pixelsToUnits);

// The texture pixels a rectangle covers: whole pixels from its corner to the far
// edges rounded up, inside the texture. False for a rectangle with a non-finite
// corner or size.
bool GetSpritePixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// Traces the rectangle's pixels of the texture's base level and fills whichever
// outputs are given (the others may be null): the collider paths, the tight
// mesh (vertices with indices; left as they were when the outline gives no
// triangle), the outline's bounds in the rectangle's pixels and the UV mapping.
// detail in [0, 1] keeps more vertices as it grows, a negative one asks for the
// automatic amount; extrude 0 still grows the visible pixels by one. A texture
// whose pixels cannot be read logs "Sprite outline generation failed - could not
// read texture pixel data. Did you forget to make the texture readable?" and
// touches no output.
void BuildSpriteOutlineMesh(Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                            int alphaTolerance, bool holeDetection, uint32_t extrude, Polygon2D* paths, SpriteVertices* vertices,
                            SpriteIndices* indices, Rectf* bounds, Vector4f* uvTransform);
