// Hook slots: the one way a module reaches into code below it. The lower code
// declares a slot (a table of calls, or one interface object) with the name of
// the module that provides it; the provider fills it when it starts. When the
// provider is built the start-up check fails, naming it, if the slot is still
// empty; when it is not built the slot is absent and every caller handles that.
// The module registry (Runtime/Objects/ModuleRegistry.h) runs the check.
#pragma once

#include <vector>

// When a slot's provider fills it.
enum HookFillTime : int
{
    kHookFilledAtEngineStart = 0,        // checked at the end of InitializeEngine
    kHookFilledAtScriptRuntimeStart = 1, // checked when the script runtime has started
};

// Whether a module of that name is built into this program (or stands in for
// one): the module registry notes each registration here.
void NoteBuiltModule(const char* name);
bool IsModuleBuilt(const char* name);

class HookSlotBase
{
public:
    HookSlotBase(const char* name, const char* provider, HookFillTime fillTime);
    HookSlotBase(const HookSlotBase&) = delete;
    HookSlotBase& operator=(const HookSlotBase&) = delete;

    const char* GetName() const { return m_Name; }
    const char* GetProvider() const { return m_Provider; }
    HookFillTime GetFillTime() const { return m_FillTime; }
    bool IsFilled() const { return m_Filled; }
    // The provider module is not built into this program.
    bool IsAbsent() const { return !IsModuleBuilt(m_Provider); }

protected:
    void SetFilled(bool filled) { m_Filled = filled; }

private:
    const char* m_Name;
    const char* m_Provider;
    HookFillTime m_FillTime;
    bool m_Filled = false;
};

// A slot holding a table T of calls, or one interface object (T = IAudio* and
// the like). Table() is the storage the callers read (an empty table answers
// null calls); Fill and Clear mark what the provider did. Tests inject through
// Fill and Clear too.
template<class T>
class HookSlot : public HookSlotBase
{
public:
    HookSlot(const char* name, const char* provider, HookFillTime fillTime = kHookFilledAtEngineStart)
        : HookSlotBase(name, provider, fillTime)
    {
    }

    T& Table() { return m_Table; }
    void Fill(const T& table)
    {
        m_Table = table;
        SetFilled(true);
    }
    void Clear()
    {
        m_Table = T{};
        SetFilled(false);
    }

private:
    T m_Table = {};
};

// A slot is declared in the header of the code that calls it,
//     HookSlot<PhysicsLoopHooks>& PhysicsLoopHooksSlot();
// and defined once in that code's .cpp with its name and provider module:
//     NORVA_DEFINE_HOOK_SLOT(PhysicsLoopHooksSlot, PhysicsLoopHooks, "PhysicsLoopHooks", "physics")
// The slot exists from static initialisation on, so the start-up check sees it
// before anything has called it. An optional last argument is the HookFillTime.
#define NORVA_DEFINE_HOOK_SLOT(Accessor, T, name, provider, ...)              \
    HookSlot<T>& Accessor()                                                   \
    {                                                                         \
        static HookSlot<T> s_Slot(name, provider __VA_OPT__(, ) __VA_ARGS__); \
        return s_Slot;                                                        \
    }                                                                         \
    [[maybe_unused]] static HookSlotBase& s_HookSlotAtStart_##Accessor = Accessor();

// The entry of a module description's filledHooks for a slot:
// FilledHook<&PhysicsLoopHooksSlot>.
typedef HookSlotBase& (*HookSlotAccessor)();
template<auto Accessor>
HookSlotBase& FilledHook()
{
    return Accessor();
}

// Every slot constructed so far, in construction order.
const std::vector<HookSlotBase*>& GetHookSlots();
