// The process command line (kept, not copied) and its batch and automated switches.
#pragma once

#include <string>
#include <vector>

// Stores the arguments and computes the "batchmode" and "automated" switches. Called once at start.
void SetupArgv(int argc, const char* const* argv);
// Some argument (argv[0] included) equals "-" + name, ASCII case-insensitively.
bool HasARGV(const std::string& name);
// The arguments after the first "-" + name, up to the next one beginning with '-'.
std::vector<std::string> GetValuesForARGV(const std::string& name);
// The first of those values, or "".
std::string GetFirstValueForARGV(const std::string& name);
// Neither batch mode nor automated mode.
bool IsHumanControllingUs();
