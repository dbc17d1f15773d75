// What the Mesa benchmarks print beside each figure: the machine's one-minute
// load and llvmpipe's thread count.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string load = text.str();
    return load.substr(0, load.find(' '));
}

inline std::string LlvmpipeThreads()
{
    const char* given = std::getenv("LP_NUM_THREADS");
    return given != nullptr && *given != '\0' ? given : "(llvmpipe's default)";
}
