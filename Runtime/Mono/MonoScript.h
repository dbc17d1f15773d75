// MonoScript (class 115): the asset that names a script class (class name,
// namespace, assembly), carries the execution order of its behaviours and holds
// the shared method cache of the class once resolved.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/EngineClass.h"

class MonoScriptCache;

class MonoScript : public TextAsset
{
    DECLARE_ENGINE_CLASS(MonoScript, TextAsset)

public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
    ~MonoScript() override;

    // Resolves the class unless the mode has bit 2.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadOffMainThread() override;
    bool HasNoObjectReferences() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()

    const std::string& GetScriptClassName() const override { return m_ClassName; }

    void Init(const std::string& text, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void InitFromClass(ScriptingClassPtr klass);
    // Looks the class up in the loaded assemblies and attaches its cache.
    void ResolveClass();
    void Rebuild(ScriptingClassPtr klass);

    ScriptingClassPtr GetClass() const;
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    // Namespace, ".", class name; the class name alone without a namespace.
    std::string GetScriptFullClassName() const;
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript;
};

// A new script asset for the class: instance ID, reset, initialised from the class, awake (mode 4).
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
