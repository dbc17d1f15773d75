// Native code meeting scripts in the embedded runtime with the real
// NorvaEngine.dll: queued messages delivered to game objects (and the console
// lines of those that find no object or no receiver), and the platform objects
// scripts bind by name through DllImport("__Internal").
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <string>
#include "Classes/ScriptCallbacks.h"
#include "Classes/ScriptModules.h"
#include "Classes/ScriptNativeHelpers.h"
#include "Platform/Services/PlatformObject.h"
#include "Platform/Services/ScriptMessageQueue.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
std::string RunNative(const char* method, const char* text = nullptr)
{
    std::string result;
    RunCollectorUnsafe([&] {
        if (text == nullptr)
            result = RunScenario("ScriptNativeScenarios", method);
        else
            result = RunScenario("ScriptNativeScenarios", method,
                                 reinterpret_cast<ScriptingObjectPtr>(mono_string_new(mono_domain_get(), text)));
    });
    return result;
}

std::string Joined(const std::vector<std::string>& prints)
{
    std::string text;
    for (const std::string& print : prints)
        text += print;
    return text;
}

TEST(ScriptMessages, EachMessageReachesItsReceiverOrLeavesAConsoleLine)
{
    ASSERT_EQ(RunNative("MakeMessageTargets"), "");
    LogCapture log;
    const char json[] = "{\n  \"method\": \"buy\",\n  \"name\": \"caf\xc3\xa9 \xe2\x82\xac\"\n}\n";
    const char* const messages[][3] = {
        {"Global", "NativeCallBack", json},
        {"", "NativeCallBack", "empty name"},
        {"Nobody", "NativeCallBack", "unknown object"},
        {"Deaf", "NativeCallBack", "no such method"},
        {"Sleeping", "NativeCallBack", "inactive"},
        {"Global", "Missing", "other method"},
        {"Parent/Child", "NativeCallBack", "by path"},
        {"/Child", "NativeCallBack", "not a root"},
    };
    for (const auto& m : messages)
        SendScriptMessage(m[0], m[1], m[2]);
    RunCollectorUnsafe([] { DispatchScriptMessages(); });
    EXPECT_EQ(Joined(log.TakePrints()),
              "SendMessage: object  not found!\n"
              "SendMessage: object Nobody not found!\n"
              "SendMessage: object Deaf does not have receiver for function NativeCallBack!\n"
              "SendMessage: object Sleeping not found!\n"
              "SendMessage: object Global does not have receiver for function Missing!\n"
              "SendMessage: object /Child not found!\n");
    EXPECT_EQ(RunNative("ExpectReceived", (std::string("Global:") + json + "|Child:by path").c_str()), "");

    // Every message was dropped: the next frame delivers and prints nothing.
    EXPECT_EQ(ScriptMessageQueue::Get().GetCount(), 0u);
    log.Clear();
    RunCollectorUnsafe([] { DispatchScriptMessages(); });
    EXPECT_EQ(Joined(log.TakePrints()), "");
    ASSERT_EQ(RunNative("DestroyMessageTargets"), "");
}

// The engine assembly's DllImport("__Internal") entry points all resolve in
// this program, as start-up's own check of the table finds.
TEST(ScriptNativeHelpers, EveryEntryPointScriptsBindResolves)
{
    std::string error;
    EXPECT_TRUE(RegisterScriptModules(error)) << error;
    EXPECT_EQ(RunNative("EveryInternalEntryPointResolves"), "");
}

TEST(ScriptNativeHelpers, WrappersHoldTheObjectsTheyRead)
{
    PlatformError* error = new PlatformError(-1009, "The Internet connection appears to be offline.", "No route to host");
    PlatformNotification* notification = new PlatformNotification("kNorvaOnOpenURL");
    ASSERT_EQ(RunNative("WrapError", std::to_string(reinterpret_cast<intptr_t>(error)).c_str()), "");
    EXPECT_EQ(error->GetRetainCount(), 2);
    // The maker lets go; the wrapper's reference keeps the error readable.
    error->Retain();
    error->Release();
    ASSERT_EQ(RunNative("ReadError"), "");
    ASSERT_EQ(RunNative("WrapNotification", std::to_string(reinterpret_cast<intptr_t>(notification)).c_str()), "");
    EXPECT_EQ(notification->GetRetainCount(), 2);
    ASSERT_EQ(RunNative("DropWrappers"), "");
    EXPECT_EQ(error->GetRetainCount(), 1);
    EXPECT_EQ(notification->GetRetainCount(), 1);
    error->Release();
    notification->Release();

    // Null handles answer the neutral values.
    EXPECT_EQ(NorvaNSObject_RetainObject(nullptr), nullptr);
    NorvaNSObject_ReleaseObject(nullptr);
    EXPECT_EQ(NorvaNSError_Code(nullptr), 0);
    EXPECT_EQ(NorvaNSError_Description(nullptr), nullptr);
    EXPECT_EQ(NorvaNSError_Reason(nullptr), nullptr);
    EXPECT_EQ(NorvaNSNotification_Name(nullptr), nullptr);
}
}
