// ScriptingManager: the global manager (slot 5) through which the engine reaches
// the script world: known script assets, the engine-class to managed-class table
// and its reverse, the shared method caches and the common script classes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"
#include "Runtime/Objects/GameManager.h"

class MonoScriptCache;

// What a script class's annotations say about adding it, asked of the managed
// helper once per class.
struct ScriptClassAttributes
{
    std::vector<ScriptingClassPtr> requiredClasses; // in order, null entries kept
    ScriptingClassPtr disallowingParent = nullptr;  // the class allowing one instance, or null
};

enum
{
    kScriptingManagerSlot = 5
};

class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    typedef std::vector<std::pair<ScriptingClassPtr, int>> ClassToClassIDList;

    // Stores itself in slot 5 of the global manager table.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // Fills the class-ID table from the loaded engine module.
    virtual void RebuildClassIDToScriptingClass();
    virtual bool QueryFlag() const { return false; }

    // The managed class of an engine class (or of its nearest base with one); the
    // class ID must be a registered one.
    ScriptingClassPtr GetCommonClass(int classID) const { return m_ClassIDToScriptingClass[classID]; }
    // Engine class ID of a class that names one exactly, or -1.
    int ScriptingClassToClassID(ScriptingClassPtr klass) const;
    // A new managed object of the class, no constructor run; null for null.
    ScriptingObjectPtr CreateInstanceOfClass(ScriptingClassPtr klass);

    // One shared method cache per script class name hash; a second cache under a
    // key that has one already is not stored.
    MonoScriptCache* FindScriptCache(uint32_t key) const;
    void RegisterScriptCache(uint32_t key, MonoScriptCache* cache);
    void UnregisterScriptCache(uint32_t key);

    // Script assets known at run time, ordered by instance ID. Lookups drop the
    // references of destroyed scripts they walk over.
    Object* FindRuntimeScript(const char* className);
    void RegisterRuntimeScript(Object* script);
    std::set<InstanceID>& GetRuntimeScripts() { return m_Scripts; }

    // Per script class; emptied whenever the script classes are reloaded.
    std::map<ScriptingClassPtr, ScriptClassAttributes>& GetClassAttributeCache() { return m_ClassAttributes; }

    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }
    const std::vector<ScriptingClassPtr>& GetClassIDToScriptingClass() const { return m_ClassIDToScriptingClass; }
    const ClassToClassIDList& GetScriptingClassToClassID() const { return m_ScriptingClassToClassID; }

protected:
    std::set<InstanceID> m_Scripts;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToScriptingClass;
    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
    ClassToClassIDList m_ScriptingClassToClassID;
    std::map<ScriptingClassPtr, ScriptClassAttributes> m_ClassAttributes;
};

// The manager in slot 5; GetScriptingManagerPtr answers null when there is none.
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();
ScriptingClassPtr GetScriptingClassForClassID(int classID);
// Engine class ID of a managed class, walking up its parents; -1 when none.
int ClassIDForScriptingClass(ScriptingClassPtr klass);
