// Command-line switches; the argument vector belongs to the process and lives as long.
#include "Runtime/Core/Files/CommandLine.h"

#include "Runtime/Core/Files/StringHelpers.h"

namespace
{
int gArgc;
const char* const* gArgv;
bool gBatchMode;
bool gAutomated;

bool IsOption(const char* argument, const std::string& name)
{
    // Skips exactly one dash, so "--batchmode" is compared as "-batchmode" and does not match
    // "batchmode".
    return argument && argument[0] == '-' && StrICmp(argument + 1, name.c_str()) == 0;
}
}

void SetupArgv(int argc, const char* const* argv)
{
    // A null vector counts as no arguments, which keeps the loops below from indexing it.
    gArgc = argv ? argc : 0;
    gArgv = argv;
    // HasARGV scans gArgc and gArgv, so both must be stored before the switches are computed.
    gBatchMode = HasARGV("batchmode");
    gAutomated = HasARGV("automated");
}

bool HasARGV(const std::string& name)
{
    for (int i = 0; i < gArgc; ++i)
    {
        if (IsOption(gArgv[i], name))
            return true;
    }
    return false;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    for (int i = 0; i < gArgc; ++i)
    {
        if (!IsOption(gArgv[i], name))
            continue;
        // With "-list a b -x c" and the name "list" this collects a and b. A value such as "-5"
        // would end the run too.
        for (int j = i + 1; j < gArgc && gArgv[j] && gArgv[j][0] != '-'; ++j)
            values.push_back(gArgv[j]);
        // The first occurrence decides, even when it has no values.
        break;
    }
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values[0];
}

bool IsHumanControllingUs() { return !(gBatchMode || gAutomated); }
