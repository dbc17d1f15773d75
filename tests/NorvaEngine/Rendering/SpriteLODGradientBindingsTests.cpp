// The managed Sprite, SpriteRenderer, Sprites.DataUtility, LODGroup and Gradient
// calls: the scenarios' tables, sprites the host marks as packed, and the levels
// a script gave a LOD group.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/NorvaEngine/Rendering/RenderBindingsHost.h"

namespace
{
// Runs managed scenarios for sprites, LOD groups and gradients, then looks at the native objects
// behind them. Shared is the bridge: a scenario leaves an object in a static field of the scenario
// class, and the test fetches its native side to change it or check it. The scenario that fills
// the field therefore has to run before Shared is called.
class SpriteLODGradientBindings : public RenderBindingsTest
{
protected:
    void TearDown() override
    {
        RenderBindingsLog().ReinstallScriptCallback();
        RenderBindingsTest::TearDown();
    }

    template<class T>
    T* Shared(const char* field)
    {
        // Mono writes the object pointer itself into value, so the named field must be a static
        // one of a reference type. A field that holds null leaves value null.
        MonoClass* klass = ScenarioClass("SpriteLODGradientScenarios");
        MonoObject* value = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), mono_class_get_field_from_name(klass, field),
                                    &value);
        return ScriptingObjectToObject<T>(value);
    }
};

TEST_F(SpriteLODGradientBindings, ScenarioTables)
{
    // EXPECT rather than ASSERT, with the name streamed, so one failing scenario is identified and
    // the rest still run.
    for (const char* scenario : {"SpriteCreation", "SpriteRenderers", "LODGroupSettings", "GradientEvaluation", "GradientKeys",
                                 "GradientRefusals", "CleanedGradientRaises"})
        EXPECT_EQ(Run("SpriteLODGradientScenarios", scenario), "") << scenario;
}

TEST_F(SpriteLODGradientBindings, PackedSprites)
{
    ASSERT_EQ(Run("SpriteLODGradientScenarios", "SpriteGeometry"), "");
    Sprite* sprite = Shared<Sprite>("Shared");
    ASSERT_NE(sprite, nullptr);
    // Plain assignment replaces the whole settings word: with kSpritePacked alone, the rectangle
    // mode bit and the rotation bits are clear.
    sprite->GetRenderData().settingsRaw = kSpritePacked;
    EXPECT_EQ(Run("SpriteLODGradientScenarios", "TightlyPackedSprite"), "");
    // Same sprite, now in rectangle mode with the value 3 placed in the rotation bits.
    sprite->GetRenderData().settingsRaw = kSpritePacked | kSpritePackingModeRectangle | (3u << kSpritePackingRotationShift);
    EXPECT_EQ(Run("SpriteLODGradientScenarios", "RectanglePackedSprite"), "");
}

// Heights clamped to 0..1, renderers kept by reference (null for a null element).
TEST_F(SpriteLODGradientBindings, LevelsAScriptSet)
{
    ASSERT_EQ(Run("SpriteLODGradientScenarios", "LODLevels"), "");
    LODGroup* group = Shared<LODGroup>("Group");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetLODCount(), 2);
    const LOD& first = group->GetLODs()[0];
    EXPECT_EQ(first.screenRelativeHeight, 1.0f);
    EXPECT_EQ(group->GetLODs()[1].screenRelativeHeight, 0.5f);
    ASSERT_EQ(first.renderers.size(), 2u);
    Renderer* renderer = ResolveLODRenderer(first.renderers[0].renderer);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetClassID(), kClassSpriteRenderer);
    // The null element keeps its slot with instance ID 0, which is why the level above has two
    // renderers and not one.
    EXPECT_EQ(first.renderers[1].renderer.GetInstanceID(), 0);
    EXPECT_TRUE(group->GetLODs()[1].renderers.empty());
}
}
