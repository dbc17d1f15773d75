// Cursor state: default and current cursor, the cache by device texture and its hot-spot tolerance.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/CursorState.h"

namespace
{
// Drives the cursor functions in short sequences and reads back the current, default and cached
// records. That state belongs to no object, so the fixture destroys it after each test; otherwise
// StartsEmpty would depend on which tests ran before it.
class CursorStateTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroyCursorState(); }
};

void ExpectCursor(const CursorRecord& record, int32_t texture, float x, float y)
{
    EXPECT_EQ(record.textureInstanceID, texture);
    EXPECT_EQ(record.hotspotX, x);
    EXPECT_EQ(record.hotspotY, y);
}

const CursorTexture kNone;
const CursorTexture kArrow{42, 7};
const CursorTexture kHand{44, 9};
}

TEST_F(CursorStateTest, StartsEmpty)
{
    ExpectCursor(GetCurrentCursor(), 0, 0, 0);
    EXPECT_FALSE(HasDefaultCursor());
    EXPECT_EQ(GetCursorCacheSize(), 0);
    SetDefaultCursor(kNone, 3, 4);
    EXPECT_FALSE(HasDefaultCursor());
}

TEST_F(CursorStateTest, NullRestoresTheDefault)
{
    SetDefaultCursor(kArrow, 1, 2);
    EXPECT_TRUE(HasDefaultCursor());
    ExpectCursor(GetCurrentCursor(), 42, 1, 2);
    SetCursor(kHand, 5, 6, 0);
    ExpectCursor(GetCurrentCursor(), 44, 5, 6);
    // An empty texture brings back the default's whole record, hot spot included: the 9, 9 passed
    // here is ignored and 1, 2 returns.
    SetCursor(kNone, 9, 9, 1);
    ExpectCursor(GetCurrentCursor(), 42, 1, 2);
    ExpectCursor(GetDefaultCursor(), 42, 1, 2);
}

TEST_F(CursorStateTest, CacheKeepsEntriesWithinTolerance)
{
    struct Step
    {
        float x;
        float cachedX;
    };
    // 1.0000005 is within 0.000001 of 1 (first entry kept); 1.5 replaces it.
    const Step steps[] = {{1.0f, 1.0f}, {1.0000005f, 1.0f}, {1.5f, 1.5f}, {1.5f, 1.5f}};
    for (const Step& step : steps)
    {
        SetCursor(kHand, step.x, 0.0f, 0);
        CursorRecord cached;
        ASSERT_TRUE(GetCachedCursor(kHand.deviceTextureID, cached));
        EXPECT_EQ(cached.hotspotX, step.cachedX);
        // The current cursor takes the cached hot spot, not the requested one: step two asks for
        // 1.0000005 and gets 1.
        ExpectCursor(GetCurrentCursor(), 44, step.cachedX, 0.0f);
        EXPECT_EQ(GetCursorCacheSize(), 1);
    }
    // Device texture 7 differs from 9, so this adds an entry.
    SetCursor(kArrow, 0, 0, 0);
    EXPECT_EQ(GetCursorCacheSize(), 2);
}
