// Test images and geometric checks for the outline and sprite tests.
#include "tests/Runtime/Graphics/Sprite/OutlineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>

// Supplies the sprite and outline tests with images and with geometric checks on the results.
// Images are painted by rectangle or read from raw files in one directory, whose listing yields
// names that the loader accepts as they are. The mesh checks build on each other: a signed area
// decides point-in-triangle, which decides point-in-mesh, which is run at pixel centres to count
// visible pixels a mesh misses. The path check stands apart and compares the edges of a closed
// outline pairwise.
void TestImage::Fill(int x0, int y0, int x1, int y1, uint8_t alpha)
{
    // The upper bounds are exclusive: Fill(2, 3, 4, 5, a) writes four pixels, and x1 <= x0 writes
    // none. Nothing is clipped here.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Alpha(x, y) = alpha;
}

std::vector<std::string> OutlineImageNames()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(NORVA_OUTLINE_IMAGE_DIR))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.substr(name.size() - 5) == ".rgba")
                names.push_back(name.substr(0, name.size() - 5));
        }
        closedir(dir);
    }
    // readdir returns entries in no set order, so sorting keeps the result the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

TestImage LoadOutlineImage(const std::string& name)
{
    TestImage image;
    const std::string path = std::string(NORVA_OUTLINE_IMAGE_DIR) + "/" + name + ".rgba";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return image;
    uint32_t size[2] = {};
    if (std::fread(size, sizeof(size), 1, file) == 1)
    {
        image = TestImage(int(size[0]), int(size[1]));
        // A short read drops the partly filled image, so a truncated file gives the same default
        // image as a missing one.
        if (std::fread(image.pixels.data(), 1, image.pixels.size(), file) != image.pixels.size())
            image = TestImage();
    }
    std::fclose(file);
    return image;
}

// Positive when a, b, c turn counter-clockwise with y up: (0,0), (4,0), (0,4) gives 16.
float TwiceSignedArea(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool InTriangle(const Vector2f& p, const Vector2f& a, const Vector2f& b, const Vector2f& c, float tolerance)
{
    // Signed distances from each edge's line, taken for a counter-clockwise triangle.
    const float orientation = TwiceSignedArea(a, b, c) < 0 ? -1.0f : 1.0f;
    auto distance = [&](const Vector2f& u, const Vector2f& w) {
        // Dividing by the edge length turns twice the area into a distance, so tolerance is in
        // vertex units. For edge (0,0)-(4,0) and p (1,-0.5), -2 / 4 = -0.5, which passes from
        // tolerance 0.5 up.
        const float length = std::hypot(w.x - u.x, w.y - u.y);
        const float twice = orientation * TwiceSignedArea(u, w, p);
        return length > 0 ? twice / length : twice;
    };
    return distance(a, b) >= -tolerance && distance(b, c) >= -tolerance && distance(c, a) >= -tolerance;
}

bool InMesh(const Vector2f& p, const std::vector<Vector2f>& vertices, const std::vector<uint32_t>& indices, float tolerance)
{
    // Adding to i rather than subtracting from size() avoids unsigned wraparound on an empty list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        if (InTriangle(p, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], tolerance))
            return true;
    }
    return false;
}

int CountUncoveredPixels(const TestImage& image, const std::vector<Vector2f>& vertices, const std::vector<uint32_t>& indices,
                         float tolerance)
{
    int uncovered = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Alpha(x, y) > 0 && !InMesh(Vector2f(x + 0.5f, y + 0.5f), vertices, indices, tolerance))
                ++uncovered;
    return uncovered;
}

bool PathSelfIntersects(const std::vector<OutlineVertex>& path)
{
    const size_t n = path.size();
    auto orientation = [](const OutlineVertex& a, const OutlineVertex& b, const OutlineVertex& c) {
        const double v = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    auto onSegment = [](const OutlineVertex& a, const OutlineVertex& b, const OutlineVertex& p) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    auto same = [](const OutlineVertex& a, const OutlineVertex& b) { return a.x == b.x && a.y == b.y; };
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& a = path[i];
        const OutlineVertex& b = path[(i + 1) % n];
        for (size_t j = i + 1; j < n; ++j)
        {
            const OutlineVertex& c = path[j];
            const OutlineVertex& d = path[(j + 1) % n];
            // Neighbouring edges share a vertex and would otherwise count as touching. Comparing
            // coordinates also skips edges that meet at a repeated point elsewhere in the path.
            if (same(a, c) || same(a, d) || same(b, c) || same(b, d))
                continue;
            const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a), o4 = orientation(c, d, b);
            // Each edge's ends lie on different sides of the other: (0,0)-(2,2) against
            // (0,2)-(2,0) gives 1, -1 and -1, 1.
            if (o1 != o2 && o3 != o4)
                return true;
            // Collinear edges give four zeros and pass the test above, so overlap is found by
            // bounds.
            if ((o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
                (o4 == 0 && onSegment(c, d, b)))
                return true;
        }
    }
    return false;
}
