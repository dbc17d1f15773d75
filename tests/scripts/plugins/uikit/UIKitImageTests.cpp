// The UI kit's images in the real engine: sprite fills, atlases, the atlas,
// texture and engine-sprite widgets and the flipbooks, read back from vertex
// lists and compared with values worked out by hand from the rules.
#include <string>
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, ScriptingObjectPtr argument = nullptr) { return RunCase("UIKitImageCases", name, argument); }

template<class T>
T* Made(MemLabelIdentifier label)
{
    T* object = static_cast<T*>(NewObjectForFactory<T>(label, kCreateObjectDefault));
    AllocateAndAssignInstanceID(object);
    object->Reset();
    object->AwakeFromLoad(kDefaultAwakeFromLoad);
    return object;
}

TEST_F(UIKit, NineSliceCellsComeColumnByColumn)
{
    // Border 5 on a 100 x 100 region: grid lines at 0, 5, 95, 100 both ways;
    // without the centre 8 cells remain.
    EXPECT_EQ(Case("NineSlice"),
              "36 0,0-5,5 0,5-5,95 0,95-5,100 5,0-95,5 5,5-95,95 5,95-95,100 95,0-100,5 95,5-100,95 95,95-100,100 | 32");
}

TEST_F(UIKit, MirroringSwapsTheBorderWidths)
{
    // Border left 5, right 10 on a 30-pixel image: the first column is 5 wide
    // from u 0 to 5/30; mirrored it is 10 wide, from u 1 back to 20/30.
    EXPECT_EQ(Case("MirroredBorder"), "0,0-5,0 0,0-0.1667,0 | 0,0-10,0 1,0-0.6667,0");
}

TEST_F(UIKit, TilesRepeatAndTheLastIsCut)
{
    // 30-pixel tiles over 100: three whole, one of 10 with a third of the range.
    EXPECT_EQ(Case("Tiled"), "4 0,0-30,30 30,0-60,30 60,0-90,30 90,0-100,30 1 1 1 0.3333");
}

TEST_F(UIKit, LinearColourSpaceRaisesTheColour)
{
    EXPECT_EQ(Case("DrawingColour"), "127 127 127 255");
    // 0.5 to the power 2.2 is 0.2176, 55.5 as a byte, truncated.
    SetActiveColorSpaceOverride(1);
    const std::string linear = Case("DrawingColour");
    SetActiveColorSpaceOverride(-2);
    EXPECT_EQ(linear, "55 55 55 255");
}

TEST_F(UIKit, PartialFillsAlongAnAxisAndBySweep)
{
    EXPECT_EQ(Case("AlongX"), "0,0-25,100 0,0-0.25,1 | 75,0-100,100 0.75,0-1,1");
    // Half a turn from the top, counter-clockwise: the two left quadrants whole.
    EXPECT_EQ(Case("Sweep"), "8 0,0-50,50 0,50-50,100 | 0 | 1");
}

TEST_F(UIKit, AtlasSettingsAndReplacementChains)
{
    EXPECT_EQ(Case("PixelSize"), "4 0.25");
    // B pointing back at A makes A let go; an atlas is never its own replacement.
    EXPECT_EQ(Case("ReplacementLoop"), "A:none B:A C:none True");
    // (0.5, 0.25, 0.25, 0.25) of 256 x 256, measured from the top left.
    EXPECT_EQ(Case("Legacy"), "128 64 64 64 legacy 0");
}

TEST_F(UIKit, AtlasNameSearchAndSpriteNaming)
{
    // One name equal but for case gives it alone; several words must all be contained.
    EXPECT_EQ(Case("SpriteNames"), "Button | btnRed,RedBtnLarge | 4");
    // An empty name takes the atlas's first sprite; the same name again changes
    // nothing; an unknown one draws nothing.
    EXPECT_EQ(Case("SpriteNaming"), "first True True True 4");
}

TEST_F(UIKit, SpriteSizesTrimsAndMinimums)
{
    // 31 x 20 becomes 32 x 20; one image pixel (32/31 units) comes off the right.
    EXPECT_EQ(Case("PixelPerfectSprite"), "32 x 20 (-16, -10, 14.9677, 10) 1.0323");
    // Borders 6 + 6 and paddings 2 + 2: at least 16 wide; the empty name takes the first sprite.
    EXPECT_EQ(Case("SlicedMinimum"), "16 frame");
}

TEST_F(UIKit, EngineSpriteMarginsAndTextureRectangles)
{
    // The packed image of 60 x 62 at (1, 2) in 64 x 64: margins left 1,
    // bottom 2, right 3, top 0 trimmed from the centred 64 x 64 widget.
    Texture2D* texture = Made<Texture2D>(kMemTexture);
    Sprite* sprite = Made<Sprite>(kMemSprites);
    sprite->Initialize(texture, Rectf(0.0f, 0.0f, 64.0f, 64.0f), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect,
                       Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SpriteRenderData& packed = sprite->GetRenderData();
    packed.textureRect = Rectf(1.0f, 2.0f, 60.0f, 62.0f);
    packed.textureRectOffset = Vector2f(1.0f, 2.0f);
    packed.settingsRaw |= kSpritePacked | kSpritePackingModeRectangle;
    EXPECT_EQ(Case("PackedSprite", ObjectToScriptingObject(sprite)), "margins (1, 2, 3, 0) region (-31, -30, 29, 32)");
    DestroyObject(sprite);
    DestroyObject(texture);
    // The right half of a 64-pixel texture with a border of 8 on both sides.
    EXPECT_EQ(Case("TextureRect"), "40/64..56/64 outer 0.5..1");
}

TEST_F(UIKit, EngineSpritePlayerRunsBackwardsAndOnce)
{
    // Speed -10, a frame every 0.1 s at 0.125 s a step: 0 at start, then 3, 2, 1, 0, 3.
    Case("BuildLoopingPlayer");
    std::string frames;
    for (int i = 0; i < 6; ++i)
    {
        StepFrame();
        frames += Case("PlayerFrame") + " ";
    }
    EXPECT_EQ(frames, "0 3 2 1 0 3 ");
    RunCase("UIKitCases", "Clear");
    // Once, forwards: after the last frame the player stops with it shown;
    // playing again starts over.
    Case("BuildOneShotPlayer");
    frames.clear();
    for (int i = 0; i < 6; ++i)
    {
        StepFrame();
        frames += Case("PlayerFrame") + ",";
    }
    EXPECT_EQ(frames, "0,1,2,3,3 stopped,3 stopped,");
    EXPECT_EQ(Case("RestartPlayer"), "0");
}

TEST_F(UIKit, FlipbookPlaysFramesInNameOrder)
{
    Case("BuildFlipbook");
    std::string frames;
    for (int i = 0; i < 5; ++i)
    {
        StepFrame();
        frames += Case("FlipbookFrame") + " ";
    }
    // walk10, walk01, run01, walk02 in the atlas: walk01, walk02, walk10, one per update.
    EXPECT_EQ(frames, "walk02/3 walk10/3 walk01/3 walk02/3 walk10/3 ");
}
}
