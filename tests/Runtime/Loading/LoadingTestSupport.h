// Test support for the loading suites: a data-folder fixture whose preload manager
// is stopped and released after each test, with the managers its loads made, and a
// stepping helper.
#pragma once

#include <cstdlib>
#include <optional>
#include <thread>
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/Support/DataFolderTest.h"
#include "tests/Support/ManagerContextGuard.h"
#include "tools/DataWriter/DataWriter.h"

class LoadingTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeDataWriterEngine()); }
    void SetUp() override
    {
        DataFolderTest::SetUp();
        m_Managers.emplace();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        // A level load makes from code the managers its files lack; left in the
        // context, the next test's own manager would be a second one of its type.
        m_Managers.reset();
        DataFolderTest::TearDown();
    }

private:
    std::optional<ManagerContextGuard> m_Managers;
};

// Runs main-thread passes until the condition holds: the loading thread does the rest.
template<class Condition>
bool StepUntil(Condition condition, int maxSteps = 2000000)
{
    for (int i = 0; i < maxSteps; ++i)
    {
        if (condition())
            return true;
        GetPreloadManager().UpdateStep(false);
        std::this_thread::yield();
    }
    return condition();
}

// A sample asset's field lines: name, value, no references.
inline std::string SampleAssetLines(int pathID, const std::string& name, int value)
{
    return "object " + std::to_string(pathID) + " SampleAsset\nstring \"" + name + "\"\nint " + std::to_string(value) +
           "\nfloat 0\nbool 1\nalign\npptr null\ncount 0\nstring \"\"\n";
}

// A setting (environment variable) for the scope of a test.
class ScopedSetting
{
public:
    ScopedSetting(const char* name, const char* value)
        : m_Name(name)
    {
        setenv(name, value, 1);
    }
    ~ScopedSetting() { unsetenv(m_Name); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    const char* m_Name;
};
