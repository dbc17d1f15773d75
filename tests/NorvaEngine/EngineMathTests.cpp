// The managed math suite inside the engine's embedded runtime: the math and
// random internal calls registered, the struct layouts checked against the
// native records, every NUnit case run, and the script-side bits compared with
// the table that plain mono reproduces.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/MathBindings.h"
#include "Runtime/Bindings/RandomBindings.h"
#include "Runtime/Mono/MonoManager/ScriptRuntime.h"
#include "Runtime/Objects/EngineStart.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Set once in SetUp and read by CallRunner, so the runner can be called only from within tests.
MonoImage* gTestImage = nullptr;
// Keeps the entries logged while the assemblies were opened, because the capture that collected
// them is local to SetUp.
std::vector<CapturedLogEntry> gLoadLog;

// Starts the engine, then the script runtime, then opens the two assemblies; teardown goes the
// opposite way. A failed ASSERT in SetUp keeps GoogleTest from running the tests at all, so they
// can rely on the image being set.
class EngineMathEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::string dir = NORVA_MATH_TEST_DIR;
        LogCapture log;
        // The binding modules enter their internal calls when the runtime starts.
        ASSERT_TRUE(InitializeEngine());
        ASSERT_TRUE(InitializeScriptRuntime({dir}, dir));
        // Drops whatever start-up logged, so the saved log covers just the opening of the two
        // assemblies.
        log.Clear();
        MonoAssembly* engine = mono_domain_assembly_open(mono_domain_get(), (dir + "/NorvaEngine.dll").c_str());
        ASSERT_NE(engine, nullptr);
        MonoAssembly* tests = mono_domain_assembly_open(mono_domain_get(), (dir + "/NorvaEngineMathTests.dll").c_str());
        ASSERT_NE(tests, nullptr);
        gTestImage = mono_assembly_get_image(tests);
        gLoadLog = log.Entries();
    }

    void TearDown() override
    {
        CleanupScriptRuntime();
        CleanupEngine();
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new EngineMathEnvironment);

// Calls a static string method of NorvaEngine.Tests.EngineTestRunner.
std::string CallRunner(const char* method)
{
    // Each failure comes back as ordinary text instead of a crash: "the runner raised" cannot
    // match the report format or the bits table, so the calling test fails and prints or compares
    // it.
    MonoClass* runner = mono_class_from_name(gTestImage, "NorvaEngine.Tests", "EngineTestRunner");
    if (runner == nullptr)
        return "no runner";
    MonoMethod* call = mono_class_get_method_from_name(runner, method, 0);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(call, nullptr, nullptr, &exception);
    if (exception != nullptr || result == nullptr)
        return "the runner raised";
    // Mono allocates this buffer, so it is copied into the string first and then released with
    // mono_free, not free or delete.
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string text = utf8;
    mono_free(utf8);
    return text;
}

// Binary mode keeps line endings as stored, which matters for an exact comparison. A file that
// cannot be opened yields an empty string, which the caller must check.
std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
}

TEST(EngineMath, ManagedLayoutsMatchTheNativeRecords)
{
    std::string error;
    EXPECT_TRUE(CheckMathBindingLayouts(error)) << error;
    // The check at load time found nothing to report either.
    for (const CapturedLogEntry& entry : gLoadLog)
        EXPECT_EQ(LogModeBits(entry.mode) & LogModeBits(LogMode::Assert), 0) << entry.message;
}

TEST(EngineMath, MisplacedFieldsAreNamed)
{
    // The assembly has to be open before the check, which finds it by name. The second call names
    // one that was never opened, and its error must replace the earlier text, since the whole
    // string is compared.
    MonoAssembly* misplaced = mono_domain_assembly_open(mono_domain_get(), NORVA_MATH_TEST_DIR "/MisplacedLayouts.dll");
    ASSERT_NE(misplaced, nullptr);
    std::string error;
    EXPECT_FALSE(CheckMathBindingLayouts(error, "MisplacedLayouts"));
    EXPECT_EQ(error, "NorvaEngine.Vector3.y is not where the native record keeps it");
    EXPECT_FALSE(CheckMathBindingLayouts(error, "NotLoaded"));
    EXPECT_EQ(error, "NotLoaded is not loaded");
}

TEST(EngineMath, EveryManagedCasePassesWithTheInternalCalls)
{
    // Set before the runner starts; the last argument overwrites a value inherited from the shell.
    setenv("NORVA_MANAGED_BITS", NORVA_MANAGED_BITS, 1);
    LogCapture log;
    const std::string report = CallRunner("RunAll");
    // The -1 values cannot pass for real counts. The sscanf result must be 3, so a report such as
    // "no runner" stops the test here and is printed.
    int passed = -1, failed = -1, skipped = -1;
    ASSERT_EQ(sscanf(report.c_str(), "passed %d failed %d skipped %d", &passed, &failed, &skipped), 3) << report;
    EXPECT_EQ(failed, 0) << report;
    EXPECT_EQ(skipped, 0) << report;
    // Zero failures would also hold for a run that found no cases, so at least 61 must have
    // passed.
    EXPECT_GT(passed, 60);
}

TEST(EngineMath, ScriptSideBitsMatchTheTablePlainMonoReproduces)
{
    const std::string expected = ReadFile(NORVA_MANAGED_BITS);
    // Separates a missing or empty table from a real difference in the bits.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(CallRunner("ComputeManagedBits"), expected);
}

TEST(EngineMath, ZeroLookRotationIsLoggedAsAPlainEntry)
{
    LogCapture log;
    MonoClass* quaternion = mono_class_from_name(mono_image_loaded("NorvaEngine"), "NorvaEngine", "Quaternion");
    ASSERT_NE(quaternion, nullptr);
    // The 1 is the parameter count, which picks the overload taking the forward vector alone.
    MonoMethod* look = mono_class_get_method_from_name(quaternion, "LookRotation", 1);
    float zero[3] = {0.0f, 0.0f, 0.0f};
    // Mono takes value-type arguments as pointers to their raw data, so three floats can stand in
    // for the managed vector.
    void* args[1] = {zero};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(look, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    // The returned struct is boxed; unboxing gives a pointer to its four floats. Index 3 is the
    // last one, w, which is 1 in the identity rotation.
    const float* q = static_cast<const float*>(mono_object_unbox(result));
    EXPECT_EQ(q[3], 1.0f);
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Exactly one entry is required, and the ASSERT also keeps the indexing below within bounds.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Look rotation viewing vector is zero");
    EXPECT_EQ(entries[0].mode, LogMode::Info);
    EXPECT_EQ(entries[0].line, 70);
    EXPECT_EQ(entries[0].file, "");
}
