// The managed object model under the real host with the real NorvaEngine.dll:
// handles, component lookup, activity, tags, layers and transforms.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
struct Scenario
{
    const char* className;
    const char* method;
};

class ManagedScenario : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(ManagedScenario, Passes)
{
    EXPECT_EQ(RunScenario(GetParam().className, GetParam().method), "");
}

INSTANTIATE_TEST_SUITE_P(ObjectModel, ManagedScenario,
    ::testing::Values(
        Scenario{"HandleScenarios", "DestroyedObjectEqualsNull"},
        Scenario{"HandleScenarios", "LiveHandlesCompareByObject"},
        Scenario{"HandleScenarios", "UnboundHandleIsNull"},
        Scenario{"HandleScenarios", "CallsOnDestroyedObjectsRaiseEmptyNullReference"},
        Scenario{"HandleScenarios", "NameAndHideFlags"},
        Scenario{"ComponentScenarios", "ChildrenSearchIsDepthFirstPreOrder"},
        Scenario{"ComponentScenarios", "SingleLookupsByTypeAndName"},
        Scenario{"ComponentScenarios", "ListFormsReuseTheirStorage"},
        Scenario{"ComponentScenarios", "ActivityLayersAndTags"},
        Scenario{"TransformScenarios", "ChildAccessAndOutOfBounds"},
        Scenario{"TransformScenarios", "FindBacktracksPastAnEarlierMatch"},
        Scenario{"TransformScenarios", "PoseMembers"}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.method); });

TEST(ObjectModel, LayerOutOfRangeIsLoggedAndKept)
{
    ObjectModelLog().Clear();
    ASSERT_EQ(RunScenario("ComponentScenarios", "ActivityLayersAndTags"), "");
    int errors = 0;
    for (const CapturedLogEntry& entry : ObjectModelLog().Entries())
        if (entry.message == "A game object can only be in one layer. The layer needs to be in the range [0...31]")
            ++errors;
    EXPECT_EQ(errors, 2);
}

TEST(ObjectModel, ScriptTransformAgreesWithTheNativeOne)
{
    ASSERT_EQ(RunScenario("TransformScenarios", "PlaceShared"), "");
    MonoClassField* field = mono_class_get_field_from_name(ScenarioClass("TransformScenarios"), "Shared");
    MonoObject* shared = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), ScenarioClass("TransformScenarios")), field, &shared);
    GameObject* gameObject = ScriptingObjectToObject<GameObject>(shared);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_EQ(ObjectToScriptingObject(gameObject), shared);
    EXPECT_STREQ(gameObject->GetName(), "shared");
    Transform& transform = *static_cast<Transform*>(gameObject->QueryTransform());
    EXPECT_EQ(transform.GetPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(transform.GetLocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(shared), gameObject->GetInstanceID());
    EXPECT_EQ(GetScriptingWrapperNativePointer(shared), gameObject);
}
}
