// Script assets: their serialized form written by hand and compared, the full
// class name, and the method cache shared by assets and components of a class.
#include <gtest/gtest.h>
#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/UnloadUnusedAssets.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TransferBase.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// The little-endian form, built independently of the transfers.
struct FormBuilder
{
    // The buffer's size is also the write offset that String aligns by, so one whole form has to
    // be built in a single builder from offset 0.
    std::vector<uint8_t> bytes;
    // Shifting instead of copying memory gives low byte first on any host: 0x12345678 is written
    // as 78 56 34 12.
    void Int(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    // The length counts the characters alone, without the padding: "Mover" becomes 05 00 00 00,
    // five letters and three zero bytes, 12 bytes in all. An empty string is just its zero length.
    void String(const std::string& text)
    {
        Int(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        // Padding is counted from the start of the form, not of the string. Both agree as long as
        // what came before ended on a multiple of four.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

// Builds a script asset in memory, without the data folder. The caller owns it and ends it with
// DestroyObject.
MonoScript* NewScript(const char* name, const char* className, const char* nameSpace, const char* assembly)
{
    MonoScript* script = static_cast<MonoScript*>(ProduceObject(kClassMonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    script->Reset();
    script->SetName(name);
    script->Init("", className, nameSpace, assembly, true);
    // A negative order differs from the zero of the neighbouring hash field and also tests the
    // sign: it is stored as F9 FF FF FF.
    script->SetExecutionOrder(-7);
    return script;
}
}

// Comparing with bytes built by hand catches a mistake that writing and reading share, which a
// round trip alone would let through. The expected form has 12 + 4 + 4 + 12 + 16 + 24 + 1 = 73
// bytes.
TEST(ScriptAssetTest, SerializedFormHoldsTheSixFieldsWithStringAlignment)
{
    MonoScript* script = NewScript("Mover", "Mover", "Game.Actors", "ScriptFixtures.dll");
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*script, written, 0);

    FormBuilder expected;
    // The order of these calls is the order of the fields: name, execution order, properties hash,
    // class name, namespace, assembly. DescribeScripts in the fixture world lists the same fields
    // in the same order.
    expected.String("Mover");
    expected.Int(static_cast<uint32_t>(-7));
    expected.Int(0);
    expected.String("Mover");
    expected.String("Game.Actors");
    expected.String("ScriptFixtures.dll");
    expected.bytes.push_back(1); // the editor-script flag, no alignment after it
    EXPECT_EQ(written, expected.bytes);

    // A second, fresh object is filled, so the values checked below can come only from the bytes
    // and not from NewScript.
    MonoScript* read = static_cast<MonoScript*>(ProduceObject(kClassMonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    DeserializeObjectFromBytes(*read, written, 0);
    EXPECT_STREQ(read->GetName(), "Mover");
    EXPECT_EQ(read->GetExecutionOrder(), -7);
    EXPECT_EQ(read->GetPropertiesHash(), 0u);
    EXPECT_EQ(read->GetScriptClassName(), "Mover");
    EXPECT_EQ(read->GetNameSpace(), "Game.Actors");
    EXPECT_EQ(read->GetAssemblyName(), "ScriptFixtures.dll");
    EXPECT_TRUE(read->IsEditorScript());
    // The full name is not a field of the form; it is joined from the namespace and the class name
    // with a dot.
    EXPECT_EQ(read->GetScriptFullClassName(), "Game.Actors.Mover");
    DestroyObject(read);
    DestroyObject(script);
}

TEST(ScriptAssetTest, FullClassNameWithoutNamespaceIsTheClassName)
{
    // With an empty namespace the dot must go too: the result is "Plain", not ".Plain".
    MonoScript* script = NewScript("Plain", "Plain", "", "ScriptFixtures.dll");
    EXPECT_EQ(script->GetScriptFullClassName(), "Plain");
    DestroyObject(script);
}

TEST(ScriptAssetTest, AssetsAndComponentsOfOneClassShareOneCache)
{
    MonoScript* asset = FixtureScript("LifeCycle");
    ASSERT_NE(asset, nullptr);
    // The same class described by a second asset, built by hand with the names that the data
    // folder gives the first. It is resolved explicitly before the caches are compared.
    MonoScript* second = NewScript("LifeCycle", "LifeCycle", "ScriptTests", "ScriptFixtures.dll");
    second->ResolveClass();
    EXPECT_EQ(second->GetScriptCache(), asset->GetScriptCache());
    EXPECT_EQ(asset->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    // One present and one absent method, so a cache that gave the same answer for every method
    // would fail.
    EXPECT_TRUE(asset->GetScriptCache()->HasMethod(kScriptUpdate));
    EXPECT_FALSE(asset->GetScriptCache()->HasMethod(kScriptOnGUI));

    GameObject* gameObject = NewGameObject("Shared");
    MonoBehaviour* component = AddScript(gameObject, "LifeCycle");
    EXPECT_EQ(component->GetScriptCache(), asset->GetScriptCache());
    // The cache must outlive one of the assets that share it: the component still reaches the same
    // one through the asset that remains.
    DestroyObject(second);
    EXPECT_EQ(component->GetScriptCache(), asset->GetScriptCache());
    EXPECT_EQ(component->GetScriptClassName(), "LifeCycle");
    EXPECT_EQ(component->GetScriptFullClassName(), "ScriptTests.LifeCycle");
    ResetScene();
}

TEST(ScriptAssetTest, MissingClassGetsTheMissingCache)
{
    // The fixture list has an entry for this name, so the asset itself loads; what is absent is
    // the class it names. The null check keeps the two cases apart.
    MonoScript* missing = FixtureScript("Missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetClass(), nullptr);
    EXPECT_EQ(missing->GetScriptType(), kScriptTypeNoClass);
    EXPECT_EQ(FormatScriptTypeError(missing->GetScriptType(), ""), "The referenced script on this Behaviour is missing!");
}

// The fixture's constructor logs the counter it sees. It must read 1 inside the constructor and 0
// before and after, so the count is both raised and given back.
TEST(ScriptObjectsTest, ConstructorRunsUnderTheCounter)
{
    ResetScene();
    EXPECT_EQ(GetManagedConstructorCounter(), 0);
    GameObject* gameObject = NewGameObject("Counted");
    AddScript(gameObject, "CountsConstructor");
    EXPECT_EQ(TakeCalls(), "ctor:1");
    EXPECT_EQ(GetManagedConstructorCounter(), 0);
    ResetScene();
}

TEST(ScriptObjectsTest, InstanceIDToScriptingObject)
{
    ResetScene();
    GameObject* gameObject = NewGameObject("Referenced");
    MonoBehaviour* script = AddScript(gameObject, "LifeCycle");
    // An ID that was in use and whose object is gone, unlike 0, which names no object. Both have
    // to give null.
    const InstanceID goneID = NewGameObject("Gone")->GetInstanceID();
    DestroyNow(FindObjectByInstanceID(goneID));
    // The threaded-load flag may not change a result, so the same checks run with and without it.
    for (int flags : {0, static_cast<int>(kThreadedLoadFlag)})
    {
        EXPECT_EQ(InstanceIDToScriptingObject(0, flags), nullptr) << flags;
        EXPECT_EQ(InstanceIDToScriptingObject(goneID, flags), nullptr) << flags;
        EXPECT_EQ(InstanceIDToScriptingObject(gameObject->GetInstanceID(), flags), ObjectToScriptingObject(gameObject)) << flags;
        // For a script component the managed object is the script instance itself, not a separate
        // wrapper.
        EXPECT_EQ(InstanceIDToScriptingObject(script->GetInstanceID(), flags), script->GetInstance()) << flags;
        // An asset read from the data folder.
        const InstanceID assetID = FixtureScript("Invoked")->GetInstanceID();
        EXPECT_EQ(GetScriptingWrapperNativePointer(InstanceIDToScriptingObject(assetID, flags)), FixtureScript("Invoked"))
            << flags;
    }
    TakeCalls();
    ResetScene();
}

namespace
{
// A script asset object of the fixture class, awake, with its label set.
MonoBehaviour* NewScriptAsset(const char* label)
{
    // This object is never attached to a game object, which makes it an asset and not a component;
    // ResetScene therefore does not destroy it.
    MonoBehaviour* asset =
        static_cast<MonoBehaviour*>(ProduceObject(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    asset->Reset();
    asset->SetScript(PPtr<MonoScript>(FixtureScript("UnloadedAsset")));
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    ScriptingObjectPtr instance = asset->GetInstance();
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), "Label");
    // For a field of reference type mono takes the object pointer itself, not its address. The
    // label comes back as the prefix of the logged calls, as in "unused:OnDisable".
    mono_field_set_value(instance, field, ManagedString(label));
    return asset;
}
}

TEST(ScriptObjectsTest, UnloadingUnusedScriptAssetsSendsTheirDisableCalls)
{
    ResetScene();
    // Only the ID is kept, because the object is expected to be gone after the unload and a
    // pointer to it would dangle.
    const InstanceID unused = NewScriptAsset("unused")->GetInstanceID();
    MonoBehaviour* kept = NewScriptAsset("kept");
    MonoClassField* keptField = mono_class_get_field_from_name(mono_object_get_class(kept->GetInstance()), "Kept");
    // A static field is a root for the garbage collector, so this reference alone marks the asset
    // as used. Statics belong to a class within a domain, hence the vtable.
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), mono_object_get_class(kept->GetInstance())), keptField,
                                kept->GetInstance());
    TakeCalls();

    UnloadUnusedAssetsImmediate(true);
    // Unloading sends OnDisable without OnDestroy, while the direct destruction further down sends
    // both.
    EXPECT_EQ(TakeCalls(), "unused:OnDisable");
    EXPECT_EQ(FindObjectByInstanceID(unused), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(kept->GetInstanceID()), kept);

    // The reference is cleared before the asset is destroyed; otherwise the static would carry a
    // dead script's instance into later tests of the same process.
    void* none = nullptr;
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), mono_object_get_class(kept->GetInstance())), keptField,
                                none);
    DestroyNow(kept);
    EXPECT_EQ(TakeCalls(), "kept:OnDisable,kept:OnDestroy");
    EXPECT_TRUE(ScriptLog().Entries().empty());
    ResetScene();
}
