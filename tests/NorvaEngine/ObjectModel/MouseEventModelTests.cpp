// The mouse-event dispatcher from the script loop's slot: two cameras looking
// along +z over a 200 x 100 window, boxes in front of them, and the pointer and
// button scripted through the input manager one frame at a time.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

namespace
{
// The centre of the 200 x 100 window. The first camera's ray through it runs straight along +z and
// meets box A at z = 5.
const Vector2f kOnA(100.0f, 50.0f);
// Near the window's left edge, far from the centre, where the tests expect no object under the
// pointer.
const Vector2f kOff(5.0f, 50.0f);

// Fixture that plays mouse frames against a small scene. Frame feeds the pointer and button to the
// input manager, runs the dispatcher and returns the calls that the recorder scripts noted, as one
// text in call order. The expected strings therefore check both which messages were sent and their
// order.
class MouseEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelLog().Clear();
        m_Input = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        // The manager must be in its context slot before GetInputManager is used on the next line.
        SetManagerInContext(kInputManager, m_Input);
        GetInputManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
        m_First = &MakeCamera("First", 0.0f, Vector3f(0.0f, 0.0f, 0.0f));
        // Depth 1 places this camera after the first one. It stands at z = 100 and looks along +z,
        // so both boxes are behind it and it never hits anything.
        m_Second = &MakeCamera("Second", 1.0f, Vector3f(0.0f, 0.0f, 100.0f));
        m_Second->SetClearFlags(3);
        m_A = &Make("A", {"BoxCollider"}, Vector3f(0.0f, 0.0f, 5.0f));
        // In front of A on layer 2, which the dispatcher never hits.
        GameObject& ignored = Make("Ignored", {"BoxCollider"}, Vector3f(0.0f, 0.0f, 3.0f));
        ignored.SetLayer(2);
        ASSERT_EQ(RunScenario("MouseEventScenarios", "AddRecorder", ObjectToScriptingObject(m_A)), "");
        // The ignored box records too, so a wrong hit on it would show up in the returned text.
        ASSERT_EQ(RunScenario("MouseEventScenarios", "AddRecorder", ObjectToScriptingObject(&ignored)), "");
        // Empties whatever was recorded while the scene was built, so the first frame starts from
        // nothing.
        Take();
    }
    void TearDown() override
    {
        for (InstanceID id : m_Made)
            if (Object* alive = FindObjectByInstanceID(id))
                DestroyObjectHighLevel(alive, true);
        // The slot is cleared before the manager is destroyed, so that the context does not keep a
        // dead pointer.
        SetManagerInContext(kInputManager, nullptr);
        DestroyObject(m_Input);
    }

    GameObject& Make(const char* name, const std::vector<const char*>& components, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject(name, {"Transform"});
        // The position is set before the components are added, so a collider or camera starts out
        // in its final place.
        static_cast<Transform*>(gameObject->QueryTransform())->SetPosition(position);
        AddComponentsByNames(*gameObject, components);
        m_Made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    Camera& MakeCamera(const char* name, float depth, const Vector3f& position)
    {
        GameObject& gameObject = Make(name, {"Camera"}, position);
        Camera& camera = *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
        camera.SetDepth(depth);
        return camera;
    }

    // One frame: the pointer where given, the button's new state (pressed or
    // released this frame, or unchanged), then the dispatcher through its slot.
    std::string Frame(const Vector2f& pointer, int button = -1, int mouseUsed = 0)
    {
        InputManager& input = GetInputManager();
        input.SetMousePosition(pointer);
        // With -1 the button keeps its state; 1 presses it and 0 releases it. Only the first mouse
        // button is used.
        if (button >= 0)
            input.SetKeyState(kMouseButtonKeyBase, button);
        // Goes through the hook table, so the test covers the registration of the dispatcher as
        // well as its work.
        ScriptLoopHooksSlot().Table().sendMouseEvents(mouseUsed, 1);
        // Ends the frame only after the dispatcher has run: a press or release counts for one
        // frame, and ending earlier would hide it from the dispatcher.
        input.InputEndFrame();
        return Take();
    }

    // Fetches the recorded calls from the script side. Each fetch also starts a new record, as the
    // strings of successive frames do not add up.
    static std::string Take()
    {
        std::string calls;
        MonoObject* exception = nullptr;
        MonoMethod* take = mono_class_get_method_from_name(ScenarioClass("MouseEventScenarios"), "Take", 0);
        MonoObject* result = mono_runtime_invoke(take, nullptr, nullptr, &exception);
        // This text equals no expected string, so a raising script fails the comparison and is not
        // mistaken for a silent frame.
        if (exception != nullptr || result == nullptr)
            return "<exception>";
        // Mono allocates the converted text, so it is copied first and then released with
        // mono_free.
        char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
        calls = text;
        mono_free(text);
        return calls;
    }

    Object* m_Input = nullptr;
    Camera* m_First = nullptr;
    Camera* m_Second = nullptr;
    GameObject* m_A = nullptr;
    std::vector<InstanceID> m_Made;
};
}

TEST_F(MouseEvents, PressDragOffAndReleaseElsewhereGivesNoButton)
{
    EXPECT_EQ(Frame(kOnA), "A.enter,A.over");
    EXPECT_EQ(Frame(kOnA, 1), "A.down,A.over");
    // The pressed object keeps getting drag after the pointer has left it, while the hover ends
    // with exit.
    EXPECT_EQ(Frame(kOff), "A.drag,A.exit");
    EXPECT_EQ(Frame(kOff), "A.drag");
    // Released away from A: it gets up, but no button, because the pointer was no longer on it.
    EXPECT_EQ(Frame(kOff, 0), "A.up");
    EXPECT_EQ(Frame(kOff), "");
}

TEST_F(MouseEvents, PressAndReleaseOnTheObjectIsAButton)
{
    // Press and arrival in the same frame: down comes before enter.
    EXPECT_EQ(Frame(kOnA, 1), "A.down,A.enter,A.over");
    EXPECT_EQ(Frame(kOnA), "A.drag,A.over");
    // Released over the object that was pressed, so button is sent, and it comes before up.
    EXPECT_EQ(Frame(kOnA, 0), "A.button,A.up,A.over");
}

TEST_F(MouseEvents, OnlyCamerasThatClearHideEarlierHits)
{
    // The second camera sees nothing; it clears depth only, so A stays hit.
    EXPECT_EQ(Frame(kOnA), "A.enter,A.over");
    // With these flags the second camera wipes what the first one hit, although it hits nothing
    // itself, so A gets exit.
    m_Second->SetClearFlags(1);
    EXPECT_EQ(Frame(kOnA), "A.exit");
    // Flags that do not hide the earlier hit: A is found again and enters anew.
    m_Second->SetClearFlags(4);
    EXPECT_EQ(Frame(kOnA), "A.enter,A.over");
}

TEST_F(MouseEvents, AUsedMouseEmptiesEverySlot)
{
    EXPECT_EQ(Frame(kOnA, 1), "A.down,A.enter,A.over");
    // A used mouse hides A from the hover, hence exit, but the press from the frame before is
    // still remembered and gives drag.
    EXPECT_EQ(Frame(kOnA, -1, 1), "A.drag,A.exit");
    // The release still reaches the pressed object as up. There is no button, since nothing counts
    // as hovered.
    EXPECT_EQ(Frame(kOnA, 0, 1), "A.up");
    EXPECT_EQ(Frame(kOnA), "A.enter,A.over");
}

TEST_F(MouseEvents, CameraAliasesAndTheCameraList)
{
    EXPECT_EQ(RunScenario("MouseEventScenarios", "AliasesReadAndWriteTheLongNames", ObjectToScriptingObject(m_First)), "");
    // The script's write through an alias must arrive in the native camera.
    EXPECT_EQ(m_First->GetFov(), 50.0f);
    EXPECT_EQ(RunScenario("MouseEventScenarios", "CameraListsFillTheArray", ObjectToScriptingObject(m_First)), "");
}
