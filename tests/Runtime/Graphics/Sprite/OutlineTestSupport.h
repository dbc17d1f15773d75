// Images and checks shared by the outline and sprite tests: RGBA images built in
// code or read from the PIL-made files, and geometric checks on paths and meshes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Graphics/Sprite/SpriteOutline.h"

struct TestImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // RGBA rows, bottom row first

    TestImage() = default;
    TestImage(int w, int h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h * 4, 0)
    {
    }
    uint8_t& Alpha(int x, int y) { return pixels[(size_t(y) * width + x) * 4 + 3]; }
    uint8_t Alpha(int x, int y) const { return pixels[(size_t(y) * width + x) * 4 + 3]; }
    void Fill(int x0, int y0, int x1, int y1, uint8_t alpha = 255); // [x0, x1) x [y0, y1)
};

// The images make_outline_images.py wrote into the build folder, by name.
std::vector<std::string> OutlineImageNames();
TestImage LoadOutlineImage(const std::string& name);

// Twice the signed area of a triangle (positive counter-clockwise).
float TwiceSignedArea(const Vector2f& a, const Vector2f& b, const Vector2f& c);
// Whether p lies in the triangle (either winding), its edges included, or within
// tolerance of it.
bool InTriangle(const Vector2f& p, const Vector2f& a, const Vector2f& b, const Vector2f& c, float tolerance = 0.0f);
bool InMesh(const Vector2f& p, const std::vector<Vector2f>& vertices, const std::vector<uint32_t>& indices,
            float tolerance = 0.0f);
// The visible pixels (alpha above 0) whose centres the mesh misses.
int CountUncoveredPixels(const TestImage& image, const std::vector<Vector2f>& vertices, const std::vector<uint32_t>& indices,
                         float tolerance = 0.0f);
// Whether two edges of the closed path that share no endpoint cross (segment
// intersection, touching included).
bool PathSelfIntersects(const std::vector<OutlineVertex>& path);
