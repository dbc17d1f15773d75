// The fixture world for the whole test process.
#include <gtest/gtest.h>
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"

namespace
{
// A failed start is a fatal failure with the error text, and GoogleTest then runs no tests.
class ScriptFixtureEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartScriptFixtureWorld(NORVA_SCRIPT_FIXTURES_DIR, error)) << error;
    }
    void TearDown() override { StopScriptFixtureWorld(); }
};

// Initialising this static registers the environment before main; GoogleTest owns the object.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ScriptFixtureEnvironment);
}
