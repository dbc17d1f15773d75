// Test support for the loading suites: a data-folder fixture whose preload manager
// is stopped and released after each test, and a stepping helper.
#pragma once

#include <thread>
#include "Runtime/Loading/PreloadManager.h"
#include "tests/Support/DataFolderTest.h"
#include "tools/DataWriter/DataWriter.h"

class LoadingTest : public DataFolderTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeDataWriterEngine()); }
    void TearDown() override
    {
        ReleasePreloadManager();
        DataFolderTest::TearDown();
    }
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
