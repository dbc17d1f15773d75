// Frame time of an engine UI tree of 500 elements at 640 x 960 (a column of
// 50 row groups, each five sliced images and four DejaVu Sans 16 texts), one
// text changed every frame so that the layout, the rebuild and the draw run:
// norva-player headless and unpaced on Mesa's llvmpipe (GLES2), the level's
// script printing its median frame (Update to Update). The anchor is Godot 3
// (GLES2 renderer, on a private Xvfb display) drawing a VBoxContainer of 50
// HBoxContainers of five NinePatchRects and four Labels in the same font at
// the same size with one Label changed a frame; its median frame (from one
// _process to the next, vsync off). The two run in turns in one process; the
// ratio is reported beside the machine's load and LP_NUM_THREADS. Target: at
// most 1.2x Godot's frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "bench/Support/GodotRun.h"
#include "bench/Support/MachineLoad.h"
#include "bench/Support/TakingTurns.h"

namespace
{
constexpr int kRows = 50;
constexpr int kRounds = 5;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The player needs nothing started in this process.
struct NoScene
{
    bool Start() { return true; }
};

NoScene* s_Started = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// The level's median frame in milliseconds; -1 when the run printed none.
double PlayerMedianMs()
{
    const std::string documents = s_Scratch + "/player";
    std::filesystem::create_directories(documents);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    env.push_back("NORVA_DOCUMENTS_PATH=" + documents);
    env.push_back("NORVA_PREFERENCES_PATH=" + documents + "/player.prefs");
    const std::string output = RunToEnd({NORVA_PLAYER_PATH, "--headless", "--unpaced", "--frames", "80", "--size", "640x960",
                                         "-targetIOSGraphics", "2", NORVA_UI_TREE_DATA},
                                        env);
    const size_t at = output.find("MEDIAN_US ");
    if (at == std::string::npos)
    {
        std::fprintf(stderr, "norva-player printed no frame time:\n%s\n", output.c_str());
        return -1.0;
    }
    return std::atof(output.c_str() + at + 10) / 1000.0;
}

// Godot's project: a VBoxContainer of 50 HBoxContainers of five 40-wide
// NinePatchRects (a 16 x 16 frame with 4-texel margins) and four Labels in
// DejaVu Sans 16, one Label's text changed a frame; frame times from one
// _process to the next after 10 frames, printed as the median of 60 in
// microseconds, then quit.
bool WriteGodotProject(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    WriteGodotProjectFiles(folder, 640, 960, "Control", "environment/default_clear_color=Color(0, 0, 0, 1)\n");
    char script[4096];
    std::snprintf(script, sizeof(script),
                  "extends Control\n"
                  "var times = []\nvar last = 0\nvar frames = 0\nvar labels = []\n"
                  "func _ready():\n"
                  "\tvar data = DynamicFontData.new()\n\tdata.font_path = \"%s\"\n"
                  "\tvar font = DynamicFont.new()\n\tfont.font_data = data\n\tfont.size = 16\n"
                  "\tvar image = Image.new()\n\timage.create(16, 16, false, Image.FORMAT_RGBA8)\n\timage.lock()\n"
                  "\tfor y in range(16):\n\t\tfor x in range(16):\n"
                  "\t\t\tvar edge = x < 4 or x >= 12 or y < 4 or y >= 12\n"
                  "\t\t\timage.set_pixel(x, y, Color(0.78, 0.78, 0.78, 1) if edge else Color(0.24, 0.24, 0.35, 1))\n"
                  "\timage.unlock()\n\tvar texture = ImageTexture.new()\n\ttexture.create_from_image(image, 0)\n"
                  "\tvar box = VBoxContainer.new()\n\tbox.add_constant_override(\"separation\", 0)\n\tadd_child(box)\n"
                  "\tfor r in range(%d):\n"
                  "\t\tvar row = HBoxContainer.new()\n\t\trow.add_constant_override(\"separation\", 0)\n"
                  "\t\trow.rect_min_size = Vector2(0, 19)\n\t\tbox.add_child(row)\n"
                  "\t\tfor i in range(9):\n"
                  "\t\t\tif i %% 2 == 0:\n"
                  "\t\t\t\tvar patch = NinePatchRect.new()\n\t\t\t\tpatch.texture = texture\n"
                  "\t\t\t\tpatch.patch_margin_left = 4\n\t\t\t\tpatch.patch_margin_right = 4\n"
                  "\t\t\t\tpatch.patch_margin_top = 4\n\t\t\t\tpatch.patch_margin_bottom = 4\n"
                  "\t\t\t\tpatch.rect_min_size = Vector2(40, 19)\n\t\t\t\trow.add_child(patch)\n"
                  "\t\t\telse:\n"
                  "\t\t\t\tvar label = Label.new()\n\t\t\t\tlabel.add_font_override(\"font\", font)\n"
                  "\t\t\t\tlabel.rect_min_size = Vector2(100, 19)\n"
                  "\t\t\t\tlabel.text = \"Text \" + str(r) + \".\" + str(i)\n\t\t\t\trow.add_child(label)\n"
                  "\t\t\t\tlabels.append(label)\n"
                  "func _process(_delta):\n"
                  "\tvar now = OS.get_ticks_usec()\n"
                  "\tif frames > 10:\n\t\ttimes.append(now - last)\n"
                  "\tlast = now\n\tframes += 1\n"
                  "\tlabels[frames %% labels.size()].text = \"Text \" + str(frames)\n"
                  "\tif times.size() >= 60:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
                  "\t\tget_tree().quit()\n",
                  kFontFile, kRows);
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

double GodotTreeMedianMs()
{
    const std::string project = s_Scratch + "/godot-ui-tree";
    return WriteGodotProject(project) ? GodotMedianMs(project, s_GodotDisplay, s_Scratch, "640x960") : -1.0;
}

// Our run and Godot's in turns, the order alternating between rounds.
void BM_Frame_EngineUITree(benchmark::State& state)
{
    std::vector<double> ours, godotRounds;
    int round = 0;
    for (auto _ : state)
    {
        double mine = -1.0;
        TakeGodotTurns(
            round, [&] { mine = PlayerMedianMs(); },
            [&] {
                const double godot = GodotTreeMedianMs();
                if (godot > 0.0)
                    godotRounds.push_back(godot);
            });
        if (mine <= 0.0)
        {
            state.SkipWithError("the player printed no frame time");
            return;
        }
        ours.push_back(mine);
        state.SetIterationTime(mine / 1000.0);
    }
    SetTurnCounters(state, "median_ms", ours, "godot3_median_ms", godotRounds);
    if (godotRounds.empty())
    {
        state.SetLabel("no Godot 3 figure; load " + LoadAverage() + ", LP_NUM_THREADS=" + LlvmpipeThreads());
        return;
    }
    state.SetLabel("load " + LoadAverage() + ", LP_NUM_THREADS=" + LlvmpipeThreads());
    std::fprintf(stderr,
                 "Engine UI tree of %d elements, one text changed a frame, load %s, LP_NUM_THREADS=%s: median %.2f ms, "
                 "Godot 3 %.2f ms, "
                 "ratio %.2f (target at most 1.2)\n",
                 10 * kRows, LoadAverage().c_str(), LlvmpipeThreads().c_str(), Median(ours), Median(godotRounds),
                 Median(ours) / Median(godotRounds));
}

BENCHMARK(BM_Frame_EngineUITree)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-ui-tree-bench", s_Scratch, s_GodotDisplay, s_Started, "640x960x24");
}
