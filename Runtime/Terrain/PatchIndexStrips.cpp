// The sixteen patch triangulations: stitching fans on the sides a mask leaves
// out, corner triangles where a side meets one, the regular interior; each
// turned into one strip on its first request.
#include "Runtime/Terrain/PatchIndexStrips.h"

#include "Runtime/Core/Files/RegisterInitAndCleanup.h"
#include "Runtime/Geometry/TriangleStrips.h"

namespace
{
// A patch vertex by column a and row b, each 0 to 16. The triangulation is collected in these
// pairs, three to a triangle, and becomes vertex indices only at the end of BuildPatchTriangles.
struct Corner
{
    int a, b;
};
using Triangle = Corner[3];

// The fans of a stitched side for step k = 0..5 (three triangles each).
void AddSideFans(int side, std::vector<Corner>& out)
{
    // Six steps of two cells cover the border from 2 to 14. The two cells at either end belong to
    // the corner tables, because their shape depends on the adjoining side as well.
    for (int k = 0; k < 6; ++k)
    {
        // c is even, 2 to 12, and the border vertex c + 1 is left out of all three triangles: the
        // coarser neighbour has no vertex there, so using it would open a crack. For k = 0 on the
        // left side the middle triangle spans (0, 2) to (0, 4) with its tip at (1, 3), and the
        // other two fill in beside it. The fans turn the same way round as the interior triangles.
        const int c = 2 + 2 * k;
        switch (side)
        {
        case kPatchSideLeft:
            out.insert(out.end(),
                       {{1, c}, {0, c}, {1, c + 1}, {0, c}, {0, c + 2}, {1, c + 1}, {0, c + 2}, {1, c + 2}, {1, c + 1}});
            break;
        case kPatchSideRight:
            out.insert(out.end(),
                       {{15, c}, {15, c + 1}, {16, c}, {16, c}, {15, c + 1}, {16, c + 2}, {16, c + 2}, {15, c + 1}, {15, c + 2}});
            break;
        case kPatchSideTop:
            out.insert(out.end(),
                       {{c, 16}, {c + 1, 15}, {c, 15}, {c + 1, 15}, {c, 16}, {c + 2, 16}, {c + 2, 16}, {c + 2, 15}, {c + 1, 15}});
            break;
        default:
            out.insert(out.end(),
                       {{c, 0}, {c, 1}, {c + 1, 1}, {c + 1, 1}, {c + 2, 0}, {c, 0}, {c + 2, 0}, {c + 1, 1}, {c + 2, 1}});
            break;
        }
    }
}

// A corner's triangles, by which of its two sides are stitched.
struct CornerTriangles
{
    // The order of the pair matters: firstOnly is used when firstSide alone is stitched,
    // secondOnly when secondSide alone is. A corner with neither side stitched needs no entry,
    // since the regular interior then covers it.
    int firstSide, secondSide;
    Triangle firstOnly[3];
    Triangle secondOnly[3];
    Triangle both[4];
};

// With one side stitched, the three triangles fill a strip one cell deep and two long: left alone
// at the top takes a = 0 to 1, b = 14 to 16. With both, four triangles fill the L-shaped union of
// the two strips, three cells in area. The odd border vertex of a stitched side, such as (0, 15)
// on the left, stays unused.
const CornerTriangles kCorners[4] = {
    {kPatchSideLeft,
     kPatchSideTop,
     {{{1, 15}, {1, 14}, {0, 14}}, {{0, 16}, {1, 15}, {0, 14}}, {{1, 15}, {0, 16}, {1, 16}}},
     {{{0, 16}, {1, 15}, {0, 15}}, {{1, 15}, {2, 16}, {2, 15}}, {{2, 16}, {1, 15}, {0, 16}}},
     {{{0, 14}, {1, 15}, {1, 14}}, {{1, 15}, {2, 16}, {2, 15}}, {{0, 16}, {1, 15}, {0, 14}}, {{2, 16}, {1, 15}, {0, 16}}}},
    {kPatchSideRight,
     kPatchSideTop,
     {{{15, 14}, {15, 15}, {16, 14}}, {{15, 15}, {16, 16}, {16, 14}}, {{16, 16}, {15, 15}, {15, 16}}},
     {{{15, 15}, {16, 16}, {16, 15}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {14, 16}, {16, 16}}},
     {{{15, 15}, {16, 14}, {15, 14}},
      {{14, 16}, {15, 15}, {14, 15}},
      {{15, 15}, {16, 16}, {16, 14}},
      {{15, 15}, {14, 16}, {16, 16}}}},
    {kPatchSideLeft,
     kPatchSideBottom,
     {{{1, 2}, {1, 1}, {0, 2}}, {{1, 1}, {0, 0}, {0, 2}}, {{0, 0}, {1, 1}, {1, 0}}},
     {{{1, 1}, {0, 0}, {0, 1}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {2, 0}, {0, 0}}},
     {{{1, 1}, {0, 2}, {1, 2}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {0, 0}, {0, 2}}, {{1, 1}, {2, 0}, {0, 0}}}},
    {kPatchSideRight,
     kPatchSideBottom,
     {{{15, 1}, {15, 2}, {16, 2}}, {{16, 0}, {15, 1}, {16, 2}}, {{15, 1}, {16, 0}, {15, 0}}},
     {{{16, 0}, {15, 1}, {16, 1}}, {{15, 1}, {14, 0}, {14, 1}}, {{14, 0}, {15, 1}, {16, 0}}},
     {{{16, 2}, {15, 1}, {15, 2}}, {{15, 1}, {14, 0}, {14, 1}}, {{16, 0}, {15, 1}, {16, 2}}, {{14, 0}, {15, 1}, {16, 0}}}},
};

// A set bit means an equal neighbour, a clear bit a stitched side: mask 15 stitches nothing, mask
// 0 all four sides.
bool Stitched(int mask, int side) { return (mask & (1 << side)) == 0; }

// The highest index is 17 * 16 + 16 = 288, so 16 bits are enough.
uint16_t Vertex(const Corner& c) { return uint16_t(17 * c.a + c.b); }

// One cached strip per mask, built on first use and freed with the engine.
struct StripSlot
{
    // GetPatchIndexStrip hands out a pointer into this vector, so it must not change once built is
    // set.
    std::vector<uint16_t> indices;
    bool built = false;
};

StripSlot* s_Slots = nullptr;

void CreateStripSlots() { s_Slots = new StripSlot[16]; }

// Strip pointers handed out earlier end here; the null lets a later request make fresh slots.
void DestroyStripSlots()
{
    delete[] s_Slots;
    s_Slots = nullptr;
}

RegisterInitAndCleanup s_StripRegistration(&CreateStripSlots, &DestroyStripSlots);
}

void BuildPatchTriangles(int mask, std::vector<uint16_t>& triangles)
{
    mask &= 15;
    std::vector<Corner> corners;
    // Above the longest list, mask 15 with 16 * 16 cells of six corners, 1536 in all, so the
    // vector never grows on the way.
    corners.reserve(1734);
    for (int side = 0; side < 4; ++side)
        if (Stitched(mask, side))
            AddSideFans(side, corners);
    for (const CornerTriangles& corner : kCorners)
    {
        const bool first = Stitched(mask, corner.firstSide), second = Stitched(mask, corner.secondSide);
        if (first && second)
            corners.insert(corners.end(), &corner.both[0][0], &corner.both[0][0] + 12);
        else if (first)
            corners.insert(corners.end(), &corner.firstOnly[0][0], &corner.firstOnly[0][0] + 9);
        else if (second)
            corners.insert(corners.end(), &corner.secondOnly[0][0], &corner.secondOnly[0][0] + 9);
    }
    // The interior gives up the outermost row or column of cells on each stitched side, which the
    // fans and corners fill. With only the left side stitched, a runs from 1 to 15 and b from 0 to
    // 15; taking the ranges any wider would draw those cells twice.
    const int a0 = Stitched(mask, kPatchSideLeft) ? 1 : 0, a1 = Stitched(mask, kPatchSideRight) ? 15 : 16;
    const int b0 = Stitched(mask, kPatchSideBottom) ? 1 : 0, b1 = Stitched(mask, kPatchSideTop) ? 15 : 16;
    for (int b = b0; b < b1; ++b)
        for (int a = a0; a < a1; ++a)
        {
            // Both triangles share the diagonal from (a, b) to (a + 1, b + 1), the one height
            // sampling uses for a cell.
            corners.insert(corners.end(), {{a, b}, {a, b + 1}, {a + 1, b + 1}, {a, b}, {a + 1, b + 1}, {a + 1, b}});
        }
    triangles.clear();
    triangles.reserve(corners.size());
    for (const Corner& corner : corners)
        triangles.push_back(Vertex(corner));
}

const uint16_t* GetPatchIndexStrip(int mask, int* count)
{
    // Before the engine starts (tests of the strips alone) the slots come now.
    if (s_Slots == nullptr)
        CreateStripSlots();
    StripSlot& slot = s_Slots[mask & 15];
    if (!slot.built)
    {
        std::vector<uint16_t> triangles;
        BuildPatchTriangles(mask, triangles);
        // Stripify works on 32-bit indices, so the list is widened for it and the strip narrowed
        // again afterwards; vertex numbers up to 288 lose nothing.
        const std::vector<uint32_t> wide(triangles.begin(), triangles.end());
        TriangleIndices32 strip;
        Stripify(wide.data(), int(wide.size()), strip);
        slot.indices.assign(strip.begin(), strip.end());
        slot.built = true;
    }
    *count = int(slot.indices.size());
    return slot.indices.data();
}
