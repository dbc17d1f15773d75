// Test support: runs Khronos' glslangValidator (its path given by the build) over
// shader files and collects its output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline bool WriteTextFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// Runs the validator with the arguments (each quoted); returns its exit status
// (0 when every file passed) and appends its output, errors included.
inline int RunGlslangValidator(const char* validator, const std::vector<std::string>& arguments, std::string& output)
{
    std::string command = std::string("'") + validator + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    return pclose(pipe);
}
