// Frame time of an immediate-mode GUILayout window of 50 rows of a label and
// a button (100 controls, DejaVu Sans 16) at 640 x 960, one label's text
// changed every frame: norva-player headless and unpaced on Mesa's llvmpipe
// (GLES2) runs the level's OnGUI for the layout event and the repaint, and
// the level's script prints its median frame (Update to Update). The anchor
// is Godot 3 (GLES2 renderer, on a private Xvfb display) drawing a
// VBoxContainer of the same 50 rows (HBoxContainers of a Label and a Button)
// in the same font at the same size with one text changed a frame; its median
// frame (from one _process to the next, vsync off). The two run in turns in
// one process; the ratio is reported beside the machine's load and
// LP_NUM_THREADS. Target: at most 1.2x Godot's frame (the layout pass runs
// beside the repaint).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "bench/Support/GodotRun.h"

namespace
{
constexpr int kRows = 50;
constexpr int kRounds = 5;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

NoScene* s_Started = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// Godot's project: a VBoxContainer of the rows in DejaVu Sans 16, one label's
// text changed a frame; frame times from one _process to the next after 10
// frames, printed as the median of 60 in microseconds, then quit.
bool WriteGodotProject(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    WriteGodotProjectFiles(folder, 640, 960, "Control", "environment/default_clear_color=Color(0, 0, 0, 1)\n");
    char script[2048];
    std::snprintf(script, sizeof(script),
                  "extends Control\n"
                  "var times = []\nvar last = 0\nvar frames = 0\nvar labels = []\n"
                  "func _ready():\n"
                  "\tvar data = DynamicFontData.new()\n\tdata.font_path = \"%s\"\n"
                  "\tvar font = DynamicFont.new()\n\tfont.font_data = data\n\tfont.size = 16\n"
                  "\tvar box = VBoxContainer.new()\n\tbox.add_constant_override(\"separation\", 0)\n\tadd_child(box)\n"
                  "\tfor i in range(%d):\n"
                  "\t\tvar row = HBoxContainer.new()\n\t\tbox.add_child(row)\n"
                  "\t\tvar label = Label.new()\n\t\tlabel.add_font_override(\"font\", font)\n"
                  "\t\tlabel.text = \"Label \" + str(i)\n\t\trow.add_child(label)\n\t\tlabels.append(label)\n"
                  "\t\tvar button = Button.new()\n\t\tbutton.add_font_override(\"font\", font)\n"
                  "\t\tbutton.text = \"Button \" + str(i)\n\t\trow.add_child(button)\n"
                  "func _process(_delta):\n"
                  "\tvar now = OS.get_ticks_usec()\n"
                  "\tif frames > 10:\n\t\ttimes.append(now - last)\n"
                  "\tlast = now\n\tframes += 1\n"
                  "\tlabels[frames %% %d].text = \"Label \" + str(frames)\n"
                  "\tif times.size() >= 60:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
                  "\t\tget_tree().quit()\n",
                  kFontFile, kRows, kRows);
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

// Our run and Godot's in turns, the order alternating between rounds.
void BM_Frame_GUILayoutWindow(benchmark::State& state)
{
    PlayerAgainstGodot(
        state, [] { return PlayerMedianMs(NORVA_PLAYER_PATH, NORVA_GUI_LAYOUT_DATA, s_Scratch, "640x960"); },
        [] {
            return GodotProjectMedianMs(s_Scratch + "/godot-gui-layout", WriteGodotProject, s_GodotDisplay, s_Scratch, "640x960");
        },
        "GUILayout window of " + std::to_string(2 * kRows) + " labels and buttons", 1.2);
}

BENCHMARK(BM_Frame_GUILayoutWindow)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-gui-layout-bench", s_Scratch, s_GodotDisplay, s_Started, "640x960x24");
}
