// The script-facing object helpers on real wrappers: equality as scripts see it,
// loadable objects, default game objects and the reasons logged when adding fails.
#include <gtest/gtest.h>

#include "Runtime/Bindings/ScriptingObjectHelpers.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"
#include "tests/Runtime/Core/Files/TempFolder.h"

namespace
{
// A wrapper that knows the object only by instance ID, as after a load.
ScriptingObjectPtr WrapperByID(int classID, InstanceID id)
{
    // The wrapper gets an ID but no native pointer here, so a comparison that uses it has to
    // resolve the object through that ID.
    ScriptingObjectPtr wrapper = InstantiateScriptingWrapperForClassID(classID);
    SetScriptingWrapperInstanceID(wrapper, id);
    return wrapper;
}

// With a null list only the number of script assets is returned, which the tests compare before
// and after adding a component.
size_t ScriptAssetCount() { return FindAllDerivedObjects(kClassMonoScript, nullptr, false); }

ScriptingObjectPtr TypeObject(ScriptingClassPtr klass) { return GetScriptingTypeObject(klass); }

// Finds the first entry whose whole text equals the message and returns null when there is none.
// The result points into the static copy below, so it must be used before the next call, which
// overwrites that copy.
const CapturedLogEntry* Logged(const std::string& message)
{
    // Static, because the returned pointer has to outlive the call; a local vector would leave it
    // dangling.
    static std::vector<CapturedLogEntry> entries;
    entries = ObjectModelLog().Entries();
    for (const CapturedLogEntry& entry : entries)
        if (entry.message == message)
            return &entry;
    return nullptr;
}
}

TEST(ScriptingObjectHelpers, WrappersCompareAsScriptsSeeThem)
{
    GameObject* go = CreateDefaultGameObject("W");
    ASSERT_NE(go, nullptr);
    ScriptingObjectPtr live = ObjectToScriptingObject(go);
    // A second managed object for the same game object: comparing the two references would say
    // they differ, so equality has to come from the native identity.
    ScriptingObjectPtr byID = WrapperByID(kClassGameObject, go->GetInstanceID());
    EXPECT_TRUE(CompareBaseObjects(live, byID));
    EXPECT_FALSE(CompareBaseObjects(live, nullptr));

    GameObject* other = CreateDefaultGameObject("V");
    ScriptingObjectPtr otherWrapper = ObjectToScriptingObject(other);
    // Read before the destruction below, since the native pointer can't be used afterwards.
    const InstanceID otherID = other->GetInstanceID();
    EXPECT_FALSE(CompareBaseObjects(live, otherWrapper));
    DestroyObjectHighLevel(other, false);
    // A destroyed object equals null and another wrapper of it.
    EXPECT_TRUE(CompareBaseObjects(otherWrapper, nullptr));
    // This wrapper is made after the object is gone, so the match can rest only on the instance ID
    // that both wrappers carry.
    EXPECT_TRUE(CompareBaseObjects(otherWrapper, WrapperByID(kClassGameObject, otherID)));
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    EXPECT_FALSE(IsScriptingObjectAlive(nullptr));

    // A script component known only by its instance ID does not count as alive.
    Object* script = ProduceObject(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    // The native script object does exist here, so the false result below does not come from a
    // missing object.
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(IsScriptingObjectAlive(WrapperByID(kClassMonoBehaviour, script->GetInstanceID())));
    DestroyObject(script);
    DestroyObjectHighLevel(go, false);
}

TEST(ScriptingObjectHelpers, AWrapperOfALoadableObjectIsNotNull)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "asset";
    // The ID is tied to the path and local ID 1 before the object exists. Producing the object
    // under that ID is what makes the file the place to load it from.
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 1);
    Object* object = ProduceObject(kClassEditorExtension, id, kMemBaseObject, kCreateObjectDefault);
    SerializedFileWriteSettings settings;
    // Must come before the deletion: once the object leaves memory, the file is the only thing
    // that still accounts for its ID.
    ASSERT_TRUE(GetPersistentManager().WriteFile(path, "", settings));
    DeleteObjectUnderLock(object);

    ScriptingObjectPtr unloaded = WrapperByID(kClassEditorExtension, id);
    // Contrast with the destroyed game object in the test above, which had no file behind it and
    // so compared equal to null.
    EXPECT_TRUE(IsScriptingObjectAlive(unloaded));
    EXPECT_FALSE(CompareBaseObjects(unloaded, nullptr));
}

TEST(ScriptingObjectHelpers, AddingComponentsLogsTheReasonAtItsLine)
{
    // A null name is accepted and replaced by the default one checked below.
    GameObject* go = CreateDefaultGameObject(nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "New Game Object");
    EXPECT_TRUE(go->IsActive());
    // The transform takes index 0, so the components added below are expected at 1 and 2.
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), kClassTransform);

    ObjectModelLog().Clear();
    EXPECT_EQ(AddComponentByName(go, "NoSuchClass"), nullptr);
    const CapturedLogEntry* unknown = Logged("Can't add component because class 'NoSuchClass' doesn't exist!");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->mode, LogMode::Info);
    // The line number reported with the message is part of the expectation, so moving the place
    // that reports it means updating this value.
    EXPECT_EQ(unknown->line, 38);
    ScriptingObjectPtr lod = AddComponentByName(go, "LODGroup");
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(ScriptingWrapperToObject(lod), static_cast<Object*>(go->GetComponentAtIndex(1)));

    // A script type without a script asset gets one made once.
    const size_t scripts = ScriptAssetCount();
    ScriptingObjectPtr mover = TypeObject(ScenarioClass("HelperMover"));
    ASSERT_NE(AddComponentByScriptType(go, mover), nullptr);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(2), kClassMonoBehaviour);
    ASSERT_NE(AddComponentByScriptType(go, mover), nullptr);
    EXPECT_EQ(ScriptAssetCount(), scripts + 1);

    // An engine class by its managed type; an abstract one fails with the reason logged.
    ObjectModelLog().Clear();
    ScriptingClassPtr lodClass = GetScriptingClassForClassID(kClassLODGroup);
    ScriptingClassPtr rendererClass = GetScriptingClassForClassID(kClassRenderer);
    ASSERT_NE(lodClass, nullptr);
    ASSERT_NE(rendererClass, nullptr);
    // The class is known, as the assertion above shows, so this failure comes from it being
    // abstract and not from a failed lookup.
    EXPECT_EQ(AddComponentByScriptType(go, TypeObject(rendererClass)), nullptr);
    const CapturedLogEntry* abstract = Logged(
        "Cannot add component of type 'Renderer' because it is abstract. Add component of "
        "type that is derived from 'Renderer' instead.");
    ASSERT_NE(abstract, nullptr);
    EXPECT_EQ(abstract->line, 82);
    // A null type gives null back; no message is checked for this case.
    EXPECT_EQ(AddComponentByScriptType(go, nullptr), nullptr);
    DestroyObjectHighLevel(go, false);
}
