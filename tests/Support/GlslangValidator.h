// Test support: runs Khronos' glslangValidator (its path given by the build) over
// shader files and collects its output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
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

// Writes each distinct text once to a temporary folder under the stage's file
// extension (".vert" or ".frag"), runs the validator over all of them and
// removes the files; the exit status as RunGlslangValidator answers it.
inline int ValidateShaderTexts(const char* validator, const std::vector<std::pair<std::string, std::string>>& textsAndExtensions,
                               std::string& output)
{
    char directory[] = "/tmp/norva-glsl-XXXXXX";
    if (mkdtemp(directory) == nullptr)
        return -1;
    std::map<std::string, std::string> files;
    for (const auto& [text, extension] : textsAndExtensions)
    {
        if (files.find(text) != files.end())
            continue;
        const std::string path = std::string(directory) + "/s" + std::to_string(files.size()) + extension;
        if (!WriteTextFile(path, text))
            return -1;
        files.emplace(text, path);
    }
    std::vector<std::string> paths;
    for (const auto& entry : files)
        paths.push_back(entry.second);
    const int status = RunGlslangValidator(validator, paths, output);
    for (const std::string& path : paths)
        std::remove(path.c_str());
    rmdir(directory);
    return status;
}
