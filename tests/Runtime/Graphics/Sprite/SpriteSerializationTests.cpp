// The sprite's serialized form: its type tree node by node, the binary layout
// read back independently, and a written sprite read into a fresh one.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Graphics/Sprite/SpriteTestSupport.h"
#include "tests/Support/LittleEndianReader.h"

namespace
{
// The alias gives these tests a suite name of their own while the fixture stays the same, so
// sprites made through NewSprite are still destroyed in the base TearDown.
typedef SpriteTestBase SpriteSerializationTest;

// One line per node: depth, name, type, version, and the flow-mapping (0x200000)
// and align-after (0x4000) meta flags.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& lines)
{
    // Nesting is carried by the indentation alone, two spaces a level, so a field that moves to
    // another parent changes its line even if its name and type stay.
    std::string line = std::string(size_t(depth) * 2, ' ') + node.m_Name + " " + node.m_Type;
    // Version 1 is left unprinted: Rectf shows "v2", while a plain float shows nothing.
    if (node.m_Version != 1)
        line += " v" + std::to_string(node.m_Version);
    if (node.m_MetaFlag & 0x200000u)
        line += " flow";
    if (node.m_MetaFlag & kAlignBytesMetaFlag)
        line += " align";
    lines.push_back(line);
    // A parent's line comes before those of its children, in stored order, so swapping two fields
    // fails the comparison as surely as dropping one.
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, lines);
}

TEST_F(SpriteSerializationTest, TypeTree)
{
    Sprite* sprite = NewSprite();
    TypeTree tree;
    BuildTypeTreeForObject(*sprite, tree, 0);
    std::vector<std::string> lines;
    Flatten(tree, 0, lines);
    // This order is also the order in which BinaryFormAndRoundTrip reads the bytes, so a field
    // added or moved here has to be added or moved there too. SpriteVertex lists only pos: UVs are
    // not stored and have to be derived again from uvTransform after loading.
    const std::vector<std::string> expected = {
        "Base Sprite",
        "  m_Name string",
        "    Array Array align",
        "      size int",
        "      data char",
        "  m_Rect Rectf v2",
        "    x float",
        "    y float",
        "    width float",
        "    height float",
        "  m_Offset Vector2f flow",
        "    x float",
        "    y float",
        "  m_Border Vector4f flow",
        "    x float",
        "    y float",
        "    z float",
        "    w float",
        "  m_PixelsToUnits float",
        "  m_Extrude unsigned int",
        "  m_RD SpriteRenderData align",
        "    texture PPtr<Texture2D>",
        "      m_FileID int",
        "      m_PathID int",
        "    vertices vector",
        "      Array Array",
        "        size int",
        "        data SpriteVertex v2",
        "          pos Vector3f flow",
        "            x float",
        "            y float",
        "            z float",
        "    indices vector align",
        "      Array Array",
        "        size int",
        "        data UInt16",
        "    textureRect Rectf v2",
        "      x float",
        "      y float",
        "      width float",
        "      height float",
        "    textureRectOffset Vector2f flow",
        "      x float",
        "      y float",
        "    settingsRaw unsigned int",
        "    uvTransform Vector4f flow",
        "      x float",
        "      y float",
        "      z float",
        "      w float",
    };
    EXPECT_EQ(lines, expected);
}

typedef LittleEndianReader Reader;

TEST_F(SpriteSerializationTest, BinaryFormAndRoundTrip)
{
    Texture2D* texture = MakeTexture<Texture2D>();
    made.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(128, 64, kTexFormatRGBA32, 0, 1));
    Sprite* sprite = NewSprite();
    sprite->SetName("Hero");
    sprite->Initialize(texture, Rectf(10, 20, 64, 32), Vector2f(0.25f, 0.5f), 32, 3, kSpriteMeshTypeFullRect,
                       Vector4f(1, 2, 3, 4));
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*sprite, bytes, 0);

    Reader r{bytes};
    const int32_t nameLength = r.Read<int32_t>();
    EXPECT_EQ(nameLength, 4);
    // The characters are skipped, not compared. Length and text take 4 + 4 = 8 bytes, so this name
    // needs no padding; a five-letter one would need three bytes.
    r.at += size_t(nameLength);
    r.Align();
    // A braced list evaluates its elements from left to right, so the four reads happen in stream
    // order. Function arguments would give no such guarantee.
    const float rect[4] = {r.Read<float>(), r.Read<float>(), r.Read<float>(), r.Read<float>()};
    EXPECT_EQ(rect[0], 10.0f);
    EXPECT_EQ(rect[3], 32.0f);
    EXPECT_EQ(r.Read<float>(), -16.0f); // offset x: 64 * (0.25 - 0.5)
    EXPECT_EQ(r.Read<float>(), 0.0f);
    for (float border : {1.0f, 2.0f, 3.0f, 4.0f})
        EXPECT_EQ(r.Read<float>(), border);
    EXPECT_EQ(r.Read<float>(), 32.0f);
    EXPECT_EQ(r.Read<uint32_t>(), 3u);
    EXPECT_EQ(r.Read<int32_t>(), texture->GetInstanceID()); // in memory: the instance ID, then 0
    EXPECT_EQ(r.Read<int32_t>(), 0);
    // A fatal check, because the loop below indexes the live vertices with this count in mind and
    // a wrong count would shift every later read.
    ASSERT_EQ(r.Read<int32_t>(), 4);
    for (int v = 0; v < 4; ++v)
    {
        // The expected positions come from the live sprite, so this part checks the layout and not
        // the geometry, which RectangleQuad in the sprite tests covers.
        const Vector3f& pos = sprite->GetRenderData().vertices[v].pos;
        EXPECT_EQ(r.Read<float>(), pos.x);
        EXPECT_EQ(r.Read<float>(), pos.y);
        EXPECT_EQ(r.Read<float>(), pos.z);
    }
    ASSERT_EQ(r.Read<int32_t>(), 6);
    for (uint16_t index : {0, 1, 2, 2, 1, 3})
        EXPECT_EQ(r.Read<uint16_t>(), index);
    // Six 2-byte indices fill 12 bytes and need no padding, but the node carries the align flag,
    // so an odd number of indices would be followed by two more bytes.
    r.Align();
    EXPECT_EQ(r.Read<float>(), 10.0f); // textureRect
    // Steps over the rectangle's y, width and height, three floats of 4 bytes each.
    r.at += 12;
    EXPECT_EQ(r.Read<float>(), 0.0f); // textureRectOffset
    EXPECT_EQ(r.Read<float>(), 0.0f);
    EXPECT_EQ(r.Read<uint32_t>(), uint32_t(kSpriteUVsFromTransform));
    EXPECT_EQ(r.Read<float>(), 32.0f); // uvTransform: (32, 10 + 32 - 16, 32, 0 + 16 + 20)
    EXPECT_EQ(r.Read<float>(), 26.0f);
    EXPECT_EQ(r.Read<float>(), 32.0f);
    EXPECT_EQ(r.Read<float>(), 36.0f);
    // Ending exactly on the last byte shows that no field follows the UV transform.
    EXPECT_EQ(r.at, bytes.size());

    // Read into a fresh sprite, then awoken: positions, settings and UVs as the original's.
    Sprite* copy = NewSprite();
    // Nine leftover vertices show that reading replaces the array: four must remain, not nine or
    // thirteen.
    copy->GetRenderData().vertices.resize(9);
    DeserializeObjectFromBytes(*copy, bytes, 0);
    ASSERT_EQ(copy->GetRenderData().vertices.size(), 4u);
    EXPECT_EQ(copy->GetRect(), sprite->GetRect());
    EXPECT_EQ(copy->GetExtrude(), 3u);
    // Both sprites have to be awoken before their UVs are compared, since the bytes hold none. The
    // copy finds the texture through the stored instance ID, so the texture must still be alive
    // here.
    copy->AwakeFromLoad(kDidLoadFromDisk);
    sprite->AwakeFromLoad(kDidLoadFromDisk);
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(copy->GetRenderData().vertices[v].pos, sprite->GetRenderData().vertices[v].pos);
        EXPECT_EQ(copy->GetRenderData().vertices[v].uv, sprite->GetRenderData().vertices[v].uv);
    }
    // Vertex 0 lies at (-0.5, 0.5): 32 * -0.5 + 26 = 10 and 32 * 0.5 + 36 = 52, the rectangle's
    // top-left corner in pixels, then divided by the texture's 128 by 64.
    EXPECT_EQ(copy->GetRenderData().vertices[0].uv, Vector2f(10.0f / 128, 52.0f / 64));
}
}
