// The sample project run by norva-player, against Godot 3 in the same run:
// - process start to the end of the first frame (the player prints
//   "-> applicationWillTerminate()" once its last frame is presented), and to
//   the process exit, beside Godot 3 starting and quitting an empty project;
// - peak resident memory of a 600-frame headless run against the same run's
//   peak at its first frame. Bound: the 600-frame peak stays within
//   25% of the first frame's (level 1 loads during the run; the benchmark
//   reports an error beyond the bound);
// - the garden drawn unpaced at 640 x 960 by the sample (headless) and by
//   the same scene in Godot 3 (bench/Sample/Godot, with the sample's pictures
//   and font, on the private Xvfb display), both on llvmpipe with the same
//   LP_NUM_THREADS: each prints "frame N" when a frame is drawn, and the
//   arrival of those lines on the pipe times both alike: the median frame
//   time (after the first second), process start to the first drawn frame,
//   and the peak resident memory of each. Targets: the sample's median frame
//   and first frame at most 1.0x Godot's.
// Godot 3 needs an X display even with --no-window; when none works without
// one, its message is reported and it runs on a private Xvfb display.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "bench/Support/MarkedRun.h"
#include "bench/Support/PipedChild.h"
#include "bench/Support/PrivateXServer.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// Level 1 loads during the run (and more script code is compiled); after it
// the peak stays flat (1200 frames peak as 600 do).
const double kRssBound = 1.25;
std::string s_Scratch;
std::string s_GodotProject;
std::string s_GodotDisplay; // "" while Godot runs without one
std::string s_GodotHeadlessMessage;
std::string s_GardenProject;
std::string s_GardenDisplay; // Godot draws the garden into a window on the private Xvfb

struct ChildRun
{
    bool started = false;
    int status = -1;
    double toMarker = -1.0;      // seconds from spawn to the marker line; -1 when absent
    double peakAtMarkerMB = 0.0; // the process's peak resident memory when the marker arrived
    double toExit = 0.0;
    double peakMB = 0.0;
    double cpuSeconds = 0.0; // user and system time of the whole process
    std::string output;
};

// VmHWM of a running process, in MB; 0 when it cannot be read.
double PeakResidentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// Spawns the program with its output on a pipe, notes when a line containing
// the marker arrives, and reaps it with its resource usage.
ChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env, const char* marker)
{
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int fd = SpawnWithPipedOutput(args, env, pid);
    if (fd < 0)
        return run;
    run.started = true;
    ReadPipedOutput(fd, run.output, [&] {
        if (run.toMarker < 0.0 && marker != nullptr && run.output.find(marker) != std::string::npos)
        {
            run.toMarker = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.peakAtMarkerMB = PeakResidentMB(pid);
        }
    });
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.toExit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    run.cpuSeconds =
        double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return run;
}

// The same llvmpipe thread count for every run: the caller's, else 4.
std::string LlvmpipeThreads()
{
    const char* given = std::getenv("LP_NUM_THREADS");
    return given != nullptr && *given != '\0' ? given : "4";
}

// The environment without the display; the preferences in the scratch folder;
// llvmpipe's thread count.
std::vector<std::string> ChildEnvironment(const std::string& display)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "NORVA_PREFERENCES_PATH=", 23) != 0 &&
            std::strncmp(*e, "XDG_", 4) != 0 && std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0)
            env.push_back(*e);
    env.push_back("NORVA_PREFERENCES_PATH=" + s_Scratch + "/player.prefs");
    env.push_back("LP_NUM_THREADS=" + LlvmpipeThreads());
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    return env;
}

// The player's output is line-buffered (stdbuf) so that lines arrive when printed.
// The marker "-> applicationWillTerminate()" follows the last presented frame;
// "Gardener: the Pet is in the House" is printed in the first frame.
ChildRun RunSample(int frames, const char* marker, bool unpaced = false)
{
    std::vector<std::string> args = {"stdbuf", "-oL",    NORVA_PLAYER_PATH, "--headless", "--frames", std::to_string(frames),
                                     "--size", "640x960"};
    if (unpaced)
        args.push_back("--unpaced");
    args.push_back(NORVA_SAMPLE_DATA_PATH);
    return RunChild(args, ChildEnvironment(""), marker);
}

ChildRun RunGodotOn(const std::string& display)
{
    // Godot keeps its user data and caches under the XDG folders: the scratch folder's.
    std::vector<std::string> env = ChildEnvironment(display);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(name) + "=" + s_Scratch + "/xdg");
    return RunChild({"godot3", "--no-window", "--audio-driver", "Dummy", "--path", s_GodotProject, "--quit"}, env, nullptr);
}

ChildRun RunGodot() { return RunGodotOn(s_GodotDisplay); }

// The garden runs: frames drawn, the first second's left out of the median.
const int kGardenFrames = 300;

struct GardenFigures
{
    double medianFrameMs = 0.0;
    double firstFrameMs = 0.0;
    double peakMB = 0.0;
};
GardenFigures s_SampleGarden, s_GodotGarden;

// Runs a garden benchmark: each iteration's time is its run's median frame.
void RunGarden(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const char* what, GardenFigures& figures)
{
    std::vector<double> medians, firsts;
    double peak = 0.0;
    for (auto _ : state)
    {
        MarkedRun run = RunMarked(args, env);
        // A freshly started virtual X server on a loaded machine can refuse the
        // first connection: one more run is the only retry.
        if (run.status != 0 && run.output.find("X11 Display is not available") != std::string::npos)
            run = RunMarked(args, env);
        double median = 0.0;
        // The player also draws a frame as it resigns to quit: only the first
        // frames count, for both.
        if (run.marks.size() > size_t(kGardenFrames))
            run.marks.resize(size_t(kGardenFrames));
        if (!run.started || run.status != 0 || run.marks.size() != size_t(kGardenFrames) ||
            !MedianFrameSeconds(run.marks, median, 30))
        {
            state.SkipWithError((std::string(what) + " exited " + std::to_string(run.status) + " after " +
                                 std::to_string(run.marks.size()) + " frames: " + run.output.substr(0, 2000))
                                    .c_str());
            return;
        }
        state.SetIterationTime(median);
        medians.push_back(median);
        firsts.push_back(run.marks.front());
        peak = std::max(peak, run.peakMB);
    }
    std::sort(medians.begin(), medians.end());
    std::sort(firsts.begin(), firsts.end());
    figures.medianFrameMs = 1000.0 * medians[medians.size() / 2];
    figures.firstFrameMs = 1000.0 * firsts[firsts.size() / 2];
    figures.peakMB = peak;
    state.counters["median_frame_ms"] = figures.medianFrameMs;
    state.counters["first_frame_ms"] = figures.firstFrameMs;
    state.counters["peak_MB"] = peak;
    state.SetLabel("LP_NUM_THREADS=" + LlvmpipeThreads());
}

void BM_GardenFrames_Sample(benchmark::State& state)
{
    std::vector<std::string> env = ChildEnvironment("");
    env.push_back("NORVA_SAMPLE_FRAME_MARKERS=1");
    RunGarden(state,
              {"stdbuf", "-oL", NORVA_PLAYER_PATH, "--headless", "--unpaced", "--frames", std::to_string(kGardenFrames - 1),
               "--size", "640x960", NORVA_SAMPLE_DATA_PATH},
              env, "norva-player", s_SampleGarden);
}

void BM_GardenFrames_Godot3(benchmark::State& state)
{
    if (s_GardenDisplay.empty())
    {
        state.SkipWithError("no Xvfb display for Godot 3's window");
        return;
    }
    std::vector<std::string> env = ChildEnvironment(s_GardenDisplay);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(name) + "=" + s_Scratch + "/xdg");
    RunGarden(state,
              {"stdbuf", "-oL", "godot3", "--audio-driver", "Dummy", "--resolution", "640x960", "--path", s_GardenProject, "--",
               "--frames", std::to_string(kGardenFrames)},
              env, "godot3", s_GodotGarden);
}

// A sample run that exits 0 and prints the marker; otherwise the benchmark
// stops with the player's first line.
bool RunSampleChecked(benchmark::State& state, int frames, const char* marker, ChildRun& run)
{
    run = RunSample(frames, marker);
    if (run.status == 0 && run.toMarker >= 0.0)
        return true;
    state.SkipWithError(("norva-player failed: " + run.output.substr(0, run.output.find('\n'))).c_str());
    return false;
}

void BM_StartToFirstFrame_Sample(benchmark::State& state)
{
    double exitSeconds = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        ChildRun run;
        if (!RunSampleChecked(state, 0, "-> applicationWillTerminate()", run))
            return;
        state.SetIterationTime(run.toMarker);
        exitSeconds += run.toExit;
        peak = std::max(peak, run.peakMB);
    }
    state.counters["to_exit_ms"] = 1000.0 * exitSeconds / double(state.iterations());
    state.counters["peak_MB"] = peak;
}

void BM_StartAndQuit_Godot3(benchmark::State& state)
{
    if (!s_GodotHeadlessMessage.empty() && s_GodotDisplay.empty())
    {
        state.SkipWithError(("godot3 without a display: " + s_GodotHeadlessMessage).c_str());
        return;
    }
    double peak = 0.0;
    for (auto _ : state)
    {
        ChildRun run = RunGodot();
        if (!run.started || run.status != 0)
        {
            state.SkipWithError(("godot3 exited " + std::to_string(run.status) + ": " + run.output).c_str());
            return;
        }
        state.SetIterationTime(run.toExit);
        peak = std::max(peak, run.peakMB);
    }
    state.counters["peak_MB"] = peak;
    state.SetLabel(s_GodotDisplay.empty() ? "headless" : "on Xvfb " + s_GodotDisplay);
}

void BM_PeakRss600Frames_Sample(benchmark::State& state)
{
    double first = 0.0, whole = 0.0;
    for (auto _ : state)
    {
        ChildRun run;
        if (!RunSampleChecked(state, 600, "Gardener: the Pet is in the House", run))
            return;
        state.SetIterationTime(run.toExit);
        first = std::max(first, run.peakAtMarkerMB);
        whole = std::max(whole, run.peakMB);
    }
    state.counters["first_frame_peak_MB"] = first;
    state.counters["600_frames_peak_MB"] = whole;
    state.counters["growth_ratio"] = whole / first;
    std::fprintf(stderr, "600 frames: peak %.1f MB, first frame %.1f MB, ratio %.3f (bound %.2f)\n", whole, first, whole / first,
                 kRssBound);
    if (whole > first * kRssBound)
        state.SkipWithError("the 600-frame peak exceeds the first frame's beyond the bound");
}

// CPU time of one frame of the sample, paced at the display's rate against
// the same frames run back to back (--unpaced): the run's CPU time over that
// of a short run, so that start-up and shut-down drop out. A paced frame
// should cost about what an unpaced one does: the time between frames is
// slept, by the frame timer and by idle workers alike. The four runs of an
// iteration alternate, so both meet the same load from the rest of the machine.
void BM_FrameCpu_PacedOverUnpaced(benchmark::State& state)
{
    const int kShort = 30;
    const int kLong = 150;
    std::vector<double> paced;
    std::vector<double> unpaced;
    for (auto _ : state)
    {
        double seconds[2][2] = {};
        double wall = 0.0;
        for (int mode = 0; mode < 2; ++mode)
        {
            for (int length = 0; length < 2; ++length)
            {
                ChildRun run = RunSample(length == 0 ? kShort : kLong, nullptr, mode == 1);
                if (run.status != 0)
                {
                    state.SkipWithError(("norva-player failed: " + run.output.substr(0, run.output.find('\n'))).c_str());
                    return;
                }
                seconds[mode][length] = run.cpuSeconds;
                wall += run.toExit;
            }
        }
        paced.push_back(1e3 * (seconds[0][1] - seconds[0][0]) / double(kLong - kShort));
        unpaced.push_back(1e3 * (seconds[1][1] - seconds[1][0]) / double(kLong - kShort));
        state.SetIterationTime(wall);
    }
    SetTurnCounters(state, "paced_cpu_ms", paced, "unpaced_cpu_ms", unpaced);
}

BENCHMARK(BM_StartToFirstFrame_Sample)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_StartAndQuit_Godot3)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_PeakRss600Frames_Sample)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_FrameCpu_PacedOverUnpaced)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_GardenFrames_Sample)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_GardenFrames_Godot3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// An empty project: one scene with one node (Godot refuses a project without a
// main scene).
bool WriteGodotProject(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/project.godot") << "config_version=4\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n";
    std::ofstream(folder + "/main.tscn") << "[gd_scene format=2]\n\n[node name=\"Main\" type=\"Node\"]\n";
    return std::filesystem::exists(folder + "/main.tscn");
}

// The garden's Godot project with the sample's pictures and font beside its files.
bool CopyGardenProject(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::copy(NORVA_GODOT_GARDEN_PATH, folder, fs::copy_options::recursive, failure);
    for (const fs::directory_entry& entry : fs::directory_iterator(NORVA_SAMPLE_ART_PATH, failure))
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string(), failure);
    fs::copy_file(NORVA_SAMPLE_FONT_PATH, folder + "/DejaVuSans.ttf", failure);
    return !failure && fs::exists(folder + "/Main.gd") && fs::exists(folder + "/grass.png");
}
}

int main(int argc, char** argv)
{
    char folder[] = "/tmp/norva-sample-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    s_Scratch = folder;
    s_GodotProject = s_Scratch + "/godot";
    WriteGodotProject(s_GodotProject);

    std::unique_ptr<PrivateXServer> xServer;
    ChildRun headless = RunGodot();
    if (!headless.started)
        s_GodotHeadlessMessage = "godot3 is not installed";
    else if (headless.status != 0)
    {
        s_GodotHeadlessMessage = headless.output;
        std::fprintf(stderr, "godot3 --no-window without a display exits %d and prints:\n%s", headless.status,
                     headless.output.c_str());
        xServer = std::make_unique<PrivateXServer>("640x960x24");
        s_GodotDisplay = xServer->GetDisplay();
        std::fprintf(stderr, "Godot 3 runs on Xvfb display '%s'\n", s_GodotDisplay.c_str());
    }

    s_GardenProject = s_Scratch + "/garden";
    if (!CopyGardenProject(s_GardenProject))
        std::fprintf(stderr, "the garden's Godot project could not be copied to %s\n", s_GardenProject.c_str());
    // A fresh Xvfb on a loaded machine can refuse its first clients: the empty
    // project is started on it until it runs (a new server after a refusal).
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (!xServer)
            xServer = std::make_unique<PrivateXServer>("640x960x24");
        if (RunGodotOn(xServer->GetDisplay()).status == 0)
            break;
        const bool shared = s_GodotDisplay == xServer->GetDisplay();
        xServer.reset();
        xServer = std::make_unique<PrivateXServer>("640x960x24");
        if (shared)
            s_GodotDisplay = xServer->GetDisplay();
    }
    s_GardenDisplay = xServer->GetDisplay();
    std::fprintf(stderr, "Godot 3 draws the garden on Xvfb display '%s'\n", s_GardenDisplay.c_str());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_SampleGarden.medianFrameMs > 0.0 && s_GodotGarden.medianFrameMs > 0.0)
    {
        const double frameRatio = s_SampleGarden.medianFrameMs / s_GodotGarden.medianFrameMs;
        const double firstRatio = s_SampleGarden.firstFrameMs / s_GodotGarden.firstFrameMs;
        std::fprintf(
            stderr,
            "garden, LP_NUM_THREADS=%s: median frame %.2f ms against Godot 3's %.2f ms (%.2fx, target at most 1.0x: %s); "
            "start to first frame %.1f ms against %.1f ms (%.2fx, target at most 1.0x: %s); peak RSS %.1f MB and %.1f MB\n",
            LlvmpipeThreads().c_str(), s_SampleGarden.medianFrameMs, s_GodotGarden.medianFrameMs, frameRatio,
            frameRatio <= 1.0 ? "met" : "missed", s_SampleGarden.firstFrameMs, s_GodotGarden.firstFrameMs, firstRatio,
            firstRatio <= 1.0 ? "met" : "missed", s_SampleGarden.peakMB, s_GodotGarden.peakMB);
    }
    xServer.reset();
    std::filesystem::remove_all(s_Scratch);
    return 0;
}
