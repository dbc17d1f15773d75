// Starts the engine and the script runtime once for the test process.
#include "tests/NorvaEngine/ObjectModel/ObjectModelEnvironment.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
// Empty until SetUp fills it, so ObjectModelLog may be used only while the environment is up.
std::optional<LogCapture> gLog;

class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gLog.emplace();
        std::string error;
        ASSERT_TRUE(StartObjectModelHost(NORVA_OBJECT_MODEL_MANAGED_DIR, "ObjectModelScripts", error)) << error;
        gLog->Clear();
    }

    void TearDown() override
    {
        // The host stops first, so that what it logs on the way down still has a capture to go to.
        StopObjectModelHost();
        gLog.reset();
    }
};

// Registered during static initialisation, before any test runs; googletest takes ownership of the
// object.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}

LogCapture& ObjectModelLog() { return *gLog; }
