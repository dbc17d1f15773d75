// norva-datawriter: writes a data folder of serialized files from a text description.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/Objects/EngineStart.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
// The caller picks the stream: requested help goes to stdout with exit code 0, a wrong command
// line to stderr with exit code 2.
void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: norva-datawriter [--out FOLDER] [--managed DIR] DESCRIPTION\n"
                 "Writes the serialized files (and resource images) of DESCRIPTION into FOLDER\n"
                 "(default: the current folder). DESCRIPTION is a file name, or - for standard input.\n"
                 "--managed DIR: the built assemblies (NorvaEngine.dll and the scripts' assemblies);\n"
                 "script components' fields are then their script class's, checked and written.\n\n%s",
                 GetDataWriterFormatHelp());
}
}

// Reads the whole description, starts the engine, writes the folder and shuts down before
// reporting. Exit codes are 0 for success, 1 for a failure while reading, starting or writing, and
// 2 for wrong usage.
int main(int argc, char** argv)
{
    std::string outputFolder = ".";
    std::string descriptionPath;
    std::string managedFolder;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
        // An option takes the following argument as its value and steps over it, so that the loop
        // does not see a folder name as the description.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outputFolder = argv[++i];
        else if (std::strcmp(argv[i], "--managed") == 0 && i + 1 < argc)
            managedFolder = argv[++i];
        else if (descriptionPath.empty())
            descriptionPath = argv[i];
        else
        {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (descriptionPath.empty())
    {
        PrintUsage(stderr);
        return 2;
    }

    // Read before the engine starts, so an unreadable file can return without any cleanup.
    std::stringstream text;
    if (descriptionPath == "-")
        text << std::cin.rdbuf();
    else
    {
        // Binary mode passes the bytes on as stored, with no line end conversion on Windows.
        std::ifstream in(descriptionPath, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "norva-datawriter: can not read '%s'\n", descriptionPath.c_str());
            return 1;
        }
        text << in.rdbuf();
    }

    // The scene and scripting modules are linked: their classes (Transform,
    // MonoManager, ...) can be written too.
    if (!InitializeDataWriterEngine())
    {
        std::fprintf(stderr, "norva-datawriter: the engine did not start\n");
        return 1;
    }
    std::string error;
    if (!managedFolder.empty() && !StartDataWriterScripts(managedFolder, error))
    {
        // The engine is already running here, so this early return has to shut it down itself.
        CleanupEngine();
        std::fprintf(stderr, "norva-datawriter: --managed: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> written;
    std::vector<std::string> warnings;
    const bool ok = WriteDataFolder(text.str(), outputFolder, error, &written, &warnings);
    // Runs after success and failure alike, scripts before the engine they were started on. The
    // messages and paths are strings held here and stay usable afterwards.
    StopDataWriterScripts();
    CleanupEngine();
    // Printed before the result is checked, so warnings also show when the write failed.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "norva-datawriter: warning: %s\n", warning.c_str());
    if (!ok)
    {
        std::fprintf(stderr, "norva-datawriter: %s\n", error.c_str());
        return 1;
    }
    // Only the paths go to stdout, one a line, so another program can read them as a list.
    for (const std::string& path : written)
        std::printf("%s\n", path.c_str());
    return 0;
}
