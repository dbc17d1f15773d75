// Exceptions raised from internal calls reach scripts; exceptions raised by
// scripts are caught and logged with the script's file and line.
#include <gtest/gtest.h>
#include "HostTestEnvironment.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntimeHooks.h"

namespace
{
// Runs one probe in script and returns its text in the form "type|message". The cast holds because
// the probe hands back a string. A refused call gives null, which converts to an empty string, so
// a broken call shows up as a mismatch and not as a crash.
std::string CatchRaised(int kind, const std::string& message)
{
    ScriptingInvocation call(HostMethod(HostScriptClass("RaiseProbe"), "Catch"));
    call.arguments.AddInt(kind);
    call.arguments.AddString(message.c_str());
    return ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(call.CheckAndInvoke()));
}
}

// Each kind selects one way of raising, and all of them receive the same text "bad". Kinds 5 and 6
// still expect an empty message and "(null)", so what is caught depends on how the raise was made
// and not only on the text passed in. Kind 8 expects "none", the answer when nothing is caught.
TEST(ScriptExceptions, RaiseFamilyReachesTheCallingScript)
{
    struct Case
    {
        int kind;
        const char* expected;
    };
    const Case cases[] = {
        {0, "System.NullReferenceException|bad"},
        {1, "System.ArgumentException|bad"},
        {2, "System.IndexOutOfRangeException|bad"},
        {3, "System.Security.SecurityException|bad"},
        {4, "NorvaEngine.NorvaException|bad"},
        {5, "System.NullReferenceException|"},
        {6, "System.NullReferenceException|(null)"},
        // Pending: thrown when the internal call has returned.
        {7, "System.InvalidOperationException|bad"},
        {8, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatchRaised(c.kind, "bad"), c.expected) << c.kind;
    // The caller carries on after each raise.
    EXPECT_EQ(CatchRaised(1, "again"), "System.ArgumentException|again");
}

// One place of the buffer goes to the terminator, so the script sees
// kScriptingExceptionMessageSize - 1 characters. The input has to be at least that long: if the
// constant grew beyond 6001, the expected text would be longer than the 6000 characters sent.
TEST(ScriptExceptions, RaisedMessagesAreCutToTheBuffer)
{
    std::string result = CatchRaised(1, std::string(6000, 'x'));
    EXPECT_EQ(result, "System.ArgumentException|" + std::string(kScriptingExceptionMessageSize - 1, 'x'));
}

TEST(ScriptExceptions, ScriptExceptionIsLoggedWithFileAndLineAndTheCallerGoesOn)
{
    ScriptingClassPtr thrower = HostScriptClass("Thrower");
    // The counter is static and keeps its value between tests, so only the difference is compared.
    int callsBefore = ReadStaticInt(thrower, "Calls");
    HostLog().Clear();
    ScriptingInvocation call(HostMethod(thrower, "Throw"));
    call.objectInstanceIDContextForException = 1234;
    ScriptingExceptionPtr exception = nullptr;
    // An invocation whose script throws returns null and hands the exception out twice: through
    // the pointer and in call.exception.
    EXPECT_EQ(call.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(call.exception, exception);
    // The counter moved by one, so the null result came from a method that really ran and not from
    // a refused call.
    EXPECT_EQ(ReadStaticInt(thrower, "Calls"), callsBefore + 1);

    std::vector<CapturedLogEntry> entries = HostLog().Entries();
    // Must stop the test on failure, because the lines below index the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: boom");
    EXPECT_EQ(entries[0].type, kLogTypeException);
    // Path and line come from the host helpers, so editing or moving the script source does not
    // break the expectation.
    EXPECT_NE(entries[0].stackTrace.find("HostTests.Thrower.Throw () (at " + HostThrowerSourcePath() + ":" +
                                         std::to_string(HostThrowSiteLine()) + ")\n"),
              std::string::npos)
        << entries[0].stackTrace;
    // The console shows the throw site in a second format, separate from the frame text in the
    // stack trace.
    std::string where = "(Filename: " + HostThrowerSourcePath() + " Line: " + std::to_string(HostThrowSiteLine()) + ")";
    EXPECT_NE(HostConsole().find(where), std::string::npos) << HostConsole();

    // The engine carries on: the next call runs normally.
    ScriptingInvocation next(HostMethod(thrower, "Answer"));
    EXPECT_EQ(*static_cast<int*>(UnboxScriptingObject(next.CheckAndInvoke())), 42);
}

TEST(ScriptExceptions, ExtractionGivesMessageTracesFileAndLine)
{
    ScriptingInvocation call(HostMethod(HostScriptClass("Thrower"), "Throw"));
    // With logging off the exception only comes back through the pointer. The empty log checked
    // below depends on this.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    HostLog().Clear();
    call.Invoke(&exception);
    EXPECT_TRUE(HostLog().Entries().empty());
    ASSERT_NE(exception, nullptr);

    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    EXPECT_EQ(info.message, "InvalidOperationException: boom");
    EXPECT_EQ(info.errorNum, 0);
    EXPECT_EQ(info.file, HostThrowerSourcePath());
    EXPECT_EQ(info.line, HostThrowSiteLine());
    // The runtime's own trace, and the engine's one line per frame made from it.
    const std::string location = HostThrowerSourcePath() + ":" + std::to_string(HostThrowSiteLine());
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test. The offset after "[0x" is left out because it depends on the compiled script.
    EXPECT_EQ(info.stackTrace.rfind("  at HostTests.Thrower.Throw () [0x", 0), 0u) << info.stackTrace;
    EXPECT_NE(info.stackTrace.find(" in " + location), std::string::npos) << info.stackTrace;
    EXPECT_EQ(info.strippedStackTrace, "HostTests.Thrower.Throw () (at " + location + ")\n");

    HostLog().Clear();
    // Logging directly works even though the invocation itself had logging turned off. The prefix
    // is joined as it stands, so it has to bring its own separator.
    LogScriptingException(exception, 0, "Prefix: ");
    ASSERT_EQ(HostLog().Entries().size(), 1u);
    EXPECT_EQ(HostLog().Entries()[0].message, "Prefix: InvalidOperationException: boom");
}

// The project folder is static state in the managed class, and other tests need it to get file and
// line. It must be set again before this test ends, so the checks in between use EXPECT, which
// does not leave the test early.
TEST(ScriptExceptions, FailingPostprocessLeavesTheTextAsItWas)
{
    // Without a project folder the managed post-processing cannot run.
    ScriptingClassPtr utility = HostEngineClass("StackTraceUtility");
    ScriptingInvocation unset(HostMethod(utility, "SetProjectFolder"));
    unset.arguments.AddObject(nullptr);
    unset.CheckAndInvoke();

    std::string result = "unchanged";
    HostLog().Clear();
    PostprocessStacktrace("some trace", result);
    // A failure leaves the output argument untouched, so callers can fill it with a fallback
    // beforehand.
    EXPECT_EQ(result, "unchanged");
    EXPECT_EQ(CountHostConsole("Failed to postprocess stacktrace\n"), 1);

    // Without post-processing the file and line come from nothing.
    ScriptingInvocation call(HostMethod(HostScriptClass("Thrower"), "Throw"));
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    EXPECT_EQ(info.strippedStackTrace, "");
    EXPECT_EQ(info.file, "");
    // -1 marks an unknown line, which differs from the 0 that a location with an empty line number
    // gives.
    EXPECT_EQ(info.line, -1);

    // With the folder back, each line of the text comes back ended by a line feed.
    ScriptingInvocation restore(HostMethod(utility, "SetProjectFolder"));
    const std::string projectFolder = HostDataFolder() + "/";
    restore.arguments.AddString(projectFolder.c_str());
    restore.CheckAndInvoke();
    PostprocessStacktrace("some trace", result);
    EXPECT_EQ(result, "some trace\n");
}

TEST(ScriptExceptions, FileAndLineFromStackTraceText)
{
    // A null file stands for the path below the base directory, which is only known at run time.
    // The answer is true in just the two rows whose first located frame has a drive letter.
    struct Case
    {
        const char* trace;
        bool answer;
        const char* file;
        int line;
    };
    const std::string base = GetBaseDirectory();
    // Needs a name of its own, because the table keeps only a pointer into this string.
    const std::string inProject = "A:Run () (at " + base + "/Scripts/A.cs:7)\n";
    // Backslashes come back as forward slashes. In "  -5x" the spaces are skipped and reading
    // stops at the x, giving -5. With no digits the line is 0, and without the closing bracket
    // neither output is written.
    const Case cases[] = {
        {"A:Run ()\nB:Call ()\n", false, "unset", 99},
        {"A:Run () (at Assets/A.cs:12)\nB:Call () (at Assets/B.cs:30)\n", false, "Assets/A.cs", 12},
        {"A:Run () (at Assets\\Sub\\A.cs:  -5x)\n", false, "Assets/Sub/A.cs", -5},
        {"A:Run () (at Assets/A.cs:)\n", false, "Assets/A.cs", 0},
        {"A:Run () (at Assets/A.cs\n", false, "unset", 99},
        // A drive-letter frame gives way to the first later ordinary frame.
        {"A:Run () (at C:\\Build\\A.cs:3)\nB:Call () (at D:/x/B.cs:4)\nC:Go () (at Assets/C.cs:5)\n", true, "Assets/C.cs", 5},
        {"A:Run () (at C:\\Build\\A.cs:3)\n", true, "C:/Build/A.cs", 3},
        {inProject.c_str(), false, nullptr, 7},
    };
    for (const Case& c : cases)
    {
        // Preset to values that no trace contains, so an output left alone can be told from one
        // that was written.
        std::string file = "unset";
        int line = 99;
        EXPECT_EQ(ExtractFileAndLineFromStackTrace(c.trace, line, file), c.answer) << c.trace;
        EXPECT_EQ(file, c.file != nullptr ? std::string(c.file) : base + "/Scripts/A.cs") << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
    }
}

// With the scripting module's hooks empty the helpers behave as with no manager:
// nothing is extracted or post-processed, and lookups by name find nothing.
TEST(ScriptExceptions, EmptyRuntimeHooksFallBackAsWithoutAManager)
{
    // The exception has to be raised while the hooks are still filled; only its extraction is
    // tried without them.
    ScriptingInvocation call(HostMethod(HostScriptClass("Thrower"), "Throw"));
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    ASSERT_NE(exception, nullptr);

    // A copy, taken before the slot is overwritten, since it is the only way back to the working
    // hooks.
    const ScriptingRuntimeHooks saved = GetScriptingRuntimeHooks();
    ScriptingRuntimeHooksSlot().Fill(ScriptingRuntimeHooks());

    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    std::string result = "unchanged";
    PostprocessStacktrace("some trace", result);
    HostLog().Clear();
    // Another test finds this same class and method by name, so a null here is due to the empty
    // hooks.
    ScriptingObjectPtr found = CallStaticMethod("StackTraceUtility", "SetProjectFolder", nullptr);
    ScriptingInvocation byName("MonoHostTestScripts.dll", "HostTests", "Thrower", "Throw");

    // Hooks go back before anything is checked. The results wait in locals, so no failed check can
    // leave later tests without hooks.
    ScriptingRuntimeHooksSlot().Fill(saved);

    EXPECT_EQ(info.message, "");
    EXPECT_EQ(info.stackTrace, "");
    EXPECT_EQ(result, "unchanged");
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(CountHostConsole(
                  "Couldn't call method SetProjectFolder because the class StackTraceUtility or method couldn't be found."),
              1);
    EXPECT_TRUE(byName.method.IsNull());

    // Restored, the same calls reach the managers again.
    ExtractExceptionInfo(exception, info);
    EXPECT_NE(info.message, "");
}
