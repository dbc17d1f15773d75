// Material property blocks: set and add, shape conflicts, colour spaces, clearing
// and blocks over memory they do not own.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
// Block values are kept as raw 32-bit words; copying the bytes reads one as a float without
// breaking the aliasing rules.
float FloatAt(const uint32_t* words)
{
    float value;
    std::memcpy(&value, words, sizeof(value));
    return value;
}

class PropertyBlockTest : public ::testing::Test
{
protected:
    // The override is global and outlives the block, so a test that left it set would change the
    // colours stored by the next one.
    void TearDown() override { SetActiveColorSpaceOverride(-2); }
};
}

TEST_F(PropertyBlockTest, AShapeConflictKeepsTheStoredValue)
{
    MaterialPropertyBlock block;
    const int id = PropertyID("_BlockValue");
    block.SetFloat(id, 0.5f, 1, 0);
    LogCapture log;
    block.SetVector(id, Vector4f(1, 2, 3, 4));
    EXPECT_TRUE(log.Contains("The material property is different from already stored property."));
    EXPECT_EQ(FloatAt(block.Find(id, 1, 1)), 0.5f);
    // Find matches the shape as well as the name: the entry is 1 by 1, so asking for four columns
    // gives null.
    EXPECT_EQ(block.Find(id, 1, 4), nullptr);
    block.SetFloat(id, 0.75f, 1, 0);
    EXPECT_EQ(FloatAt(block.Find(id, 1, 1)), 0.75f);
    EXPECT_EQ(block.GetPropertyCount(), 1u);

    // Adds do not look: the first of two entries answers.
    const float first = 1.0f, second = 2.0f;
    block.AddProperty(PropertyID("_Twice"), &first, 1, 1, 1);
    block.AddProperty(PropertyID("_Twice"), &second, 1, 1, 1);
    EXPECT_EQ(FloatAt(block.Find(PropertyID("_Twice"), 1, 1)), 1.0f);

    // A float of several columns sets one component and zeroes the rest.
    block.SetFloat(PropertyID("_Wide"), 5.0f, 4, 2);
    const uint32_t* wide = block.Find(PropertyID("_Wide"), 1, 4);
    EXPECT_EQ(FloatAt(wide), 0.0f);
    EXPECT_EQ(FloatAt(wide + 2), 5.0f);
}

TEST_F(PropertyBlockTest, ColoursAreKeptInTheActiveSpace)
{
    SetActiveColorSpaceOverride(1);
    MaterialPropertyBlock block;
    const int id = PropertyID("_BlockColor");
    block.SetColor(id, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const uint32_t* stored = block.Find(id, 1, 4);
    // 0.5 becomes ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.2140. Alpha is not converted and stays
    // exactly 0.5.
    EXPECT_NEAR(FloatAt(stored), 0.2140f, 1e-4f); // the vector getter sees the linear value
    EXPECT_EQ(FloatAt(stored + 3), 0.5f);
    ColorRGBAf back;
    // GetColor undoes the conversion, so callers get back the 0.5 they set.
    ASSERT_TRUE(block.GetColor(id, back));
    EXPECT_NEAR(back.r, 0.5f, 1e-4f);
    EXPECT_FALSE(block.GetColor(PropertyID("_NoColor"), back));
    // Setting a single component converts it whichever index it has. Index 3 becomes 0.2140 here,
    // while SetColor above left alpha alone.
    block.SetColorComponent(PropertyID("_Channel"), 0.5f, 4, 3);
    EXPECT_NEAR(FloatAt(block.Find(PropertyID("_Channel"), 1, 4) + 3), 0.2140f, 1e-4f);
    SetActiveColorSpaceOverride(0);
    block.AddColor(PropertyID("_Gamma"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(FloatAt(block.Find(PropertyID("_Gamma"), 1, 4)), 0.5f);
}

TEST_F(PropertyBlockTest, TexturesMatricesClearingAndBorrowedMemory)
{
    MaterialPropertyBlock block;
    block.SetTexture(PropertyID("_BlockTex"), kTexDim2D, 42);
    block.AddTexture(PropertyID("_Added"), kTexDimCube, 43);
    EXPECT_EQ(block.GetTexture(PropertyID("_BlockTex")), 42u);
    EXPECT_EQ(block.GetTexture(PropertyID("_Added")), 43u);
    // Entries stay in the order they were put in, so index 1 is the cube texture.
    EXPECT_EQ(block.GetProperties()[1].textureDimension, kTexDimCube);
    Matrix4x4f m;
    m.m_Data[1] = 9.0f;
    block.SetMatrix(PropertyID("_BlockMatrix"), m);
    EXPECT_EQ(FloatAt(block.Find(PropertyID("_BlockMatrix"), 4, 4) + 1), 9.0f);

    // Taken before Clear, to compare with the address after the next write. Clear drops the
    // entries but keeps the allocation, so a pointer from Find taken earlier would then read other
    // values.
    const uint32_t* memory = block.GetValues();
    block.Clear();
    EXPECT_EQ(block.Find(PropertyID("_BlockTex"), 1, 1), nullptr);
    EXPECT_EQ(block.GetTexture(PropertyID("_BlockTex")), 0u);
    block.SetFloat(PropertyID("_Again"), 1.0f, 1, 0);
    EXPECT_EQ(block.GetValues(), memory); // the memory is reused

    // A block over borrowed arrays copies them before it writes.
    const MaterialPropertyBlock::Property entries[1] = {{PropertyID("_Borrowed"), 1, 1, 0, 1, 0}};
    const float value = 3.0f;
    uint32_t words[1];
    std::memcpy(words, &value, sizeof(value));
    MaterialPropertyBlock borrowed;
    borrowed.InitFromArrays(entries, 1, words, 1);
    EXPECT_EQ(FloatAt(borrowed.Find(PropertyID("_Borrowed"), 1, 1)), 3.0f);
    borrowed.SetFloat(PropertyID("_Borrowed"), 4.0f, 1, 0);
    // The first write changes an existing entry and the second appends one. Both have to land in
    // the block's own copy: the borrowed arrays have room for one entry and one word, and the
    // caller's 3.0 must stay as it was.
    borrowed.SetFloat(PropertyID("_More"), 5.0f, 1, 0);
    EXPECT_EQ(FloatAt(words), 3.0f);
    EXPECT_EQ(FloatAt(borrowed.Find(PropertyID("_Borrowed"), 1, 1)), 4.0f);
    EXPECT_EQ(entries[0].nameID, PropertyID("_Borrowed"));
}
