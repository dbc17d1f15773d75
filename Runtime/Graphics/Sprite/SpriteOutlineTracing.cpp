// Outline tracing: the solid pixels' corner grid, Moore-neighbour walks around
// what is left of it (each traced outline's inside flipped, so holes show up as
// cells of their own), straightening and the outward push of each path.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "Runtime/Graphics/Sprite/SpriteOutline.h"

// ---- OutlineBitmap ----------------------------------------------------------

void OutlineBitmap::Resize(uint32_t width, uint32_t height)
{
    // The word count rounds up, so 33 cells take two words. The assign also clears what an earlier
    // use left behind.
    m_Width = width;
    m_Height = height;
    m_BitCount = width * height;
    m_WordCount = (m_BitCount + 31) / 32;
    m_Words.assign(m_WordCount, 0);
}

// Negative coordinates are refused before the casts, which would turn them into huge values. With
// a width of 10, cell (3, 4) is index 43: word 1, bit 11. On false, word and bit stay unset and
// must not be read.
bool OutlineBitmap::Index(int x, int y, uint32_t& word, uint32_t& bit) const
{
    if (x < 0 || y < 0 || uint32_t(x) >= m_Width || uint32_t(y) >= m_Height)
        return false;
    const uint32_t index = uint32_t(y) * m_Width + uint32_t(x);
    word = index / 32;
    bit = index % 32;
    return true;
}

bool OutlineBitmap::Get(int x, int y) const
{
    uint32_t word, bit;
    return Index(x, y, word, bit) && (m_Words[word] >> bit & 1u) != 0;
}

void OutlineBitmap::Set(int x, int y)
{
    uint32_t word, bit;
    if (Index(x, y, word, bit))
        m_Words[word] |= 1u << bit;
}

void OutlineBitmap::Toggle(int x, int y)
{
    uint32_t word, bit;
    if (Index(x, y, word, bit))
        m_Words[word] ^= 1u << bit;
}

void OutlineBitmap::Clear(int x, int y)
{
    uint32_t word, bit;
    if (Index(x, y, word, bit))
        m_Words[word] &= ~(1u << bit);
}

// Finds the lowest row holding a set cell and the leftmost set cell in it. The tracing relies on
// this: the cell to the left of the result is clear or outside the grid.
bool OutlineBitmap::FindFirstSet(int& x, int& y) const
{
    for (uint32_t word = 0; word < m_WordCount; ++word)
    {
        // __builtin_ctz is undefined for 0, so empty words have to be skipped.
        if (m_Words[word] == 0)
            continue;
        const uint32_t index = word * 32 + uint32_t(__builtin_ctz(m_Words[word]));
        x = int(index % m_Width);
        y = int(index / m_Width);
        return true;
    }
    return false;
}

// ---- Tracing ----------------------------------------------------------------

namespace
{
// A position in the corner grid. Signed, because a walk looks at cells one step outside the grid.
struct Cell
{
    int x, y;
    bool operator==(const Cell& c) const { return x == c.x && y == c.y; }
};

// The eight neighbours counter-clockwise from the left one (y up), an eighth turn apart. Both the
// walk and the direction codes depend on this order.
const Cell kDirections[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// The code of a step from a to b: the table index of sign(a - b), plus one, mod 8;
// -1 when a equals b.
int DirectionCode(float ax, float ay, float bx, float by)
{
    const int dx = Sign(ax - bx), dy = Sign(ay - by);
    if (dx == 0 && dy == 0)
        return -1;
    for (int i = 0; i < 8; ++i)
    {
        if (kDirections[i].x == dx && kDirections[i].y == dy)
            return (i + 1) % 8;
    }
    return -1;
}

// The solid pixels (alpha above the threshold), grown by dilation pixels of
// city-block distance, as the grid of their corners.
void BuildCornerGrid(const uint8_t* pixels, int width, int height, int alphaThreshold, int dilation, OutlineBitmap& grid)
{
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> solid(count);
    for (size_t i = 0; i < count; ++i)
        solid[i] = pixels[4 * i + 3] > alphaThreshold;
    if (dilation != 0)
    {
        std::vector<int> distance(count);
        // More than any distance between two pixels of the image, so it stands for no solid pixel
        // found yet.
        const int far = width + height;
        for (size_t i = 0; i < count; ++i)
            distance[i] = solid[i] ? 0 : far;
        // City-block distance in two passes: this one carries it from lower rows and columns, the
        // next from higher ones. With dilation 1 a lone pixel grows into a plus of five.
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                int& d = distance[size_t(y) * width + x];
                if (y > 0)
                    d = std::min(d, distance[size_t(y - 1) * width + x] + 1);
                if (x > 0)
                    d = std::min(d, distance[size_t(y) * width + x - 1] + 1);
            }
        }
        for (int y = height - 1; y >= 0; --y)
        {
            for (int x = width - 1; x >= 0; --x)
            {
                int& d = distance[size_t(y) * width + x];
                if (y + 1 < height)
                    d = std::min(d, distance[size_t(y + 1) * width + x] + 1);
                if (x + 1 < width)
                    d = std::min(d, distance[size_t(y) * width + x + 1] + 1);
            }
        }
        for (size_t i = 0; i < count; ++i)
            solid[i] = distance[i] <= dilation;
    }
    // One more column and row than the image, as a pixel sets its four corners. A solid block of 2
    // x 2 pixels becomes 3 x 3 cells, whose walk encloses an area of 4. A hole loses its rim
    // instead: 4 x 4 clear pixels leave 3 x 3 clear cells.
    grid.Resize(uint32_t(width) + 1, uint32_t(height) + 1);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (!solid[size_t(y) * width + x])
                continue;
            grid.Set(x, y);
            grid.Set(x + 1, y);
            grid.Set(x, y + 1);
            grid.Set(x + 1, y + 1);
        }
    }
}

// The Moore-neighbour walk from start over the set cells; returns the signed
// area of the traced points (positive counter-clockwise).
float TraceFrom(const OutlineBitmap& grid, Cell start, std::vector<Cell>& points)
{
    points.clear();
    Cell current = start;
    // The walk pretends to have come from the left cell, which is clear for a start found by
    // FindFirstSet.
    Cell previous = {start.x - 1, start.y};
    float area = 0.0f;
    // A walk visits each boundary cell at most a few times; the cap only guards
    // against a walk that never meets its start again.
    const size_t limit = 4 * size_t(grid.GetWidth()) * size_t(grid.GetHeight()) + 8;
    for (;;)
    {
        points.push_back(current);
        const int d = DirectionCode(float(previous.x), float(previous.y), float(current.x), float(current.y));
        bool found = false;
        Cell next = current;
        for (int k = 0; k < 8; ++k)
        {
            // The search begins one place counter-clockwise of the cell just left and tries that
            // cell last, so the walk hugs the outside and can still back out of a dead end. Coming
            // from the left the code is 1, so the lower left neighbour is tried first.
            const Cell& step = kDirections[(d + k) % 8];
            const Cell candidate = {current.x + step.x, current.y + step.y};
            if (grid.Get(candidate.x, candidate.y))
            {
                next = candidate;
                found = true;
                break;
            }
        }
        // An isolated cell ends here with one point and no area.
        if (!found)
            break;
        // The shoelace term of this step, added before the test for the start so that the closing
        // step counts. Around one pixel at the origin the steps add 0, 0.5, 0.5 and 0.
        area += float(current.x * next.y - next.x * current.y) / 2.0f;
        if (next == start || points.size() >= limit)
            break;
        previous = current;
        current = next;
    }
    return area;
}

// Flips the inside of a traced outline in the working grid (row spans from the
// first point's column to each run of points on a row, toggled twice where the
// path turns back on a row), then clears the path's own cells.
void InvertInterior(OutlineBitmap& grid, const std::vector<Cell>& points)
{
    // Every span is measured from this column, so where two runs share a row the cells beyond both
    // are flipped twice and only those between them change.
    const int x0 = points.front().x;
    int rowY = points.back().y;
    const size_t count = points.size();
    for (size_t i = 0; i < count;)
    {
        const int y = points[i].y;
        int runX = points[i].x;
        size_t j = i + 1;
        for (; j < count && points[j].y == y; ++j)
        {
            // Going up a row the run's rightmost point counts, going down its leftmost.
            if ((points[j].x > runX && rowY < y) || (points[j].x < runX && rowY > y))
                runX = points[j].x;
        }
        const int from = std::min(runX, x0), to = std::max(runX, x0);
        int times = 1;
        // The path came from this row's neighbour and returns to it, a local top or bottom, so the
        // span is flipped twice and stays as it was.
        if (j < count && points[j].y == rowY && rowY != y)
            times = 2;
        for (int t = 0; t < times; ++t)
            for (int x = from; x < to; ++x)
                grid.Toggle(x, y);
        rowY = y;
        i = j;
    }
    for (const Cell& p : points)
        grid.Clear(p.x, p.y);
}

// Keeps the points of the span a -> b (indices mod n, b after a by length steps)
// that stand out from the chord, recursively; appends the inner kept points and
// then the end point.
void KeepSpan(const std::vector<OutlineVertex>& points, size_t a, size_t length, std::vector<OutlineVertex>& kept)
{
    const size_t n = points.size();
    const size_t b = (a + length) % n;
    if (length >= 2)
    {
        const OutlineVertex& A = points[a];
        const OutlineVertex& B = points[b];
        const float bx = B.x - A.x, by = B.y - A.y;
        float best = -1.0f;
        size_t bestStep = 0;
        for (size_t step = 0; step <= length; ++step)
        {
            const OutlineVertex& P = points[(a + step) % n];
            // The distance from the chord times the chord's length. The limit below is thus half a
            // pixel for a level or upright chord and about 0.35 for a diagonal one: from (0, 0) to
            // (4, 1) the limit is 2, and (2, 0), with a cross of 2, is dropped.
            const float cross = std::fabs(bx * (P.y - A.y) - by * (P.x - A.x));
            if (cross > best)
            {
                best = cross;
                bestStep = step;
            }
        }
        // The span's ends have a cross of 0 and can't pass this test, so the split falls strictly
        // inside and both halves are shorter, which ends the recursion.
        if (best > std::max(std::fabs(bx), std::fabs(by)) / 2.0f)
        {
            // A span appends its end but not its start, so the split point enters once, from the
            // first half.
            KeepSpan(points, a, bestStep, kept);
            KeepSpan(points, (a + bestStep) % n, length - bestStep, kept);
            return;
        }
    }
    kept.push_back(points[b]);
}

// Break points of the straightening: point 0, and the start of every step that
// leaves its run's direction (more than one eighth turn from the run's first
// direction, or a third direction in the run).
std::vector<size_t> BreakPoints(const std::vector<OutlineVertex>& points)
{
    std::vector<size_t> breaks = {0};
    const size_t n = points.size();
    bool inRun = false;
    int first = 0, second = -1;
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& from = points[i];
        const OutlineVertex& to = points[(i + 1) % n];
        const int d = DirectionCode(from.x, from.y, to.x, to.y);
        if (d < 0)
            continue;
        if (!inRun)
        {
            inRun = true;
            first = d;
            second = -1;
            continue;
        }
        // first + 7 is one eighth turn back, modulo 8.
        const bool near = d == first || d == (first + 1) % 8 || d == (first + 7) % 8;
        const bool newDirection = d != first && d != second;
        if (!near || (newDirection && second >= 0))
        {
            if (i != 0)
                breaks.push_back(i);
            // The step that broke the run doesn't set the next run's direction; the one after it
            // does. Around 3 x 3 cells (two steps a side) the breaks are 0, 2, 4 and 6, the
            // corners.
            inRun = false;
            continue;
        }
        if (newDirection)
            second = d;
    }
    return breaks;
}
}

// Reads the positions of both neighbours, so a caller moving vertices has to compute the normals
// it needs beforehand or refresh them after.
void ComputeOutlineNormal(std::vector<OutlineVertex>& vertices, size_t i)
{
    const size_t n = vertices.size();
    auto edgeNormal = [](const OutlineVertex& u, const OutlineVertex& w, float& nx, float& ny) {
        const float dx = w.x - u.x, dy = w.y - u.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // An edge of no length adds nothing, leaving the normal to the other edge.
        if (length <= 1e-5f)
        {
            nx = ny = 0.0f;
            return;
        }
        // The right-hand side of the edge: outward on a counter-clockwise outline, into the
        // opening on a clockwise hole. An edge running right, (1, 0), gives (0, -1).
        nx = dy / length;
        ny = -dx / length;
    };
    float inX, inY, outX, outY;
    edgeNormal(vertices[(i + n - 1) % n], vertices[i], inX, inY);
    edgeNormal(vertices[i], vertices[(i + 1) % n], outX, outY);
    // Both edges weigh the same whatever their length, so the lower left corner of a square gets
    // about (-0.71, -0.71).
    const float sx = inX + outX, sy = inY + outY;
    const float length = std::sqrt(sx * sx + sy * sy);
    OutlineVertex& v = vertices[i];
    if (length <= 1e-5f)
    {
        v.normalX = v.normalY = 0.0f;
        return;
    }
    v.normalX = sx / length;
    v.normalY = sy / length;
}

namespace
{
// Straightens the traced points, pushes them out by offset and sets the bounds.
void BuildPath(const std::vector<Cell>& cells, OutlinePath& path, float offset)
{
    std::vector<OutlineVertex> points(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
    {
        OutlineVertex& v = points[i];
        v = OutlineVertex{};
        v.x = float(cells[i].x);
        v.y = float(cells[i].y);
    }
    const std::vector<size_t> breaks = BreakPoints(points);
    std::vector<OutlineVertex> kept;
    const size_t n = points.size();
    for (size_t k = 0; k < breaks.size(); ++k)
    {
        const size_t a = breaks[k];
        const size_t b = k + 1 < breaks.size() ? breaks[k + 1] : breaks[0];
        // The last span runs across the end of the list: with 8 points, from 6 to 0 is 0 + 8 - 6 =
        // 2 steps.
        const size_t length = b > a ? b - a : b + n - a; // one break point spans the whole path
        KeepSpan(points, a, length, kept);
    }

    // All normals are taken before the first vertex moves, since each depends on its neighbours'
    // positions.
    for (size_t i = 0; i < kept.size(); ++i)
        ComputeOutlineNormal(kept, i);
    for (OutlineVertex& v : kept)
    {
        v.x += offset * v.normalX;
        v.y += offset * v.normalY;
    }
    path.vertices = kept;
    // This copy stays unsimplified and unrounded for SimplifyOutlinePath to start from.
    path.straightened = kept;

    float lowX = kept.empty() ? 0.0f : kept[0].x, highX = lowX;
    float lowY = kept.empty() ? 0.0f : kept[0].y, highY = lowY;
    for (const OutlineVertex& v : kept)
    {
        lowX = std::min(lowX, v.x);
        highX = std::max(highX, v.x);
        lowY = std::min(lowY, v.y);
        highY = std::max(highY, v.y);
    }
    const float w = float(path.width), h = float(path.height);
    // Clamped to the image, because the outward push can leave it: in an image 64 wide, -0.7
    // becomes 0 and 64.7 becomes 64.
    path.minX = lowX < 0.0f ? 0.0f : std::min(lowX, w);
    path.maxX = highX < 0.0f ? 0.0f : std::min(highX, w);
    path.minY = lowY < 0.0f ? 0.0f : std::min(lowY, h);
    path.maxY = highY < 0.0f ? 0.0f : std::min(highY, h);
}
}

void GenerateOutline(const uint8_t* pixels, int width, int height, float amount, int alphaThreshold, bool keepHoles, int dilation,
                     float offset, OutlineGenerator& generator)
{
    generator.paths.clear();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Two equal grids: source stays as built and tells solid cells from holes, while working is
    // consumed by the tracing.
    BuildCornerGrid(pixels, width, height, alphaThreshold, dilation, generator.source);
    BuildCornerGrid(pixels, width, height, alphaThreshold, dilation, generator.working);

    const bool automatic = amount < 0.0f;
    const float smallHole = float(width) * float(height) / 4.0f;
    std::vector<Cell> cells;
    Cell start;
    while (generator.working.FindFirstSet(start.x, start.y))
    {
        // A start that is clear in source was set by the flip of an enclosing outline, so it
        // belongs to a hole.
        const int sign = generator.source.Get(start.x, start.y) ? kOutlineOuter : kOutlineHole;
        const float area = TraceFrom(generator.working, start, cells);
        // This has to come before the paths are filtered: a skipped outline left in the grid would
        // be found again as the next start.
        InvertInterior(generator.working, cells);
        // Drops specks: a lone pixel encloses 1, while a block of 2 x 2 pixels reaches 4 and
        // stays.
        if (std::fabs(area) < 4.0f)
            continue;
        // The direction decides which side the normals take and, by its winding, whether the
        // tessellation fills or opens the contour.
        if ((sign == kOutlineOuter && area < 0.0f) || (sign == kOutlineHole && area > 0.0f))
            std::reverse(cells.begin(), cells.end());
        if (sign == kOutlineHole && (!keepHoles || (automatic && std::fabs(area) < smallHole)))
            continue;
        OutlinePath path;
        path.width = width;
        path.height = height;
        path.sign = sign;
        path.area = std::fabs(area);
        BuildPath(cells, path, offset);
        generator.paths.push_back(std::move(path));
    }

    if (automatic && !generator.paths.empty())
    {
        // The automatic amount weighs the visible area, holes taken off, against a point count in
        // which an outer path of n vertices gives n - 2, the triangles a simple polygon splits
        // into.
        float areaSum = 0.0f, pointSum = 0.0f;
        for (const OutlinePath& path : generator.paths)
        {
            const bool outer = path.sign == kOutlineOuter;
            areaSum += outer ? path.area : -path.area;
            pointSum += outer ? float(path.vertices.size()) - 2.0f : 2.0f;
        }
        // More area per point lowers the amount and so keeps more vertices: an area of 10000 over
        // 10 points gives 1 - 0.407 = 0.593.
        amount = std::clamp(1.0f - 4.0690103e-4f * areaSum / pointSum, 0.0f, 1.0f);
    }
    for (OutlinePath& path : generator.paths)
    {
        SimplifyOutlinePath(path, amount);
        // Rounding waits until the simplifier is done, as its pushes move vertices by fractions of
        // a pixel.
        for (OutlineVertex& v : path.vertices)
        {
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
}

// Joins the bounds BuildPath stored, so simplification and rounding don't affect the result. The
// rectangle is given as corner and size.
bool GetOutlineBounds(const OutlineGenerator& generator, Rectf& bounds)
{
    if (generator.paths.empty())
        return false;
    float minX = generator.paths[0].minX, minY = generator.paths[0].minY;
    float maxX = generator.paths[0].maxX, maxY = generator.paths[0].maxY;
    for (const OutlinePath& path : generator.paths)
    {
        minX = std::min(minX, path.minX);
        minY = std::min(minY, path.minY);
        maxX = std::max(maxX, path.maxX);
        maxY = std::max(maxY, path.maxY);
    }
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
