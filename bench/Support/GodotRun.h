// For benchmarks anchored on Godot 3: a program run to its end, Godot's median
// frame from a project that prints "MEDIAN_US <microseconds>" and quits, and
// the benchmark's main with its scratch folder and Godot's private display.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>
#include <benchmark/benchmark.h>
#include "bench/Support/PipedChild.h"
#include "bench/Support/PrivateXServer.h"

extern char** environ;

// Runs a program to its end; its output.
inline std::string RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    pid_t pid = 0;
    const int fd = SpawnWithPipedOutput(args, env, pid);
    if (fd < 0)
        return "";
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;)
        output.append(buffer, size_t(n));
    close(fd);
    waitpid(pid, nullptr, 0);
    return output;
}

// Godot 3 (GLES2, no audio) on the display at the resolution ("640x480") with
// its data folders in the scratch folder: the median frame in milliseconds the
// project printed, -1 when it printed none.
inline double GodotMedianMs(const std::string& project, const std::string& display, const std::string& scratch,
                            const char* resolution)
{
    if (display.empty())
        return -1.0;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_", 4) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(name) + "=" + scratch + "/xdg");
    const std::string output = RunToEnd(
        {"godot3", "--audio-driver", "Dummy", "--video-driver", "GLES2", "--resolution", resolution, "--path", project}, env);
    const size_t at = output.find("MEDIAN_US ");
    if (at == std::string::npos)
    {
        std::fprintf(stderr, "godot3 printed no frame time:\n%s\n", output.c_str());
        return -1.0;
    }
    return std::atof(output.c_str() + at + 10) / 1000.0;
}

// A project's two fixed files: GLES2 without vsync at width x height (extra
// rendering settings, a clear colour, appended), and a main scene of one node
// of rootType running "res://main.gd".
inline void WriteGodotProjectFiles(const std::string& folder, int width, int height, const char* rootType,
                                   const char* extraRendering = "")
{
    std::ofstream(folder + "/project.godot")
        << "config_version=4\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n\n[display]\n\n"
        << "window/vsync/use_vsync=false\nwindow/size/width=" << width << "\nwindow/size/height=" << height
        << "\n\n[rendering]\n\nquality/driver/driver_name=\"GLES2\"\n"
        << extraRendering;
    std::ofstream(folder + "/main.tscn") << "[gd_scene load_steps=2 format=2]\n\n[ext_resource path=\"res://main.gd\" "
                                            "type=\"Script\" id=1]\n\n[node name=\"Main\" type=\""
                                         << rootType << "\"]\nscript = ExtResource( 1 )\n";
}

// One round of ours and Godot's turn, Godot first every other round, so that
// neither side always runs on the other's leftovers; ours's result.
template<class Ours, class Godot>
auto TakeGodotTurns(int& round, Ours ours, Godot godot)
{
    const bool oursFirst = round++ % 2 == 0;
    if (!oursFirst)
        godot();
    if constexpr (std::is_void_v<decltype(ours())>)
    {
        ours();
        if (oursFirst)
            godot();
    }
    else
    {
        auto result = ours();
        if (oursFirst)
            godot();
        return result;
    }
}

// The main of a benchmark anchored on Godot 3: a scratch folder
// "/tmp/<name>-XXXXXX" and a private X display for Godot (640 x 480 unless the
// screen says otherwise, as "640x960x24"), then the
// scene, which started points at only once it has started, and the
// benchmarks; the folder is removed afterwards.
template<class Scene>
int RunGodotAnchoredBenchmarks(int argc, char** argv, const char* name, std::string& scratch, std::string& display,
                               Scene*& started, const char* screen = "640x480x24")
{
    std::string folder = std::string("/tmp/") + name + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return 1;
    scratch = folder;
    PrivateXServer xServer(screen);
    display = xServer.GetDisplay();
    Scene scene;
    if (scene.Start())
        started = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    started = nullptr;
    std::filesystem::remove_all(scratch);
    return 0;
}
