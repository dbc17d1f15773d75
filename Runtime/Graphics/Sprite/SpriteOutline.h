// Sprite outlines: closed paths around the visible pixels of an image, traced
// from its alpha, straightened, simplified and tessellated. The sprite's tight
// mesh and the 2D polygon collider's shape come from here.
//
// Use: GenerateOutline fills an OutlineGenerator with one OutlinePath per outer
// outline ('+') or hole ('-'); each path's vertices are whole-pixel corner
// coordinates of the image (x right, y up from the first row), outer outlines
// counter-clockwise (positive area) and holes clockwise, pushed outward from the
// visible pixels. GetCleanOutlinePath gives a path for a collider shape;
// TessellateOutline gives one triangle mesh over all outlines, holes left out.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

// One bit per cell, row-major (bit y * width + x). Reads outside the grid give
// false, writes outside are ignored.
class OutlineBitmap
{
public:
    // width x height cells, all clear.
    void Resize(uint32_t width, uint32_t height);
    bool Get(int x, int y) const;
    void Set(int x, int y);
    void Toggle(int x, int y);
    void Clear(int x, int y);
    // The first set cell in bit order; false when none is set.
    bool FindFirstSet(int& x, int& y) const;

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

private:
    bool Index(int x, int y, uint32_t& word, uint32_t& bit) const;

    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_BitCount = 0;
    uint32_t m_WordCount = 0;
    std::vector<uint32_t> m_Words;
};

// A path point. Only x and y are meaningful outside the simplifier.
struct OutlineVertex
{
    float x, y;
    float normalX, normalY;
    int turnSign;          // +1 bends into the shape, -1 around it
    float accumulatedCost; // area the removals next to it have added
    float removalCost;     // -1: may not be removed
    float offset;          // how far a -1 removal pushes its neighbours
};

// Signs of a path.
constexpr int kOutlineOuter = '+';
constexpr int kOutlineHole = '-';

struct OutlinePath
{
    std::vector<OutlineVertex> vertices; // the path itself
    int width = 0, height = 0;           // the image's
    int sign = kOutlineOuter;
    float area = 0.0f;                                        // traced area, always positive
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f; // straightened bounds inside the image
    std::vector<OutlineVertex> straightened;                  // where simplification starts from
    std::vector<int> workList;                                // vertices whose sign and cost are stale
};

struct OutlineGenerator
{
    std::vector<OutlinePath> paths;
    OutlineBitmap source;  // corner cells of the solid pixels
    OutlineBitmap working; // what is left to trace
};

// Traces the outlines of pixels whose alpha (the fourth of four bytes per pixel,
// rows packed) is above alphaThreshold, after growing the solid pixels by
// dilation pixels (city-block distance). Holes are kept only with keepHoles,
// and with an automatic amount (amount < 0) only when at least a quarter of
// the image in area. Every path is pushed outward by offset, simplified by the
// amount in [0, 1] (0 keeps the most vertices) or the automatic one, and rounded
// to whole pixels. The generator's paths are replaced.
void GenerateOutline(const uint8_t* pixels, int width, int height, float amount, int alphaThreshold, bool keepHoles, int dilation,
                     float offset, OutlineGenerator& generator);
// The rectangle over all paths' bounds; false (bounds untouched) without paths.
bool GetOutlineBounds(const OutlineGenerator& generator, Rectf& bounds);

// Removes vertices (cheapest added area first) down to about (1 - amount) of the
// straightened count, never below 5, keeping the traced shape inside; outer
// outlines are then clipped to their bounds.
void SimplifyOutlinePath(OutlinePath& path, float amount);
// Whether the segment a-b crosses an edge of the path that shares no endpoint with it.
bool SegmentCrossesPath(const OutlinePath& path, const Vector2f& a, const Vector2f& b);
// Clips the path to minX <= x <= maxX, minY <= y <= maxY.
void ClipPathToBounds(OutlinePath& path);

// The outward unit normal of vertex index from its incoming and outgoing edges
// ((0, 0) where they cancel), shared by tracing and simplification.
void ComputeOutlineNormal(std::vector<OutlineVertex>& vertices, size_t index);

// Drops points within 1e-4 of the segment between their neighbours.
void CleanOutlineContour(std::vector<OutlineVertex>& vertices);
// A copy of path index with its vertices cleaned.
OutlinePath GetCleanOutlinePath(const std::vector<OutlinePath>& paths, int index);
// One mesh over every outline with the holes left out: vertices welded within
// 1e-5 and rounded to whole pixels, three indices per triangle, each triangle
// counter-clockwise. With no path the outputs are left alone; a failed
// tessellation leaves them empty.
void TessellateOutline(const std::vector<OutlinePath>& paths, std::vector<Vector2f>& vertices, std::vector<uint32_t>& indices);
