// The UI kit's markup and layout fuzz entry: the bytes become a text that
// UIKitTextCases.FuzzText sends through tag stripping, line breaking,
// measuring, geometry, character positions, caret and selection, and a
// label's fitting and effects.
#include "tests/scripts/plugins/uikit/Fuzz/UIKitMarkupFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// Found once by the initializer and used by each run; a non-null value also marks the setup as
// done.
MonoMethod* gFuzzText = nullptr;
}

void FuzzUIKitMarkupInitialize(const char* fixturesDir, const char* pluginsDll, const char* testScriptsDll)
{
    if (gFuzzText != nullptr)
        return;
    std::string error;
    // With a null folder the start is skipped, so the lookup below needs a world that is already
    // running.
    if (fixturesDir != nullptr && !StartScriptFixtureWorld(fixturesDir, error, {pluginsDll, testScriptsDll}))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    MonoClass* cases = GetMonoManager().GetClassInAssembly("UIKitTestScripts.dll", "UIKitTests", "UIKitTextCases");
    // The 1 is the parameter count; a missing class and a missing method both end in the abort
    // below.
    gFuzzText = cases != nullptr ? mono_class_get_method_from_name(cases, "FuzzText", 1) : nullptr;
    if (gFuzzText == nullptr)
    {
        std::fprintf(stderr, "no UIKitTests.UIKitTextCases.FuzzText\n");
        std::abort();
    }
}

std::string FuzzUIKitMarkupOneInput(const uint8_t* data, size_t size)
{
    std::vector<mono_unichar2> text;
    for (size_t i = 0; i < size; ++i)
    {
        // Low byte first: FF 41 30 gives 0x3041. An FF with fewer than two bytes after it stays
        // the character 0xFF.
        if (data[i] == 0xFF && i + 2 < size)
        {
            text.push_back(mono_unichar2(data[i + 1] | data[i + 2] << 8));
            i += 2;
        }
        else
            text.push_back(data[i]);
    }
    // The length is passed explicitly, so zero codes stay inside the text instead of ending it.
    MonoString* managed = mono_string_new_utf16(mono_domain_get(), text.data(), int32_t(text.size()));
    void* arguments[1] = {managed};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(gFuzzText, nullptr, arguments, &exception);
    // The prefix keeps the answer non-empty even for an exception without text, so the caller
    // still sees a failure.
    if (exception != nullptr)
        return "raised: " + ScriptingStringToStdString(mono_object_to_string(exception, nullptr));
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "";
}
