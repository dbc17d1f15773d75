// Text assets: the UTF-8 rule of SetScript, the two script accessors, and the
// serialized form read back by an independent reader.
#include <gtest/gtest.h>
#include <cstring>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include "HostTestEnvironment.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"

namespace
{
// The cast is unchecked, so it relies on class ID 49 producing a TextAsset.
TextAsset* NewTextAsset() { return static_cast<TextAsset*>(ProduceObject(49, 0, kMemTextAsset, kCreateObjectDefault)); }

// Runs a one-argument probe method on the asset's wrapper and returns the raw result. Each caller
// casts it to the type that method returns, a string for Text and a byte array for Bytes.
ScriptingObjectPtr CallProbe(const char* method, TextAsset* asset)
{
    ScriptingInvocation call(HostMethod(HostScriptClass("TextAssetProbe"), method));
    call.arguments.AddObject(ObjectToScriptingObject(asset));
    return call.CheckAndInvoke();
}

std::string ManagedBytes(TextAsset* asset)
{
    ScriptingArrayPtr bytes = reinterpret_cast<ScriptingArrayPtr>(CallProbe("Bytes", asset));
    // A null array gets its own marker so that a test can't mistake it for an empty one.
    if (bytes == nullptr)
        return "<null>";
    int length = GetScriptingArrayLength(bytes);
    // An empty array has no element 0 to take the address of. Otherwise the length is passed
    // along, so zero bytes inside the data survive.
    return length == 0 ? std::string()
                       : std::string(static_cast<char*>(GetScriptingArrayElementAddressSized(bytes, 0, 1)), length);
}
}

TEST(TextAssets, SetScriptKeepsValidTextAndStripsInvalidUnlessRaw)
{
    TextAsset* asset = NewTextAsset();
    const std::string accented = "caf\xC3\xA9";
    asset->SetScript(accented, false);
    EXPECT_EQ(asset->GetScript(), accented);

    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, \xFF and b would be read as one escape. The explicit length gives six bytes.
    const std::string invalid = std::string(
        "a\xFF"
        "b\x7F"
        "c\x7E",
        6);
    asset->SetScript(invalid, false);
    // Bytes FF and 7F are dropped and 7E stays, so the six bytes become four.
    EXPECT_EQ(asset->GetScript(), "abc\x7E");
    // With the raw flag set the same six bytes are stored untouched.
    asset->SetScript(invalid, true);
    EXPECT_EQ(asset->GetScript(), invalid);
    asset->SetScriptValidated(invalid);
    EXPECT_EQ(asset->GetScript(), "abc\x7E");
    EXPECT_EQ(asset->GetScriptClassName(), "");
    DestroyObject(asset);
}

TEST(TextAssets, ScriptsReadTextAndEveryByte)
{
    TextAsset* asset = NewTextAsset();
    asset->SetScript("hello \xC3\xA9", false);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(CallProbe("Text", asset))), "hello \xC3\xA9");

    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    const std::string binary("\x00\x01\xFF\x00z", 5);
    asset->SetScript(binary, true);
    EXPECT_EQ(ManagedBytes(asset), binary);
    // The same five bytes read as text give an empty string, since the first of them is zero.
    // Binary content has to be read through the bytes accessor.
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(CallProbe("Text", asset))), "");

    asset->SetScript("", true);
    EXPECT_EQ(ManagedBytes(asset), "");
    DestroyObject(asset);
}

TEST(TextAssets, AccessorOnADestroyedAssetRaisesNullReference)
{
    TextAsset* asset = NewTextAsset();
    // The wrapper is made while the asset still exists, because it can't be obtained from a
    // destroyed one.
    ScriptingObjectPtr wrapper = ObjectToScriptingObject(asset);
    DestroyObject(asset);
    ScriptingInvocation call(HostMethod(HostScriptClass("TextAssetProbe"), "Text"));
    call.arguments.AddObject(wrapper);
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    // Invoke hands the exception back through its parameter, so the test can look at its class.
    call.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(exception))), "NullReferenceException");
}

TEST(TextAssets, BinaryFormIsNameThenScriptThenPath)
{
    TextAsset* asset = NewTextAsset();
    asset->SetName("notes");
    asset->SetScript(std::string("ab\0c\xFF", 5), true);
    asset->SetPathName("Assets/notes.bytes");
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*asset, bytes, 0);

    // Each string: 32-bit length, the bytes, zero padding to 4.
    auto readString = [&](size_t& at) {
        // Puts the length together from single bytes, lowest first, so the check depends neither
        // on the host's byte order nor on the engine's own reader.
        uint32_t length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        std::string text(bytes.begin() + at + 4, bytes.begin() + at + 4 + length);
        // Rounds the text up to a multiple of 4: five bytes of "notes" take 8, so with the length
        // field the offset moves from 0 to 12.
        at += 4 + (length + 3) / 4 * 4;
        return text;
    };
    size_t at = 0;
    EXPECT_EQ(readString(at), "notes");
    EXPECT_EQ(readString(at), std::string("ab\0c\xFF", 5));
    EXPECT_EQ(readString(at), "Assets/notes.bytes");
    // The three strings take 12, 12 and 24 bytes, and nothing may follow them.
    EXPECT_EQ(at, bytes.size());

    TextAsset* copy = NewTextAsset();
    // The round trip through the engine's reader comes second, since a writer and a reader that
    // shared a mistake would still agree with each other.
    DeserializeObjectFromBytes(*copy, bytes, 0);
    EXPECT_STREQ(copy->GetName(), "notes");
    EXPECT_EQ(copy->GetScript(), asset->GetScript());
    EXPECT_EQ(copy->GetPathName(), "Assets/notes.bytes");
    DestroyObject(asset);
    DestroyObject(copy);
}
