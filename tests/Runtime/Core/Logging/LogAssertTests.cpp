// Log reporter: classification, console block format, callbacks, hooks and the helpers.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Checks the log reporter by recording what reaches its console hook and its script callback, then
// comparing the records with expected text and types. The recording functions are installed as
// plain function pointers, so they share the file-level vectors and hook result with the tests.
// The fixture clears that state and installs the console hook before each test, then takes the
// hooks out again; tests that need the script callback install it themselves. The parameterised
// suites run one body over a table of modes, short calls or block formats, and the short-call
// tests read their entries through LogCapture instead.
struct ConsoleWrite
{
    LogType type;
    std::string text;
};

struct CallbackCall
{
    std::string message;
    std::string stackTrace;
    LogType type;
};

std::vector<ConsoleWrite> gConsole;
std::vector<CallbackCall> gCallbacks;
// What RecordingHook returns to the reporter: with 0 the text is kept off standard output, with 1
// it is written there as well.
int gHookResult = 0;

int RecordingHook(LogType type, const char* format, va_list args)
{
    char buffer[16384];
    // Formats at most 16383 characters and a terminator, so longer text would be recorded cut
    // short rather than overrun the buffer.
    vsnprintf(buffer, sizeof(buffer), format, args);
    gConsole.push_back({type, buffer});
    return gHookResult;
}

void RecordingCallback(const char* message, const char* stackTrace, LogType type)
{
    // Copies both strings into the record, so the tests can read them after the reporter's
    // pointers have gone out of use.
    gCallbacks.push_back({message, stackTrace, type});
}

class LogAssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gConsole.clear();
        gCallbacks.clear();
        gHookResult = 0;
        SetConsolePrintHook(RecordingHook);
    }

    void TearDown() override
    {
        // The hooks are global to the reporter, so one left in place would also act on later
        // tests, including those that don't use this fixture.
        SetConsolePrintHook(nullptr);
        SetScriptLogCallback(nullptr, false);
        SetLogPreprocessCallback(nullptr);
    }
};
}

// One mode with its two expected results: logType is what the callback and the entry counter see,
// printerType is what the console hook sees. The two can differ, as with 0x1000, a warning that
// goes through the error printer.
struct ModeCase
{
    LogMode mode;
    LogType logType;
    LogType printerType;
};

class LogModeTest : public LogAssertTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(LogModeTest, ModeGivesLogTypeAndConsolePrinter)
{
    const ModeCase& c = GetParam();
    SetScriptLogCallback(RecordingCallback, true);
    // The fixture doesn't reset this counter and earlier tests add to it, so the check compares
    // with the value before the call.
    const int before = GetDispatchedLogEntryCount(c.logType);
    LogString("message", 0, "", 1, c.mode, 0, 0);
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].type, c.logType);
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0].type, c.printerType);
    // The entry is counted by its own type, whichever printer wrote it.
    EXPECT_EQ(GetDispatchedLogEntryCount(c.logType), before + 1);
}

// Modes written as numbers try single bits and mixtures that the named modes don't cover. For
// example 0x6 sets 0x2 and 0x4 and gives an assert through the log printer, and 0x0, with no bit
// set, is still expected to have a type and a printer.
INSTANTIATE_TEST_SUITE_P(
    Modes, LogModeTest,
    ::testing::Values(ModeCase{LogMode::Error, kLogTypeError, kLogTypeError},
                      ModeCase{LogMode::Assert, kLogTypeAssert, kLogTypeAssert},
                      ModeCase{LogMode::Info, kLogTypeLog, kLogTypeLog},
                      ModeCase{LogMode::ScriptingWarning, kLogTypeWarning, kLogTypeWarning},
                      ModeCase{LogMode(0x80), kLogTypeWarning, kLogTypeWarning},
                      ModeCase{LogMode(0x1000), kLogTypeWarning, kLogTypeError},          // warning through the error printer
                      ModeCase{LogMode::ScriptCacheError, kLogTypeError, kLogTypeLog},    // error through the log printer
                      ModeCase{LogMode::ScriptException, kLogTypeException, kLogTypeLog}, // script exception
                      ModeCase{LogMode::FailedCheck, kLogTypeError, kLogTypeError},
                      ModeCase{LogMode::ErrorWithoutStackTrace, kLogTypeError, kLogTypeError},
                      ModeCase{LogMode(0x100000), kLogTypeError, kLogTypeError},
                      ModeCase{LogMode::ScriptApiError, kLogTypeError, kLogTypeError},
                      ModeCase{LogMode::ScriptApiWarning, kLogTypeWarning, kLogTypeWarning},
                      ModeCase{LogMode::ScriptApiLog, kLogTypeLog, kLogTypeLog},
                      ModeCase{LogMode(0x202), kLogTypeAssert, kLogTypeWarning}, // assert bit loses the printer to 0x280
                      ModeCase{LogMode(0x6), kLogTypeAssert, kLogTypeLog}, ModeCase{LogMode(0x0), kLogTypeLog, kLogTypeError}));

// Each short call reports its kind with an empty file, the given line and context.
struct ShortCallCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters gtest accepts in names.
    const char* name;
    // Lambdas without captures convert to this pointer, which gives the four calls one signature
    // although some are passed a const char* and others a std::string.
    void (*call)(const char* message, int line, int context);
    LogMode mode;
    LogType logType;
};

class ShortCallTest : public LogAssertTest, public ::testing::WithParamInterface<ShortCallCase>
{
};

TEST_P(ShortCallTest, ReportsItsModeLineAndContext)
{
    const ShortCallCase& c = GetParam();
    LogCapture capture;
    c.call("short", 77, 5);
    const std::string text = "text";
    // The second report has its own line number, so the check on entry 1 shows that the line comes
    // from each call and isn't kept from the first.
    c.call(text.c_str(), 78, 0);
    ASSERT_EQ(capture.Count(), 2u);
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, "short");
    EXPECT_EQ(entry.mode, c.mode);
    EXPECT_EQ(entry.file, "");
    EXPECT_EQ(entry.line, 77);
    EXPECT_EQ(entry.context, 5);
    EXPECT_EQ(entry.type, c.logType);
    EXPECT_EQ(capture.Entries()[1].line, 78);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShortCallTest,
    ::testing::Values(ShortCallCase{"Error", [](const char* m, int l, int c) { LogError(m, l, c); }, LogMode::Error,
                                    kLogTypeError},
                      ShortCallCase{"Warning", [](const char* m, int l, int c) { LogWarning(std::string(m), l, c); },
                                    LogMode::ScriptingWarning, kLogTypeWarning},
                      ShortCallCase{"Info", [](const char* m, int l, int c) { LogInfo(m, l, c); }, LogMode::Info, kLogTypeLog},
                      ShortCallCase{"Assertion", [](const char* m, int l, int c) { LogAssertion(std::string(m), l, c); },
                                    LogMode::Assert, kLogTypeAssert}),
    [](const ::testing::TestParamInfo<ShortCallCase>& info) { return std::string(info.param.name); });

TEST(LogShortCallTest, FailedCheckHasNoContext)
{
    LogCapture capture;
    // This call takes only a text and a line, so the context in the entry is expected to be 0.
    LogFailedCheck(std::string("m_Size < limit"), 12);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].mode, LogMode::FailedCheck);
    EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
    EXPECT_EQ(capture.Entries()[0].line, 12);
    EXPECT_EQ(capture.Entries()[0].context, 0);
}

struct FormatCase
{
    const char* name;
    const char* consoleTrace; // null: dispatched without a console trace
    // With 0 the error part is left out of the block; 5 gives "(Error: 5 Filename:  Line: 10)".
    int errorNum;
    const char* file;
    int line;
    const char* expected;
};

class ConsoleFormatTest : public LogAssertTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(ConsoleFormatTest, WritesTheExactBlockToStandardOutput)
{
    const FormatCase& c = GetParam();
    // The fixture's hook would return 0 and keep the block off standard output, so it has to go
    // before the capture starts.
    SetConsolePrintHook(nullptr);
    ::testing::internal::CaptureStdout();
    DispatchLogEntry("Something failed", "", c.consoleTrace, c.errorNum, c.file, c.line, LogMode::Error, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
}

// An empty trace and a null trace give different layouts. An empty one still puts the file part on
// a line of its own and ends with a blank line; a null one keeps everything on one line with a
// single line feed.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConsoleFormatTest,
    ::testing::Values(FormatCase{"EmptyTraceEmptyFile", "", 0, "", 36, "Something failed\n \n(Filename:  Line: 36)\n\n"},
                      FormatCase{"ErrorNumber", "", 5, "", 10, "Something failed\n \n(Error: 5 Filename:  Line: 10)\n\n"},
                      FormatCase{"NoTrace", nullptr, 0, "Foo.cpp", 3, "Something failed (Filename: Foo.cpp Line: 3)\n"},
                      FormatCase{"NoTraceErrorNumber", nullptr, 7, "Foo.cpp", 4,
                                 "Something failed (Error: 7 Filename: Foo.cpp Line: 4)\n"},
                      FormatCase{"Trace", "at A()\nat B()", 0, "Bar.cs", 12,
                                 "Something failed\nat A()\nat B() \n(Filename: Bar.cs Line: 12)\n\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(LogAssertTest, LogStringAlwaysPrintsTheLineFeedAfterTheMessage)
{
    // LogString is given no trace, and the expected block is the one for an empty trace, not the
    // one-line form for a null trace.
    LogString("Engine error", 0, "", 36, LogMode::Error, 0, 0);
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0].text, "Engine error\n \n(Filename:  Line: 36)\n\n");
}

TEST_F(LogAssertTest, ErrorStringMacroReportsWithEmptyFile)
{
    SetScriptLogCallback(RecordingCallback, true);
    ErrorString(std::string("Bad ") + "thing");
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].message, "Bad thing");
    EXPECT_EQ(gCallbacks[0].type, kLogTypeError);
    ASSERT_EQ(gConsole.size(), 1u);
    // The macro supplies its own line number, so only the text before it is compared. rfind with
    // position 0 can match only at the start, which makes a result of 0 mean "begins with".
    EXPECT_EQ(gConsole[0].text.rfind("Bad thing\n \n(Filename:  Line: ", 0), 0u);
}

namespace
{
// Traces, file and line come in by reference, so what is written here replaces what the reporter
// goes on with. The two traces get different text so that a mix-up between callback and console
// would show.
void TracingPreprocess(const std::string& message, std::string& callbackTrace, std::string& consoleTrace, int errorNum,
                       std::string& file, int& line, LogMode mode, int context)
{
    callbackTrace = "callback trace for " + message;
    consoleTrace = "console trace";
    file = "Assets/Script.cs";
    line = 99;
}
}

TEST_F(LogAssertTest, PreprocessHookFillsTracesAndMovesFileAndLine)
{
    SetScriptLogCallback(RecordingCallback, true);
    SetLogPreprocessCallback(TracingPreprocess);
    LogString("Oops", 0, "", 1, LogMode::Error, 0, 0);
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].message, "Oops");
    EXPECT_EQ(gCallbacks[0].stackTrace, "callback trace for Oops");
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0].text, "Oops\nconsole trace \n(Filename: Assets/Script.cs Line: 99)\n\n");
}

namespace
{
void ReentrantCallback(const char* message, const char* stackTrace, LogType type)
{
    gCallbacks.push_back({message, stackTrace, type});
    // Reports again while the reporter is still inside this callback. If nested reports were let
    // through, each would call the callback again without end.
    LogString("from inside the callback", 0, "", 2, LogMode::Error, 0, 0);
}
}

TEST_F(LogAssertTest, LogFromInsideTheCallbackIsDropped)
{
    SetScriptLogCallback(ReentrantCallback, true);
    LogString("outer", 0, "", 1, LogMode::Error, 0, 0);
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].message, "outer");
    // The nested report must be missing from the console too, not only from the callback records.
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0].text.rfind("outer\n", 0), 0u);

    // The drop is only for the nested call: the next report goes through again.
    LogString("next", 0, "", 1, LogMode::Error, 0, 0);
    EXPECT_EQ(gCallbacks.size(), 2u);
    EXPECT_EQ(gConsole.size(), 2u);
}

TEST_F(LogAssertTest, CallbackRunsOffTheMainThreadOnlyWhenAllowed)
{
    for (bool anyThread : {false, true})
    {
        gConsole.clear();
        gCallbacks.clear();
        SetScriptLogCallback(RecordingCallback, anyThread);
        std::thread worker([] { LogString("from a worker", 0, "", 1, LogMode::ScriptingWarning, 0, 0); });
        // The worker writes the shared vectors without a lock, so it must have finished before the
        // checks read them.
        worker.join();
        // The flag governs only the callback; the console gets the worker's message in both
        // passes.
        EXPECT_EQ(gConsole.size(), 1u) << anyThread;
        EXPECT_EQ(gCallbacks.size(), anyThread ? 1u : 0u) << anyThread;
    }
    // The main thread always gets the callback.
    gCallbacks.clear();
    SetScriptLogCallback(RecordingCallback, false);
    LogString("from main", 0, "", 1, LogMode::ScriptingWarning, 0, 0);
    EXPECT_EQ(gCallbacks.size(), 1u);
}

TEST_F(LogAssertTest, ConsoleHookResultDecidesTheStandardOutputWrite)
{
    for (int hookResult : {0, 1})
    {
        gConsole.clear();
        gHookResult = hookResult;
        ::testing::internal::CaptureStdout();
        PrintConsole("value %d\n", 42);
        std::string out = ::testing::internal::GetCapturedStdout();
        // The hook is called once whichever result it returns; only the later write to standard
        // output depends on that result.
        ASSERT_EQ(gConsole.size(), 1u);
        EXPECT_EQ(gConsole[0].type, kLogTypePlain);
        EXPECT_EQ(gConsole[0].text, "value 42\n");
        EXPECT_EQ(out, hookResult == 1 ? "value 42\n" : "") << hookResult;
    }
}

TEST_F(LogAssertTest, ConsolePrintersHandTheirLogTypeToTheHook)
{
    PrintConsoleLog("a");
    PrintConsoleWarning("b");
    PrintConsoleAssert("c");
    PrintConsoleError("d");
    PrintConsole("e");
    ASSERT_EQ(gConsole.size(), 5u);
    EXPECT_EQ(gConsole[0].type, kLogTypeLog);
    EXPECT_EQ(gConsole[1].type, kLogTypeWarning);
    EXPECT_EQ(gConsole[2].type, kLogTypeAssert);
    EXPECT_EQ(gConsole[3].type, kLogTypeError);
    // PrintConsole has a type of its own, distinct from the kLogTypeLog that PrintConsoleLog hands
    // over.
    EXPECT_EQ(gConsole[4].type, kLogTypePlain);
}

TEST_F(LogAssertTest, PrintConsoleLinesSkipsRunsOfLineBreaks)
{
    // Breaks at the start and doubled breaks between the words must not give empty records, and
    // every record ends in a single line feed whichever break the input used.
    PrintConsoleLines("\r\n\nhello\r\n\r\nworld\n");
    ASSERT_EQ(gConsole.size(), 2u);
    EXPECT_EQ(gConsole[0].text, "hello\n");
    EXPECT_EQ(gConsole[1].text, "world\n");
    EXPECT_EQ(gConsole[0].type, kLogTypePlain);
}

TEST_F(LogAssertTest, PrintConsoleLinesCutsLongLines)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += static_cast<char>('a' + i % 26);
    PrintConsoleLines(text.c_str());
    // Each piece holds 1023 characters and a line feed: 3000 is 1023 + 1023 + 954, so the last
    // record is 955 long. The repeating alphabet makes a piece cut at the wrong place differ from
    // its expected text.
    ASSERT_EQ(gConsole.size(), 3u);
    EXPECT_EQ(gConsole[0].text, text.substr(0, 1023) + "\n");
    EXPECT_EQ(gConsole[1].text, text.substr(1023, 1023) + "\n");
    EXPECT_EQ(gConsole[2].text, text.substr(2046) + "\n");
    EXPECT_EQ(gConsole[2].text.size(), 955u);

    gConsole.clear();
    // With a limit of 3 the seven letters split into 3, 3 and 1. The line feed starts a new piece,
    // so "g" is not filled up with "hi".
    PrintConsoleLines("abcdefg\nhi", 3);
    ASSERT_EQ(gConsole.size(), 4u);
    EXPECT_EQ(gConsole[0].text, "abc\n");
    EXPECT_EQ(gConsole[1].text, "def\n");
    EXPECT_EQ(gConsole[2].text, "g\n");
    EXPECT_EQ(gConsole[3].text, "hi\n");
}

TEST_F(LogAssertTest, PrintConsoleLinesWithNoRoomPerLineUsesTheDefault)
{
    // A limit of 0 would never advance through the text.
    PrintConsoleLines("short line", 0);
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0].text, "short line\n");
}

TEST_F(LogAssertTest, FormatStringCutsAt10239Characters)
{
    std::string big(20000, 'x');
    // Index 10238 is the 10239th character, the last one kept, so losing one character too many
    // would also lose the marker.
    big[10238] = 'y';
    std::string result = FormatString("%s", big.c_str());
    EXPECT_EQ(result.size(), 10239u);
    EXPECT_EQ(result, big.substr(0, 10239));
    EXPECT_EQ(FormatString("%d-%s", 7, "seven"), "7-seven");
}

TEST_F(LogAssertTest, SmallHelpers)
{
    // The smallest int is written as a subtraction because 2147483648 itself doesn't fit in an
    // int.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(GetConsoleLogPath(), "");
}
