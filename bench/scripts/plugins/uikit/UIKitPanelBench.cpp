// The UI kit's panel (atlas frame and icons, a DejaVu Sans 16 label, a button
// and a scroll view of 50 rows) drawn by norva-player, headless and unpaced
// at 640 x 960 on llvmpipe, against the same panel in Godot 3 (GLES2, on a
// private Xvfb display of the same size, vsync off), the Godot project
// written here from the panel's layout.json with the same atlas and font.
// Two cases: idle, and the list dragged every frame (the player's scripted
// touch, Godot's screen-drag events). Each side prints "frame N" as a frame
// is drawn; the arrival of those lines times both alike (median of ten-frame
// windows after the first 30 frames). The two take turns in every round, the
// first side alternating. Targets: median frame at most 1.0x Godot's idle,
// 1.2x while scrolling (the kit re-transforms the moved quads and refills
// their batch in managed code every frame).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "bench/Support/GodotRun.h"
#include "bench/Support/MarkedRun.h"
#include "bench/Support/TakingTurns.h"

namespace
{
constexpr int kFrames = 200;
std::string s_Scratch, s_Display, s_Project, s_Input;
struct Ready
{
    bool Start();
};
Ready* s_Ready = nullptr;

std::vector<std::string> Environment(bool godot)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_", 4) != 0 &&
            std::strncmp(*e, "NORVA_PREFERENCES_PATH=", 23) != 0)
            env.push_back(*e);
    env.push_back("NORVA_PREFERENCES_PATH=" + s_Scratch + "/player.prefs");
    if (godot)
    {
        env.push_back("DISPLAY=" + s_Display);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.push_back(std::string(name) + "=" + s_Scratch + "/xdg");
    }
    else
        env.push_back("NORVA_UIKIT_PANEL_FRAME_MARKERS=1");
    return env;
}

// The player's scripted touch: pressed on the list once the level runs, then
// up and down 2 px a frame over the list's scrollable 100 px.
bool WriteInput(const std::string& path)
{
    std::ofstream out(path);
    int y = 700, step = -2;
    out << "2 touch 0 began 320 " << y << "\n";
    for (int tick = 3; tick < kFrames + 10; ++tick)
    {
        y += step;
        if (y <= 600 || y >= 700)
            step = -step;
        out << tick << " touch 0 moved 320 " << y << "\n";
    }
    return bool(out);
}

bool Ready::Start()
{
    namespace fs = std::filesystem;
    s_Project = s_Scratch + "/godot";
    fs::create_directories(s_Project);
    // Touch emulation makes the scroll container take the screen-drag events
    // as a finger's.
    WriteGodotProjectFiles(s_Project, 640, 960, "Control", "\n[input_devices]\n\npointing/emulate_touch_from_mouse=true\n");
    std::error_code failure;
    fs::copy_file(NORVA_PANEL_GODOT_SCRIPT, s_Project + "/main.gd", failure);
    fs::copy_file(std::string(NORVA_PANEL_FIXTURES) + "/layout.json", s_Project + "/layout.json", failure);
    fs::copy_file(std::string(NORVA_PANEL_FIXTURES) + "/atlas.png", s_Project + "/atlas.png", failure);
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", s_Project + "/DejaVuSans.ttf", failure);
    s_Input = s_Scratch + "/scroll-input.txt";
    return !failure && WriteInput(s_Input);
}

// One side's run: its median frame in seconds, or an error text.
bool Measure(bool godot, bool scrolling, double& median, std::string& error)
{
    std::vector<std::string> args;
    if (godot)
    {
        args = {"stdbuf",       "-oL",     "godot3", "--audio-driver", "Dummy", "--video-driver", "GLES2",
                "--resolution", "640x960", "--path", s_Project,        "--",    "--frames",       std::to_string(kFrames)};
        if (scrolling)
            args.push_back("--scroll");
    }
    else
    {
        args = {"stdbuf", "-oL",    NORVA_PLAYER_PATH, "--headless", "--unpaced", "--frames", std::to_string(kFrames - 1),
                "--size", "640x960"};
        if (scrolling)
        {
            args.push_back("--input");
            args.push_back(s_Input);
        }
        args.push_back(NORVA_PANEL_DATA);
    }
    MarkedRun run = RunMarked(args, Environment(godot));
    // A freshly started virtual X server on a loaded machine can refuse its
    // first clients: a few more runs, a moment apart.
    for (int retry = 0;
         godot && retry < 5 && run.status != 0 && run.output.find("X11 Display is not available") != std::string::npos; ++retry)
    {
        usleep(500000);
        run = RunMarked(args, Environment(godot));
    }
    if (run.marks.size() > size_t(kFrames))
        run.marks.resize(size_t(kFrames));
    if (!run.started || run.status != 0 || !MedianFrameSeconds(run.marks, median))
    {
        error = std::string(godot ? "godot3" : "norva-player") + " exited " + std::to_string(run.status) + " after " +
                std::to_string(run.marks.size()) + " frames: " + run.output.substr(0, 2000);
        return false;
    }
    if (godot && scrolling && run.output.find("scrolled as far as 0\n") != std::string::npos)
        std::fprintf(stderr, "Godot's list did not move under its drag events\n");
    return true;
}

void PanelFrames(benchmark::State& state, bool scrolling, double target)
{
    if (s_Ready == nullptr)
    {
        state.SkipWithError("the Godot project could not be written");
        return;
    }
    std::vector<double> ours, godots;
    int round = 0;
    for (auto _ : state)
    {
        double own = 0.0, anchor = 0.0;
        std::string error;
        const bool ok = TakeGodotTurns(
            round, [&] { return Measure(false, scrolling, own, error); }, [&] { Measure(true, scrolling, anchor, error); });
        if (!ok || anchor <= 0.0)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(own);
        ours.push_back(own * 1000.0);
        godots.push_back(anchor * 1000.0);
    }
    SetTurnCounters(state, "player_ms", ours, "godot3_ms", godots);
    state.counters["target"] = target;
    state.SetLabel(LoadAndThreadsLabel());
}

void BM_PanelFrame_Idle(benchmark::State& state) { PanelFrames(state, false, 1.0); }
void BM_PanelFrame_Scrolling(benchmark::State& state) { PanelFrames(state, true, 1.2); }

BENCHMARK(BM_PanelFrame_Idle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_PanelFrame_Scrolling)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-uikit-panel-bench", s_Scratch, s_Display, s_Ready, "640x960x24");
}
