// For benchmarks anchored on Godot 3: a program run to its end, the median
// frame of a run of Godot's project or of norva-player's level that prints
// "MEDIAN_US <microseconds>" and quits, the rounds of ours and Godot's taken
// in turns and their figures, and the benchmark's main with its scratch folder
// and Godot's private display.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>
#include <benchmark/benchmark.h>
#include "bench/Support/MachineLoad.h"
#include "bench/Support/PipedChild.h"
#include "bench/Support/PrivateXServer.h"
#include "bench/Support/TakingTurns.h"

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

// The milliseconds a run's output gives after "MEDIAN_US "; -1, with the
// output shown, when it gives none.
inline double PrintedMedianMs(const std::string& output, const char* program)
{
    const size_t at = output.find("MEDIAN_US ");
    if (at == std::string::npos)
    {
        std::fprintf(stderr, "%s printed no frame time:\n%s\n", program, output.c_str());
        return -1.0;
    }
    return std::atof(output.c_str() + at + 10) / 1000.0;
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
    return PrintedMedianMs(output, "godot3");
}

// Godot's median frame for the project that write (a bool(folder)) puts in
// the folder; -1 when it could not be written or Godot printed none.
template<class Write>
double GodotProjectMedianMs(const std::string& project, Write write, const std::string& display, const std::string& scratch,
                            const char* resolution)
{
    return write(project) ? GodotMedianMs(project, display, scratch, resolution) : -1.0;
}

// norva-player headless and unpaced on GLES2 at the size ("640x960") running
// the level for the frames, without a display and with its documents and
// preferences in the scratch folder: the median frame in milliseconds the
// level printed, -1 when it printed none.
inline double PlayerMedianMs(const char* player, const char* level, const std::string& scratch, const char* size,
                             const char* frames = "80")
{
    const std::string documents = scratch + "/player";
    std::filesystem::create_directories(documents);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    env.push_back("NORVA_DOCUMENTS_PATH=" + documents);
    env.push_back("NORVA_PREFERENCES_PATH=" + documents + "/player.prefs");
    const std::string output =
        RunToEnd({player, "--headless", "--unpaced", "--frames", frames, "--size", size, "-targetIOSGraphics", "2", level}, env);
    return PrintedMedianMs(output, "norva-player");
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

// The figures of ours and Godot's rounds (in milliseconds): their medians and
// ratio as counters, the load and LP_NUM_THREADS as the label, and a line
// naming what was measured with its target ratio.
inline void ReportAgainstGodot(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& godotRounds,
                               const std::string& what, double target)
{
    SetTurnCounters(state, "median_ms", ours, "godot3_median_ms", godotRounds);
    const std::string conditions = "load " + LoadAverage() + ", LP_NUM_THREADS=" + LlvmpipeThreads();
    if (godotRounds.empty())
    {
        state.SetLabel("no Godot 3 figure; " + conditions);
        return;
    }
    state.SetLabel(conditions);
    std::fprintf(stderr, "%s, %s: median %.2f ms, Godot 3 %.2f ms, ratio %.2f (target at most %.1f)\n", what.c_str(),
                 conditions.c_str(), Median(ours), Median(godotRounds), Median(ours) / Median(godotRounds), target);
}

// Rounds of a norva-player run (ours, its median frame in milliseconds) and
// Godot's (the same), in turns; the iteration's time is our run's median.
// A player run that gives no figure ends the benchmark with an error.
template<class Ours, class Godot>
void PlayerAgainstGodot(benchmark::State& state, Ours ours, Godot godot, const std::string& what, double target)
{
    std::vector<double> ourRounds, godotRounds;
    int round = 0;
    for (auto _ : state)
    {
        double mine = -1.0;
        TakeGodotTurns(
            round, [&] { mine = ours(); },
            [&] {
                const double theirs = godot();
                if (theirs > 0.0)
                    godotRounds.push_back(theirs);
            });
        if (mine <= 0.0)
        {
            state.SkipWithError("the player printed no frame time");
            return;
        }
        ourRounds.push_back(mine);
        state.SetIterationTime(mine / 1000.0);
    }
    ReportAgainstGodot(state, ourRounds, godotRounds, what, target);
}

// Rounds of frameCount of our frames, each timed (frame(i) draws frame i),
// and one of Godot's runs (its median frame in milliseconds), in turns; the
// iteration's time is the median of its block. All our frame times and
// Godot's round medians are added to frames and godotRounds.
template<class Frame, class Godot>
void FramesAgainstGodot(benchmark::State& state, int frameCount, Frame frame, Godot godot, std::vector<double>& frames,
                        std::vector<double>& godotRounds)
{
    int round = 0;
    for (auto _ : state)
    {
        auto ours = [&] {
            std::vector<double> block;
            for (int i = 0; i < frameCount; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                frame(i);
                block.push_back(MicrosecondsSince(start) / 1000.0);
            }
            frames.insert(frames.end(), block.begin(), block.end());
            return Median(block);
        };
        auto theirs = [&] {
            const double median = godot();
            if (median > 0.0)
                godotRounds.push_back(median);
        };
        state.SetIterationTime(TakeGodotTurns(round, ours, theirs) / 1000.0);
    }
}

// The scene of a benchmark whose own side runs in another process: nothing to
// start in this one.
struct NoScene
{
    bool Start() { return true; }
};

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
