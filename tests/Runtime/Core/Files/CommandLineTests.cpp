// Command-line switches and their values.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Core/Files/CommandLine.h"

namespace
{
// Gives each test its own argument list through SetupArgv. The list is global state, so it is
// emptied after every test, before the vector behind it goes away.
class CommandLineTest : public ::testing::Test
{
protected:
    void TearDown() override { SetupArgv(0, nullptr); }

    void Setup(std::vector<const char*> args)
    {
        // The vector is kept in a member so that the pointer array handed over below stays valid
        // for the whole test and not only for this call.
        m_Args = std::move(args);
        SetupArgv(static_cast<int>(m_Args.size()), m_Args.data());
    }

    std::vector<const char*> m_Args;
};

typedef std::vector<std::string> Strings;
}

TEST_F(CommandLineTest, HasARGVIgnoresLetterCaseAndNeedsTheDash)
{
    Setup({"./player", "-BatchMode", "logfile", "--automated"});
    EXPECT_TRUE(HasARGV("batchmode"));
    EXPECT_TRUE(HasARGV("BATCHMODE"));
    EXPECT_FALSE(HasARGV("logfile"));
    EXPECT_FALSE(HasARGV("automated")); // "--automated" is "-" + "-automated"
    EXPECT_TRUE(HasARGV("-automated"));
    // The whole name has to match, so the start of "batchmode" is not enough.
    EXPECT_FALSE(HasARGV("batch"));
    EXPECT_FALSE(IsHumanControllingUs());
}

TEST_F(CommandLineTest, ModesDecideWhetherAHumanIsInControl)
{
    struct Case
    {
        std::vector<const char*> args;
        bool human;
    };
    const Case cases[] = {
        {{"./player"}, true},
        {{"./player", "-batchmode"}, false},
        {{"./player", "-AUTOMATED"}, false},
        {{"-automated"}, false}, // argv[0] counts too
        {{"./player", "batchmode"}, true},
        {{}, true},
    };
    for (const Case& c : cases)
    {
        // The last case passes a count of zero, without even a program name, and still reports a
        // human.
        Setup(c.args);
        EXPECT_EQ(IsHumanControllingUs(), c.human) << (c.args.size() > 1 ? c.args[1] : "");
    }
}

TEST_F(CommandLineTest, ValuesRunToTheNextOption)
{
    Setup({"./player", "-opt", "a", "b", "-x", "c", "-empty", "-Opt", "z", "-last", "v"});
    // Values are collected up to the next argument with a dash, so "-x" ends the list. The later
    // "-Opt z" matches too when letter case is ignored, but it adds nothing.
    EXPECT_EQ(GetValuesForARGV("opt"), (Strings{"a", "b"})); // the first match only
    EXPECT_EQ(GetValuesForARGV("OPT"), (Strings{"a", "b"}));
    EXPECT_EQ(GetValuesForARGV("x"), (Strings{"c"}));
    EXPECT_EQ(GetValuesForARGV("empty"), Strings{});
    EXPECT_EQ(GetValuesForARGV("last"), (Strings{"v"}));
    EXPECT_EQ(GetValuesForARGV("absent"), Strings{});
    EXPECT_EQ(GetFirstValueForARGV("opt"), "a");
    // An option without values and one that is absent both give an empty string. Telling them
    // apart takes HasARGV.
    EXPECT_EQ(GetFirstValueForARGV("empty"), "");
    EXPECT_EQ(GetFirstValueForARGV("absent"), "");

    // An option directly after another is not taken as its value.
    Setup({"./player", "-opt", "-x"});
    EXPECT_EQ(GetValuesForARGV("opt"), Strings{});
}

TEST_F(CommandLineTest, NoArgumentsMeansNoSwitches)
{
    SetupArgv(0, nullptr);
    EXPECT_FALSE(HasARGV("batchmode"));
    EXPECT_EQ(GetValuesForARGV("opt"), Strings{});
    EXPECT_TRUE(IsHumanControllingUs());
}
