// The render-binding tests' engine host: the real NorvaEngine.dll and the
// scenario assembly, a recording device per test and the log of each test.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"

LogCapture& RenderBindingsLog();

class RenderBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A scenario of NorvaEngine.Tests.<className>: "" when it returned normally.
    std::string Run(const char* className, const char* method);
    std::string Run(const char* className, const char* method, ScriptingObjectPtr argument);
    // Log entries whose message is exactly the text.
    int LogCount(const std::string& message) const;

    RecordingGfxDevice device;
};
