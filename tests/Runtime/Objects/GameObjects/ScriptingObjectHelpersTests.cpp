// Script-facing object helpers over a stand-in of the script bridge: equality
// of engine-object wrappers, default game objects, adding components.
#include <gtest/gtest.h>

#include "Runtime/Objects/ScriptingObjectHelpers.h"
#include "tests/Runtime/Core/Files/TempFolder.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The managed engine object as the helpers see it: instance ID and cached pointer.
struct Wrapper
{
    // Two wrappers with the same ID compare equal even if only one has a cached pointer, so a test
    // can build a second wrapper for an object by hand.
    InstanceID instanceID;
    // May be null while the object still exists or can be loaded; the helpers then have to decide
    // by the ID.
    Object* cachedPtr;
};

// Serves as both the type and the class, because the bridge's scriptingClassFromType returns its
// argument unchanged. Tests can therefore pass a ScriptClass address wherever a script type is
// expected.
struct ScriptClass
{
    const char* name;
    bool isScriptComponent;
};

// Owns the wrappers made by WrapperFor until TearDown deletes them. Wrappers that tests build on
// the stack must not be put in here.
std::vector<Wrapper*> g_Wrappers;
int g_ScriptAssetsMade = 0;
// One slot for all script classes: findScriptForClass returns it whatever class is asked for. The
// fixture does not reset it, so a test that depends on it sets it first.
Object* g_RegisteredScript = nullptr;

// Makes a new wrapper on each call, even for an object that already has one, and reads the ID from
// the object, which must not be null.
void* WrapperFor(Object* object)
{
    g_Wrappers.push_back(new Wrapper{ object->GetInstanceID(), object });
    return g_Wrappers.back();
}

void InstallBridge()
{
    ScriptingServices& s = GetScriptingServices();
    s.getInstanceID = [](void* w) { return static_cast<Wrapper*>(w)->instanceID; };
    s.getCachedPtr = [](void* w) { return static_cast<Wrapper*>(w)->cachedPtr; };
    s.objectToScriptingObject = &WrapperFor;
    s.scriptingClassFromType = [](void* type) { return type; };
    s.isScriptComponentClass = [](void* c) { return static_cast<ScriptClass*>(c)->isScriptComponent; };
    s.findScriptForClass = [](void*) { return g_RegisteredScript; };
    // Storing the new asset where findScriptForClass looks makes the next lookup succeed, so a
    // second add of the same type does not come here again.
    s.createScriptAssetForClass = [](void*) -> Object* {
        g_ScriptAssetsMade++;
        g_RegisteredScript = ProduceObject(18, 0, kMemBaseObject, kCreateObjectDefault);
        return g_RegisteredScript;
    };
    s.getScriptingClassName = [](void* c) { return static_cast<ScriptClass*>(c)->name; };
}

Object* g_LastScript = nullptr;

// Stands in for the addComponent service. On failure it writes the reason to error and returns
// null with nothing attached; error must then point to a string. The cast is unchecked, so classID
// has to name a component class.
Component* AddWithScript(GameObject& go, int classID, Object* script, std::string* error)
{
    // Recorded before the component is produced, so it is updated even when production fails.
    g_LastScript = script;
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        *error = "Can't add component because the component '" + ClassIDToString(classID) + "' can't be produced.";
        return nullptr;
    }
    go.AttachComponent(*static_cast<Component*>(object));
    return static_cast<Component*>(object);
}

class ScriptingObjectHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTestEnvironment();
        m_Saved = GetScriptingServices();
        m_SavedComponents = GetComponentServices();
        InstallBridge();
    }
    void TearDown() override
    {
        // Whole tables are restored, which also undoes the entries that single tests replace or
        // set to null.
        GetScriptingServices() = m_Saved;
        GetComponentServices() = m_SavedComponents;
        for (Wrapper* w : g_Wrappers)
            delete w;
        // The list outlives the fixture; without this the next TearDown would delete the same
        // wrappers again.
        g_Wrappers.clear();
    }
    ScriptingServices m_Saved;
    ComponentServices m_SavedComponents;
};
}

TEST_F(ScriptingObjectHelpersTest, WrappersCompareAsScriptsSeeThem)
{
    GameObject* go = MakeGameObject("W", { 4 });
    Wrapper a{ go->GetInstanceID(), go };
    Wrapper b{ go->GetInstanceID(), nullptr };
    EXPECT_TRUE(CompareBaseObjects(&a, &b));
    EXPECT_FALSE(CompareBaseObjects(&a, nullptr));

    GameObject* other = MakeGameObject("V", { 4 });
    Wrapper c{ other->GetInstanceID(), nullptr };
    // c has no cached pointer either, but its object still exists, so it is unequal to a because
    // the IDs differ.
    EXPECT_FALSE(CompareBaseObjects(&a, &c));
    DestroyGameObjectAndComponents(other);
    // A destroyed object equals null and another destroyed object.
    Wrapper gone{ c.instanceID, nullptr };
    // c still carries its old ID, but no object answers to it any more, so it now compares like
    // null.
    EXPECT_TRUE(CompareBaseObjects(&c, nullptr));
    EXPECT_TRUE(CompareBaseObjects(&c, &gone));
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    EXPECT_FALSE(IsScriptingObjectAlive(nullptr));

    // A script component's wrapper without a cached pointer does not count as alive.
    Component* script = static_cast<Component*>(ProduceObject(kMonoBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Wrapper scriptWrapper{ script->GetInstanceID(), nullptr };
    // The script object does exist under this ID; the result comes from the missing cached pointer
    // alone.
    EXPECT_FALSE(IsScriptingObjectAlive(&scriptWrapper));
    DestroyObject(script);
    DestroyGameObjectAndComponents(go);
}

TEST_F(ScriptingObjectHelpersTest, AWrapperOfALoadableObjectIsNotNull)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "asset";
    // The ID is reserved for local ID 1 of the path before any object exists. Producing the object
    // under that ID is what links it to the file written below.
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 1);
    Object* object = ProduceObject(18, id, kMemBaseObject, kCreateObjectDefault);
    SerializedFileWriteSettings settings;
    ASSERT_TRUE(GetPersistentManager().WriteFile(path, "", settings));
    // Only the object in memory goes away. The file must be written before this, as it is what
    // keeps the ID loadable.
    DeleteObjectUnderLock(object);

    Wrapper unloaded{ id, nullptr };
    EXPECT_TRUE(IsScriptingObjectAlive(&unloaded));
    EXPECT_FALSE(CompareBaseObjects(&unloaded, nullptr));
}

TEST_F(ScriptingObjectHelpersTest, DefaultGameObjectAndAddingComponents)
{
    GetComponentServices().createGameObject = [](const char* name, const char* component) {
        GameObject* go = MakeGameObject(name, {});
        std::string error;
        // Goes through the service table at call time, so it uses whichever addComponent is
        // installed then. The error text is dropped here.
        GetComponentServices().addComponent(*go, StringToClassIDCStr(component), nullptr, &error);
        return go;
    };
    // A null name makes the helper fall back to its default name.
    GameObject* go = CreateDefaultGameObject(nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "New Game Object");
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), 4);

    GetComponentServices().addComponentByName = [](GameObject& target, const char* name, std::string* error) -> Component* {
        const int classID = StringToClassIDCStr(name);
        // An unknown name gives -1, which has to be caught here so that the message names the
        // class instead of a failed production.
        if (classID == -1)
        {
            *error = std::string("Can't add component because class '") + name + "' doesn't exist!";
            return nullptr;
        }
        return AddWithScript(target, classID, nullptr, error);
    };
    LogCapture capture;
    EXPECT_EQ(AddComponentByName(go, "NoSuchClass"), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Can't add component because class 'NoSuchClass' doesn't exist!");
    EXPECT_EQ(capture.Entries()[0].mode, LogMode::Info);
    // The line number is part of what is checked: a failed add by name reports 38, a failed add by
    // script type reports 82.
    EXPECT_EQ(capture.Entries()[0].line, 38);
    Wrapper* wrapper = static_cast<Wrapper*>(AddComponentByName(go, "Camera"));
    ASSERT_NE(wrapper, nullptr);
    // Index 1, because index 0 holds the component the default object was created with.
    EXPECT_EQ(wrapper->cachedPtr, go->GetComponentAtIndex(1));

    // A script type without a script asset gets one made on the spot.
    GetComponentServices().addComponent = &AddWithScript;
    ScriptClass scriptType{ "EnemyBrain", true };
    g_RegisteredScript = nullptr;
    g_ScriptAssetsMade = 0;
    wrapper = static_cast<Wrapper*>(AddComponentByScriptType(go, &scriptType));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(g_ScriptAssetsMade, 1);
    EXPECT_EQ(g_LastScript, g_RegisteredScript);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(2), kMonoBehaviourClassID);
    // This second script component takes index 3, which is why the mesh filter below is expected
    // at index 4.
    AddComponentByScriptType(go, &scriptType);
    EXPECT_EQ(g_ScriptAssetsMade, 1);

    // An engine class by its script name; an unknown one fails with the reason logged.
    ScriptClass engineType{ "MeshFilter", false };
    ASSERT_NE(AddComponentByScriptType(go, &engineType), nullptr);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(4), kMeshFilterClassID);
    ScriptClass abstractType{ "Renderer", false };
    capture.Clear();
    EXPECT_EQ(AddComponentByScriptType(go, &abstractType), nullptr);
    // The name did resolve to a class ID; production failed afterwards, so the logged text is the
    // one written by AddWithScript.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Can't add component because the component 'Renderer' can't be produced.");
    EXPECT_EQ(capture.Entries()[0].line, 82);
    EXPECT_EQ(AddComponentByScriptType(go, nullptr), nullptr);

    // No script asset can be found or made: a clear refusal, nothing added.
    const int count = go->GetComponentCount();
    // The first pass has a creator that returns null, the second has no creator at all; both must
    // end in the same message.
    for (bool withCreator : {true, false})
    {
        ScriptingServices& scripting = GetScriptingServices();
        // g_RegisteredScript still holds the asset made earlier, so leaving the lookup installed
        // would let the add succeed.
        scripting.findScriptForClass = nullptr;
        scripting.createScriptAssetForClass = nullptr;
        if (withCreator)
            scripting.createScriptAssetForClass = [](void*) -> Object* { return nullptr; };
        capture.Clear();
        EXPECT_EQ(AddComponentByScriptType(go, &scriptType), nullptr);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Entries()[0].message,
                  "Can't add script component 'EnemyBrain' because no script asset could be found or made for it.");
        EXPECT_EQ(go->GetComponentCount(), count);
    }

    // The script asset is not attached to the game object, so it has to be destroyed separately.
    DestroyObject(g_RegisteredScript);
    DestroyGameObjectAndComponents(go);
}
