// The engine, the script runtime and the real NorvaEngine.dll in one process: a
// data folder whose MonoManager loads the engine assembly and a script assembly,
// and test-only internal calls of NorvaEngine.Tests.TestNative: DestroyNow
// (object; destroys at once), AddScript (game object, type; the new script
// component) and Empty ().
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class GameObject;

// Once per process. managedDir holds NorvaEngine.dll and <scriptAssembly>.dll
// with their symbol files, and any libraries the script assembly references
// (every .dll and .mdb of the folder is copied); extraAssemblies are paths of
// further assemblies (symbol files beside them) that the MonoManager lists after
// it. False with the reason.
bool StartObjectModelHost(const std::string& managedDir, const char* scriptAssembly, std::string& error,
                          const std::vector<std::string>& extraAssemblies = {});
void StopObjectModelHost();

// Starts the host before a process's tests and stops it after them:
// ::testing::AddGlobalTestEnvironment(new ObjectModelHostEnvironment(dir, assembly)).
class ObjectModelHostEnvironment : public ::testing::Environment
{
public:
    ObjectModelHostEnvironment(const char* managedDir, const char* scriptAssembly)
        : m_ManagedDir(managedDir)
        , m_ScriptAssembly(scriptAssembly)
    {
    }
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(m_ManagedDir, m_ScriptAssembly, error)) << error;
    }
    void TearDown() override { StopObjectModelHost(); }

private:
    const char* m_ManagedDir;
    const char* m_ScriptAssembly;
};

// Native code runs in the runtime's collector-safe state. Managed code that may
// collect (an exception's text, a finalizer, a constructor) runs through this in
// the unsafe one.
void RunCollectorUnsafe(const std::function<void()>& call);

// Runs a public static method of NorvaEngine.Tests.<className> that takes no
// arguments; "" when it returns normally, else the exception's type, message
// and stack trace.
std::string RunScenario(const char* className, const char* method);
// The same for a method that takes one engine object.
std::string RunScenario(const char* className, const char* method, ScriptingObjectPtr argument);

// A class of the script assembly, namespace NorvaEngine.Tests.
ScriptingClassPtr ScenarioClass(const char* className);

// Runs an NUnit fixture of the script assembly through EngineTestRunner.RunFixture:
// "passed N failed N skipped N" and a line per failure.
std::string RunEngineFixture(const char* fixture);
// Every case of the fixture passed, and it had some.
inline void ExpectEngineFixturePasses(const char* fixture)
{
    const std::string result = RunEngineFixture(fixture);
    EXPECT_EQ(result.rfind("passed ", 0), 0u) << result;
    EXPECT_EQ(result.rfind("passed 0 ", 0), std::string::npos) << result;
    EXPECT_NE(result.find(" failed 0 skipped 0\n"), std::string::npos) << result;
}

// A reset game object with a transform, its transform parented to parent's
// (kept local position) when parent is not null. Not activated.
GameObject* NewHostGameObject(const char* name, GameObject* parent);
