// The engine UI module's world for its tests and benchmarks: the script
// fixture world with NorvaEngine.UI.dll and the given script assemblies, a
// 640 x 960 screen, the input manager, and the host's calls that step frames,
// set the mouse, keys and touches between frames, make a dynamic font and read
// back a canvas renderer's vertices.
#include "tests/NorvaEngine/EngineUI/EngineUIWorld.h"

#include <cstdlib>
#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Text/Font.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
const Vector2f kScreen(640.0f, 960.0f);

struct Finger
{
    int identity = 0;
    Vector2f last;
    bool down = false;
};
Finger gFingers[4];

// A frame as the shell runs it: the touch table's snapshot, then the player loop.
void EngineUIHost_Step(float deltaTime)
{
    UpdateTouchSnapshot(kScreen.y);
    StepFrame(deltaTime);
}

// The scale adapter's fixtures try other screen shapes; the next reset brings the world's back.
void EngineUIHost_SetScreen(float width, float height) { GetScreenManager().SetSizeFromFloats(width, height); }

void EngineUIHost_SetMouse(float x, float y) { GetInputManager().SetMousePosition(Vector2f(x, y)); }

// Mouse buttons and keys: 1 down, 0 up, as the window's events set them.
void EngineUIHost_SetKey(int key, int down) { GetInputManager().SetKeyState(key, down); }
void EngineUIHost_SetMouseButton(int button, int down) { GetInputManager().SetKeyState(kMouseButtonKeyBase + button, down); }

// One system touch event of a finger at screen pixels (origin bottom left).
void EngineUIHost_Touch(int finger, int phase, float x, float y)
{
    Finger& f = gFingers[finger];
    PlatformTouch touch;
    touch.identity = &f.identity;
    touch.phase = phase;
    touch.tapCount = 1;
    touch.timestamp = CurrentTime();
    const Vector2f point(x, kScreen.y - y);
    touch.location = touch.mainLocation = point;
    touch.previousLocation = touch.mainPreviousLocation = phase == kTouchBegan ? point : f.last;
    touch.viewSize = touch.mainViewSize = kScreen;
    f.down = true;
    const void* all[4];
    int count = 0;
    for (const Finger& other : gFingers)
        if (other.down)
            all[count++] = &other.identity;
    HandleTouches(&touch, 1, all, count, kScreen);
    f.last = point;
    f.down = phase != kTouchEnded && phase != kTouchCanceled;
}

void EngineUIHost_ResetInput()
{
    ResetTouchInput();
    for (Finger& f : gFingers)
        f.down = false;
    GetInputManager().ResetInputAxes();
}

int EngineUIHost_VertexCount(ScriptingObjectPtr renderer)
{
    return ScriptingObjectToObjectOrRaise<CanvasRenderer>(renderer)->GetVertexCount();
}

// Copies the renderer's vertices into the managed array (of UIVertex records).
void EngineUIHost_CopyVertices(ScriptingObjectPtr renderer, MonoArray* into)
{
    const CanvasRenderer* native = ScriptingObjectToObjectOrRaise<CanvasRenderer>(renderer);
    const size_t count = std::min<size_t>(mono_array_length(into), size_t(native->GetVertexCount()));
    if (count != 0)
        std::memcpy(mono_array_addr_with_size(into, sizeof(UIVertex), 0), native->GetVertices(), count * sizeof(UIVertex));
}

// DejaVu Sans at 16 as a dynamic font with a texture of its own, made once.
ScriptingObjectPtr EngineUIHost_DynamicFont()
{
    static Font* font = nullptr;
    if (font == nullptr)
    {
        Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
        AllocateAndAssignInstanceID(font);
        font->Reset();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(16);
        font->SetSerializedFontNames({"DejaVu Sans"});
        font->SetTexture(PPtr<Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);
    }
    return ObjectToScriptingObject(font);
}

const InternalCallEntry kHostCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::DynamicFont", EngineUIHost_DynamicFont),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::Step", EngineUIHost_Step),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::SetScreen", EngineUIHost_SetScreen),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::SetMouse", EngineUIHost_SetMouse),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::SetKey", EngineUIHost_SetKey),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::SetMouseButton", EngineUIHost_SetMouseButton),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::Touch", EngineUIHost_Touch),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::ResetInput", EngineUIHost_ResetInput),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::VertexCount", EngineUIHost_VertexCount),
    NORVA_BINDING("NorvaEngine.Tests.EngineUIHost::CopyVertices", EngineUIHost_CopyVertices),
};

const ModuleDescription kHostModule = {
    .name = "engine-ui-tests",
    .internalCalls = kHostCalls,
};

}

bool StartEngineUIWorld(const std::vector<std::string>& assemblies, std::string& error)
{
    // What the fixtures read: DejaVu Sans for the dynamic font.
    setenv("NORVA_FONT_DIRECTORIES", "/usr/share/fonts/truetype/dejavu", 1);
    if (FindRegisteredModule(kHostModule.name) == nullptr)
        RegisterStandInModule(kHostModule);
    std::vector<std::string> all = {NORVA_ENGINE_UI_DLL};
    all.insert(all.end(), assemblies.begin(), assemblies.end());
    if (!StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error, all))
        return false;
    // The input manager with its default axes; the fixtures set keys and the mouse on it.
    if (GetInputManagerPtr() == nullptr)
    {
        Object* input = ProduceObject(InputManager::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInContext(kInputManager, input);
        GetInputManager().Reset();
    }
    if (GetScreenManagerPtr() == nullptr)
        InitScreenManager();
    GetScreenManager().SetSizeFromFloats(kScreen.x, kScreen.y);
    return true;
}

void StopEngineUIWorld()
{
    StopScriptFixtureWorld();
    if (InputManager* input = GetInputManagerPtr())
        DestroyObject(input);
    SetManagerInContext(kInputManager, nullptr);
}

MonoMethod* EngineUIMethod(const char* assembly, const char* className, const char* method, int arguments)
{
    MonoClass* klass = GetMonoManager().GetClassInAssembly(assembly, "NorvaEngine.Tests", className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, method, arguments) : nullptr;
}
