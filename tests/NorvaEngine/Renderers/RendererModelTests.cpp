// Line, trail and sprite renderers through the real NorvaEngine.dll inside
// the engine: the scenarios' calls reach the native renderers.
#include <gtest/gtest.h>

#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new ObjectModelHostEnvironment(NORVA_RENDERERS_MANAGED_DIR, "LineTrailSpriteScenarios"));
}

// The scenario is handed the game object's wrapper, and its edits are then read back through the
// native component, so each value has to have crossed from managed code into the engine. An empty
// result string means that the scenario passed; otherwise EXPECT_EQ prints the text it returned.
TEST(ManagedRenderers, LineEditsReachTheNativeLine)
{
    GameObject* go = NewHostGameObject("Line", nullptr);
    LineRenderer& line = *static_cast<LineRenderer*>(AddComponentByName(*go, "LineRenderer", nullptr));
    // Has to exist before the scenario runs, because the out of bounds message is logged during
    // that call.
    LogCapture log;
    EXPECT_EQ(RunScenario("LineTrailSpriteScenarios", "EditALine", ObjectToScriptingObject(go)), "");
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!"));
    // Asserted, not expected: the reads of elements 0 to 2 below would run past the end of a
    // shorter line.
    ASSERT_EQ(line.GetVertexCount(), 3);
    EXPECT_EQ(line.GetPositions()[0], Vector3f(1, 2, 3));
    // The second of a new line's two points is kept.
    EXPECT_EQ(line.GetPositions()[1], Vector3f(0, 0, 1));
    EXPECT_EQ(line.GetPositions()[2], Vector3f(-4, 5, 0.5f));
    EXPECT_EQ(line.GetParameters().startWidth, 0.25f);
    EXPECT_EQ(line.GetParameters().endWidth, 2.0f);
    EXPECT_EQ(line.GetParameters().startColor, ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(line.GetParameters().endColor, ColorRGBA32(255, 0, 51, 128));
    EXPECT_FALSE(line.GetUseWorldSpace());
    DestroyObject(go);
}

TEST(ManagedRenderers, TrailSettings) { EXPECT_EQ(RunScenario("LineTrailSpriteScenarios", "TrailSettingsStoreWhatIsSet"), ""); }

TEST(ManagedRenderers, SpriteRendererSpriteAndTint)
{
    // The sprite is made by hand, so it gets its instance ID and its Reset defaults here, before
    // ObjectToScriptingObject wraps it for the script.
    Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndAssignInstanceID(sprite);
    sprite->Reset();
    EXPECT_EQ(RunScenario("LineTrailSpriteScenarios", "SpriteAndTintRoundTrip", ObjectToScriptingObject(sprite)), "");
    DestroyObject(sprite);
}

TEST(ManagedRenderers, DestroyedLinesAndTrailsRaise)
{
    EXPECT_EQ(RunScenario("LineTrailSpriteScenarios", "DestroyedLinesAndTrailsRaise"), "");
}
