// Game objects found by path, made with components, their shortcut properties and
// the display's buffers, under the real host and NorvaEngine.dll.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/ComponentShortcuts.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Bindings/ScriptingObjectHelpers.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
TEST(GameObjectModel, FindBacktracksPastAnEarlierName)
{
    EXPECT_EQ(RunScenario("GameObjectFindScenarios", "FindBacktracksPastAnEarlierName"), "");
}

TEST(GameObjectModel, ConstructorAddsComponentsInOrder)
{
    EXPECT_EQ(RunScenario("GameObjectFindScenarios", "ConstructorAddsComponentsInOrder"), "");
}

TEST(GameObjectModel, ShortcutsAnswerNullForKindsNotBuilt)
{
    EXPECT_EQ(RunScenario("GameObjectFindScenarios", "ShortcutsAnswerNullForKindsNotBuilt"), "");
}

// The lookup behind the shortcuts, over the classes this build registers.
TEST(GameObjectModel, KindLookupIsExactOrDerived)
{
    // Only the default components are present, so the Transform is the one component the cases
    // below can expect to find.
    GameObject* gameObject = CreateDefaultGameObject("kinds");
    ASSERT_NE(gameObject, nullptr);
    Component* transform = gameObject->QueryTransform();
    struct Case
    {
        int classID;
        bool exact;
        Component* expected;
    };
    // The Component rows show the difference between the two modes: a Transform derives from
    // Component, so the loose lookup finds it and the exact one gives null. For Transform itself
    // both modes find it, and for kinds the object lacks the answer is null.
    for (const Case& c : {Case{kClassTransform, true, transform}, Case{kClassTransform, false, transform},
                          Case{kClassComponent, false, transform}, Case{kClassComponent, true, nullptr},
                          Case{kClassRigidbody, false, nullptr}, Case{kClassCamera, true, nullptr}})
        EXPECT_EQ(FindComponentOfKind(*gameObject, c.classID, c.exact), c.expected) << c.classID << " " << c.exact;
    DestroyObjectHighLevel(gameObject, false);
}

// Reads a static field of the scenario class into a native pointer. Mono copies the field's raw
// value to the given address, so the field must exist and be pointer-sized.
void* StaticPointer(const char* name)
{
    MonoClass* scenarios = ScenarioClass("GameObjectFindScenarios");
    void* value = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), scenarios), mono_class_get_field_from_name(scenarios, name),
                                &value);
    return value;
}

TEST(GameObjectModel, DisplayBuffersAreTheDevicesBackBuffer)
{
    // The first run has no device set, which gives the null baseline; without it, the later
    // pointers could have been left by something else.
    ASSERT_EQ(RunScenario("GameObjectFindScenarios", "ReadDisplayBuffers"), "");
    EXPECT_EQ(StaticPointer("ColorBuffer"), nullptr);
    EXPECT_EQ(StaticPointer("DepthBuffer"), nullptr);

    // The device and both surfaces live on this stack frame, so the device must be unset before
    // the function returns.
    RecordingGfxDevice device;
    RenderSurfaceBase color;
    RenderSurfaceBase depth;
    device.SetBackBufferColorSurface(&color);
    device.SetBackBufferDepthSurface(&depth);
    SetGfxDevice(&device);
    // An expectation and not an assertion: an assertion would return at once and leave the global
    // device pointing at a dead local.
    EXPECT_EQ(RunScenario("GameObjectFindScenarios", "ReadDisplayBuffers"), "");
    SetGfxDevice(nullptr);
    // The script's static fields keep what it read while the device was set, so they can be
    // compared after it is gone.
    EXPECT_EQ(StaticPointer("ColorBuffer"), &color);
    EXPECT_EQ(StaticPointer("DepthBuffer"), &depth);
}

// Short ASCII names, long names and names beyond ASCII reach the same IDs as their
// UTF-8 text does.
TEST(GameObjectModel, PropertyIDsFromScriptStrings)
{
    // A null script string has no name to look up and gives -1, which the loop below requires real
    // names not to give.
    EXPECT_EQ(PropertyNameIDFromScriptString(nullptr), -1);
    MonoDomain* domain = mono_domain_get();
    const std::string shortName = "_ShortName";
    // This name and the next are 256 and 255 characters long, so a slip of one at that size would
    // show in one of them.
    const std::string longName(256, 'p');
    const std::string edgeName(255, 'q');
    // The last letter takes two bytes in UTF-8, so the text has more bytes than characters.
    const std::string wideName = "_Farbe\xc3\xa4";
    for (const std::string& name : {shortName, longName, edgeName, wideName})
    {
        const int id = PropertyNameIDFromScriptString(mono_string_new(domain, name.c_str()));
        // Checked apart from the equality, which would also hold if both lookups failed with -1.
        EXPECT_NE(id, -1);
        EXPECT_EQ(id, GetFastPropertyNameID(name.c_str())) << name;
    }
    // Different names must get different IDs; a lookup that gave one ID to everything would
    // otherwise pass the loop.
    EXPECT_NE(PropertyNameIDFromScriptString(mono_string_new(domain, "_Other")),
              PropertyNameIDFromScriptString(mono_string_new(domain, shortName.c_str())));
}
}
