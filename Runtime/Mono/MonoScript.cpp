// MonoScript: its serialized form, class resolution and the shared cache.
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Ties a script asset to the managed class it names. The names come from the serialized data or
// from Init; ResolveClass looks them up through the Mono manager, and Rebuild turns the result
// into a cache on which this object holds one reference. GetClass and GetScriptType read only that
// cache, so a change of names shows there only after the class is resolved again.
MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode)
    , m_ExecutionOrder(0)
    , m_PropertiesHash(0)
    , m_ScriptCache(nullptr)
    , m_IsEditorScript(false)
{
}

MonoScript::~MonoScript() { ReleaseCache(); }

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Cleared so that a second call, such as the destructor's after an earlier release, does not
    // give back the same reference twice.
    m_ScriptCache = nullptr;
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A script read on the loading thread resolved its class there already.
    if ((mode & 2) == 0)
        ResolveClass();
}

void MonoScript::AwakeFromLoadOffMainThread() { ResolveClass(); }

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text fields of a text asset are not part of a script's form.
    NamedObject::Transfer(transfer);
    // A remapping pass is concerned only with object references, and the fields below hold none.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 0x10);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 0x10);
    transfer.Transfer(m_ClassName, "m_ClassName", 0x10);
    transfer.Transfer(m_Namespace, "m_Namespace", 0x10);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 0x10);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

void MonoScript::Init(const std::string& text, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScript(text, false);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
    // Makes the script visible to FindRuntimeScript. The class is not resolved here, so the caller
    // has to do that afterwards.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterRuntimeScript(this);
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    // Lookups go by file name, so the extension is added to the assembly name: "Game" becomes
    // "Game.dll".
    Init(std::string(), GetScriptingClassName(klass), GetScriptingClassNamespace(klass),
         std::string(GetScriptingClassAssemblyName(klass)) + ".dll", false);
}

void MonoScript::ResolveClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = nullptr;
    if (manager != nullptr && !m_ClassName.empty())
        klass = manager->GetClassInAssembly(m_AssemblyName, m_Namespace.c_str(), m_ClassName.c_str());
    // Also reached with a null class, when the manager, the class name or the class is missing;
    // this replaces a cache left from an earlier class.
    Rebuild(klass);
}

void MonoScript::Rebuild(ScriptingClassPtr klass)
{
    ReleaseCache();
    m_ScriptCache = BuildMonoScriptCache(klass, this);
    // Used without a check, so BuildMonoScriptCache has to return a cache even for a null class.
    m_ScriptCache->Retain();
}

// Null has two causes: no cache has been built yet, or the cache was built without a class.
ScriptingClassPtr MonoScript::GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }

int MonoScript::GetScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized; }

std::string MonoScript::GetScriptFullClassName() const
{
    // "Game" and "Player" give "Game.Player"; without a namespace the result is "Player", with no
    // leading dot.
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoScript* script = static_cast<MonoScript*>(ProduceObject(kClassMonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // Has to come before AwakeFromLoad, because resolving uses the names set here. The class
    // pointer itself is not kept: the class is found again by name through the manager.
    script->InitFromClass(klass);
    script->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return script;
}

IMPLEMENT_ENGINE_CLASS(MonoScript)
