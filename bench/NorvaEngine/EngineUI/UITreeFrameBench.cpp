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

// Our run and Godot's in turns, the order alternating between rounds.
void BM_Frame_EngineUITree(benchmark::State& state)
{
    PlayerAgainstGodot(
        state, [] { return PlayerMedianMs(NORVA_PLAYER_PATH, NORVA_UI_TREE_DATA, s_Scratch, "640x960"); },
        [] {
            return GodotProjectMedianMs(s_Scratch + "/godot-ui-tree", WriteGodotProject, s_GodotDisplay, s_Scratch, "640x960");
        },
        "Engine UI tree of " + std::to_string(10 * kRows) + " elements, one text changed a frame", 1.2);
}

BENCHMARK(BM_Frame_EngineUITree)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-ui-tree-bench", s_Scratch, s_GodotDisplay, s_Started, "640x960x24");
}
