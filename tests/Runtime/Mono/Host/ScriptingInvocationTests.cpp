// Checked invocation: argument passing, the call checks and their texts, static
// calls by name.
#include <gtest/gtest.h>
#include "HostTestEnvironment.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
// Answers -1 for a null result, a value no test here expects, so a failed call shows as a
// mismatch. Any other result must be a boxed int, since the type is not checked.
int UnboxInt(ScriptingObjectPtr result) { return result != nullptr ? *static_cast<int*>(UnboxScriptingObject(result)) : -1; }
}

TEST(ScriptingInvocationCall, ArgumentsOfEveryKindArrive)
{
    ScriptingClassPtr thrower = HostScriptClass("Thrower");
    // Arguments are matched by position, so they must be added in the order of the method's
    // parameters.
    ScriptingInvocation add(HostMethod(thrower, "Add"));
    add.arguments.AddInt(40);
    add.arguments.AddInt(2);
    EXPECT_EQ(UnboxInt(add.CheckAndInvoke()), 42);

    ScriptingInvocation join(HostMethod(thrower, "Join"));
    join.arguments.AddString("text");
    // 1.5 is exact in binary, so the script prints it without rounding digits.
    join.arguments.AddFloat(1.5f);
    join.arguments.AddBoolean(true);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(join.CheckAndInvoke())), "text|1.5|True");

    ScriptingInvocation wide(HostMethod(thrower, "Wide"));
    // The low half comes first, then the high half: 0x00000001 and 0x80000000 make
    // 0x8000000000000001. Swapped halves, or a lost top bit, would give another number.
    wide.arguments.AddInt64(0x00000001u, 0x80000000u);
    ScriptingObjectPtr result = wide.CheckAndInvoke();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int64_t*>(UnboxScriptingObject(result)), static_cast<int64_t>(0x8000000000000001ull));

    ScriptingInvocation truth(HostMethod(thrower, "True"));
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(truth.InvokeReturningBool(&exception));
}

// A refused call returns null, just as a method that threw would, so the console text tells which
// rule was broken. Each text must appear exactly once.
TEST(ScriptingInvocationCall, IllFormedCallsAreRefusedWithTheirTexts)
{
    ScriptingClassPtr thrower = HostScriptClass("Thrower");
    ScriptingObjectPtr instance = ScriptingInstantiateObject(thrower);
    struct Case
    {
        ScriptingMethod method;
        ScriptingObjectPtr target;
        const char* text;
    };
    // The texts stop after "Line: " because the number that follows depends on where the check
    // sits in its source.
    const Case cases[] = {
        {ScriptingMethod(), nullptr, "Failed to call function because it was null (Filename:  Line: "},
        {HostMethod(thrower, "InstanceAnswer"), nullptr,
         "Failed to call instance function InstanceAnswer because the no object was provided (Filename:  Line: "},
        {HostMethod(thrower, "Answer"), instance,
         "Failed to call static function Answer because an object was provided (Filename:  Line: "},
    };
    for (const Case& c : cases)
    {
        // Compared again after the call, to show that a refusal did not run a method that counts
        // its calls.
        int calls = ReadStaticInt(thrower, "Calls");
        ScriptingInvocationNoArgs call(c.method);
        call.object = c.target;
        call.objectInstanceIDContextForException = 77;
        HostLog().Clear();
        EXPECT_EQ(call.CheckAndInvoke(), nullptr);
        EXPECT_EQ(CountHostConsole(c.text), 1) << HostConsole();
        EXPECT_EQ(ReadStaticInt(thrower, "Calls"), calls);
    }

    // The method refused above without a target now runs, so the missing object was the sole
    // reason.
    ScriptingInvocationNoArgs instanceCall(HostMethod(thrower, "InstanceAnswer"));
    instanceCall.object = instance;
    EXPECT_EQ(UnboxInt(instanceCall.CheckAndInvoke()), 43);
}

TEST(ScriptingInvocationCall, ArgumentsMustMatchTheParameters)
{
    ScriptingClassPtr thrower = HostScriptClass("Thrower");
    ScriptingObjectPtr engineObject = ScriptingInstantiateObject(HostEngineClass("GameObject"));
    // A string is a valid object but not of the class the parameter asks for, so it tests the
    // class check and not the null case.
    ScriptingObjectPtr notAnEngineObject = reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString("text"));

    ScriptingInvocation tooFew(HostMethod(thrower, "Add"));
    tooFew.arguments.AddInt(1);
    // Check only reports whether the call is well formed; it does not run the method, so it can be
    // asked beforehand.
    EXPECT_FALSE(tooFew.Check());

    ScriptingInvocation wrongClass(HostMethod(thrower, "Describe"));
    wrongClass.arguments.AddObject(notAnEngineObject);
    EXPECT_FALSE(wrongClass.Check());

    ScriptingInvocation derived(HostMethod(thrower, "Describe"));
    // A GameObject is accepted for a parameter of a base class, as an ordinary script call would
    // allow.
    derived.arguments.AddObject(engineObject);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(derived.CheckAndInvoke())), "GameObject");

    ScriptingInvocation null(HostMethod(thrower, "Describe"));
    // Null has no class to compare and is accepted for an object parameter; the script has to
    // handle it.
    null.arguments.AddObject(nullptr);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(null.CheckAndInvoke())), "null");

    // Extra arguments are dropped down to the method's parameter count.
    ScriptingInvocation first(HostMethod(thrower, "First"));
    first.arguments.AddInt(5);
    first.arguments.AddInt(6);
    first.arguments.AddInt(7);
    EXPECT_FALSE(first.Check());
    // Arguments are dropped from the end: of 5, 6 and 7 only the 5 stays, and the call then passes
    // the check that had just refused it.
    first.AdjustArgumentCountToMethod();
    EXPECT_EQ(first.arguments.GetCount(), 1);
    EXPECT_EQ(UnboxInt(first.CheckAndInvoke()), 5);
}

TEST(ScriptingInvocationCall, RaisingBooleanMethodAnswersFalseAndLogsOnce)
{
    ScriptingInvocation call(HostMethod(HostScriptClass("Thrower"), "ThrowingBool"));
    ScriptingExceptionPtr exception = nullptr;
    HostLog().Clear();
    // False may also be a method's real answer, so a caller has to look at the exception to tell
    // the two apart.
    EXPECT_FALSE(call.InvokeReturningBool(&exception));
    EXPECT_NE(exception, nullptr);
    ASSERT_EQ(HostLog().Entries().size(), 1u);
    EXPECT_EQ(HostLog().Entries()[0].message, "ArgumentException: no bool");
}

TEST(ScriptingInvocationCall, NamedInvocationsFindTheirMethods)
{
    ScriptingInvocation byNames("MonoHostTestScripts.dll", "HostTests", "Thrower", "Answer");
    EXPECT_EQ(UnboxInt(byNames.CheckAndInvoke()), 42);
    ScriptingInvocation byClass(HostScriptClass("Thrower"), "Answer");
    EXPECT_EQ(UnboxInt(byClass.CheckAndInvoke()), 42);
    // Building an invocation for an unknown class does not fail by itself; the null method is the
    // sign to look for.
    ScriptingInvocation missing("MonoHostTestScripts.dll", "HostTests", "NoClass", "Answer");
    EXPECT_TRUE(missing.method.IsNull());
}

TEST(ScriptingInvocationCall, StaticCallsByName)
{
    ScriptingArguments arguments;
    arguments.AddInt(2);
    arguments.AddInt(3);
    EXPECT_EQ(UnboxInt(CallStaticMethod(HostScriptClass("Thrower"), "Add", &arguments)), 5);

    HostLog().Clear();
    // Null stands for an empty argument list.
    EXPECT_EQ(CallStaticMethod(HostScriptClass("Thrower"), "Nope", nullptr), nullptr);
    EXPECT_EQ(CountHostConsole("Couldn't call method Nope in class Thrower because it wasn't found."), 1);
    // Given a name and not a class, the message cannot say which of the two is missing, so it
    // mentions both.
    EXPECT_EQ(CallStaticMethod("NoSuchClass", "Run", nullptr), nullptr);
    EXPECT_EQ(CountHostConsole("Couldn't call method Run because the class NoSuchClass or method couldn't be found."), 1);

    // Found through the engine namespaces; its exception is logged and gives null.
    HostLog().Clear();
    ScriptingArguments folder;
    const std::string projectFolder = HostDataFolder() + "/";
    folder.AddString(projectFolder.c_str());
    // Success gives null here as well, so the empty log on the next line is what proves that the
    // method was found and did not throw.
    EXPECT_EQ(CallStaticMethod("StackTraceUtility", "SetProjectFolder", &folder), nullptr);
    EXPECT_TRUE(HostLog().Entries().empty());
    // The log was just seen to be empty, so the single entry counted next belongs to this call.
    EXPECT_EQ(CallStaticMethod(HostScriptClass("Thrower"), "Throw", nullptr), nullptr);
    EXPECT_EQ(HostLog().Entries().size(), 1u);
}
