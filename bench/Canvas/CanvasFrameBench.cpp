// Frame time of an overlay canvas of 1,000 images and 100 labels at 640 x 480
// on Mesa's llvmpipe, one image's colour changed every frame: the renderer
// sync, the batch rebuild and the overlay draw up to the finished image
// (glFinish). The anchor is Godot 3 (GLES2 renderer, on a private Xvfb
// display) drawing 1,000 TextureRects and 100 Labels from the same atlas and
// font at the same size with one modulate changed a frame; its median frame
// (from one _process to the next, vsync off) is reported beside ours as the
// ratio, the two measured in turns. The machine's load and LP_NUM_THREADS are
// printed beside the figures.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/IMGUI/TextLayout/TextGenerator.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/GodotRun.h"
#include "bench/Support/TakingTurns.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
// The counts and cell sizes below fill the screen's height exactly: 1000 / 50 = 20 image rows of
// 12 pixels are 240, and 100 / 10 = 10 label rows of 24 are the other 240. A change to one of them
// has to keep the sum within kHeight.
constexpr int kImages = 1000, kLabels = 100;
// Images: 50 x 20 cells of 12 pixels; labels: 10 x 10 cells of 64 x 24 pixels below them.
constexpr int kImageColumns = 50, kImageCell = 12;
constexpr int kLabelColumns = 10, kLabelWidth = 64, kLabelHeight = 24;
constexpr int kFontSize = 14;
// 64 / 16 makes 4 cells a side. That 4 is also written out in AtlasColor, Quad and the Godot
// script, so they have to change together.
constexpr int kAtlasSize = 64, kAtlasCell = 16;
constexpr int kGodotFrames = 60;
// kRounds is the benchmark's fixed iteration count, and each round draws kFramesPerRound of our
// frames.
constexpr int kRounds = 7, kFramesPerRound = 8;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads the whole file unchanged, in binary mode because it also loads the font. A file that can't
// be opened yields an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The atlas both sides draw from: 4 x 4 cells, each one colour.
ColorRGBA32 AtlasColor(int cell)
{
    // Cell 6 is column 2 of row 1 and gets (160, 100, 140). Cells run from 0 to 15, which keeps
    // each channel within a byte: the last one is (220, 220, 50).
    return ColorRGBA32(uint8_t(40 + 60 * (cell % 4)), uint8_t(40 + 60 * (cell / 4)), uint8_t(200 - 10 * cell), 255);
}
std::string LabelText(int i)
{
    char text[16];
    std::snprintf(text, sizeof(text), "Label %02d", i);
    return text;
}

// The source text is set before AwakeFromLoad, so the shader wakes with its script already in
// place.
Shader* MakeShader(const char* file)
{
    Shader* shader = static_cast<Shader*>(ProduceObject(kClassShader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(ReadFile(std::string(NORVA_BUILTIN_SHADERS) + "/" + file));
    shader->AwakeFromLoad(kInstantiateOrStateChangeAwake);
    return shader;
}

// Builds a square with y pointing up, its corners in the order lower left, upper left, upper
// right, lower right. The four arrays must keep that same order, or the image would be twisted
// over its square. Cell 6 takes u from 0.5 to 0.75 and v from 0.25 to 0.5.
std::vector<UIVertex> Quad(float x, float y, float size, int cell)
{
    const float u0 = float(cell % 4) / 4.0f, v0 = float(cell / 4) / 4.0f, du = 0.25f;
    std::vector<UIVertex> quad(4, DefaultUIVertex());
    const float xs[4] = {x, x, x + size, x + size}, ys[4] = {y, y + size, y + size, y};
    const float us[4] = {u0, u0, u0 + du, u0 + du}, vs[4] = {v0, v0 + du, v0 + du, v0};
    for (int i = 0; i < 4; ++i)
    {
        quad[size_t(i)].position = Vector3f(xs[i], ys[i], 0.0f);
        quad[size_t(i)].uv0 = Vector2f(us[i], vs[i]);
        quad[size_t(i)].color = ColorRGBA32(255, 255, 255, 255);
    }
    return quad;
}

// Start has to return true before Frame is called, as Frame uses device and images unchecked. The
// context is held here by unique_ptr, while the device and the renderers are plain pointers that
// this struct doesn't delete.
struct NorvaCanvasScene
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
    std::vector<CanvasRenderer*> images;
    // Counts on through the warm-up and all rounds; it picks both the image to change and its
    // colour.
    int frame = 0;

    // Makes a child of the canvas root and returns its renderer, ready for vertices and a
    // material. The cast to RectTransform below holds because the object is created with one.
    CanvasRenderer& Element(Transform& root, const char* name)
    {
        GameObject* go = CreateGameObject(name, {"RectTransform", "CanvasRenderer"});
        Transform& transform = *static_cast<Transform*>(go->QueryTransform());
        transform.SetParent(&root, kLocalPositionStays);
        // Lower-left anchored and pivoted: element space is canvas space.
        RectTransform& rect = static_cast<RectTransform&>(transform);
        rect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect.SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect.SetPivot(Vector2f(0.0f, 0.0f));
        return *static_cast<CanvasRenderer*>(go->QueryComponentImplementation(kClassCanvasRenderer));
    }

    bool Start()
    {
        // The device is started only once the engine is up, and the condition itself stores it in
        // the member.
        if (!InitializeEngine() || (device = StartHeadlessGLES2(context, kWidth, kHeight)) == nullptr)
            return false;
        InitializeBuiltinTextures();
        InitScreenManager();
        GetScreenManager().SetSizeFromFloats(float(kWidth), float(kHeight));
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));

        Texture2D* atlas = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        atlas->Reset();
        atlas->InitTexture(kAtlasSize, kAtlasSize, kTexFormatRGBA32);
        std::vector<ColorRGBA32> texels(size_t(kAtlasSize) * kAtlasSize);
        // Maps each texel to its cell by whole division: x = 20, y = 40 gives 2 * 4 + 1 = cell 9.
        // Row 0 holds cells 0 to 3, matching v = 0 in Quad.
        for (int y = 0; y < kAtlasSize; ++y)
            for (int x = 0; x < kAtlasSize; ++x)
                texels[size_t(y * kAtlasSize + x)] = AtlasColor((y / kAtlasCell) * 4 + x / kAtlasCell);
        atlas->SetPixels32(0, texels.data(), int(texels.size()));
        atlas->SetFilterMode(0);
        atlas->Apply();
        Material* imageMaterial = Material::CreateMaterial(MakeShader("UI-Default.shader"), 0);
        Material* textMaterial = Material::CreateMaterial(MakeShader("UI-DefaultFont.shader"), 0);

        // The font gets its size, names, file bytes, texture and material first and is woken last,
        // so that it wakes with all of them set.
        const std::string fontData = ReadFile(kFontFile);
        Font* font = static_cast<Font*>(ProduceObject(kClassFont, 0, kMemFont, kCreateObjectDefault));
        font->Reset();
        font->SetConvertCase(kDynamicFont);
        font->SetFontSize(kFontSize);
        font->SetSerializedFontNames({"DejaVu Sans"});
        font->SetFontData(std::vector<char>(fontData.begin(), fontData.end()));
        Texture2D* glyphs = static_cast<Texture2D*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        glyphs->Reset();
        font->SetTexture(PPtr<Texture>(glyphs));
        font->SetMaterial(PPtr<Material>(textMaterial));
        font->AwakeFromLoad(kDidLoadFromDisk);

        GameObject* canvasObject = CreateGameObject("Canvas", {"RectTransform", "Canvas"});
        Canvas& canvas = *static_cast<Canvas*>(canvasObject->QueryComponentImplementation(kClassCanvas));
        canvas.SetRenderMode(kRenderModeOverlay);
        Transform& root = *static_cast<Transform*>(canvasObject->QueryTransform());
        // This is the lower edge of the image block, measured up from the canvas's bottom: 480 -
        // 12 * 20 = 240. Images stack upwards from it and labels downwards.
        const float imageTop = float(kHeight - kImageCell * (kImages / kImageColumns));
        for (int i = 0; i < kImages; ++i)
        {
            CanvasRenderer& image = Element(root, "Image");
            // Image 120 sits in column 20 of row 2, so at x = 240, y = 240 + 24 = 264, and shows
            // cell 120 % 16 = 8.
            const std::vector<UIVertex> quad =
                Quad(float((i % kImageColumns) * kImageCell), imageTop + float((i / kImageColumns) * kImageCell),
                     float(kImageCell), i % 16);
            image.SetVertices(quad.data(), 4);
            // All images share one material and one texture, so moving from one image to the next
            // needs no change of either.
            image.SetMaterial(imageMaterial, atlas);
            images.push_back(&image);
        }
        TextGenerationParameters parameters;
        parameters.color = ColorRGBA32(255, 255, 255, 255);
        parameters.fontSize = kFontSize;
        parameters.extents = Vector2f(float(kLabelWidth), float(kLabelHeight));
        parameters.horizontalMode = parameters.verticalMode = 1;
        for (int i = 0; i < kLabels; ++i)
        {
            CanvasRenderer& label = Element(root, "Label");
            TextGenerator generator;
            generator.Populate(UTF16String::FromUTF8(LabelText(i)), font, parameters);
            std::vector<UIVertex> vertices = generator.GetVertices();
            // The lower left corner of the label's cell; the + 1 puts the first row wholly below
            // the images. Label 23 is in column 3 of row 2: x = 192, y = 240 - 3 * 24 = 168.
            const float x = float((i % kLabelColumns) * kLabelWidth),
                        y = imageTop - float((i / kLabelColumns + 1) * kLabelHeight);
            // The generated vertices are relative to the label, so they are moved into canvas
            // space here. Adding the cell's height puts their zero line on the cell's top edge,
            // for label 23 at 168 + 24 = 192.
            for (UIVertex& v : vertices)
                v.position = Vector3f(v.position.x + x, v.position.y + y + float(kLabelHeight), 0.0f);
            label.SetVertices(vertices.data(), int(vertices.size()));
            label.SetMaterial(textMaterial, font->GetTexture());
        }
        return true;
    }

    void Frame()
    {
        // Clearing the statistics at the start of each frame means that a later read of the draw
        // calls covers the last frame alone, not a running total.
        device->ResetFrameStats();
        CanvasRenderer& changed = *images[size_t(frame % kImages)];
        // Red steps through 7 values and blue through 5, so the colour repeats after 35 frames;
        // frame 10 gives (0.43, 0.5, 1.0). The Godot script uses the same formula, and both sides
        // must keep it for the work to match.
        changed.SetColor(ColorRGBAf(float(frame % 7) / 7.0f, 0.5f, 1.0f - float(frame % 5) / 5.0f, 1.0f));
        ++frame;
        // Black, like the clear colour set in Godot's project.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->SetViewport(0, 0, kWidth, kHeight);
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        CanvasManager& manager = *GetCanvasManager();
        // The rectangles are brought up to date before the overlays are drawn from them.
        manager.UpdateCanvasRectTransforms();
        manager.RenderOverlays();
        device->ApplyRenderTargets();
        // Waits until the GL commands are complete; without it the timing could end with drawing
        // still queued.
        glFinish();
    }
};

// These three are handed to RunGodotAnchoredBenchmarks in main. A null scene makes the benchmark
// stop with an error instead of drawing.
NorvaCanvasScene* s_Scene = nullptr;
std::string s_Scratch;
std::string s_GodotDisplay;

// Godot's project: the same atlas (made by the script), the same font file and
// size, TextureRects on the atlas's cells and Labels in the same cells, one
// modulate changed a frame; frame times from one _process to the next after
// 10 frames, printed as the median in microseconds, then quit.
bool WriteGodotProject(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    WriteGodotProjectFiles(folder, 640, 480, "Control", "environment/default_clear_color=Color(0, 0, 0, 1)\n");
    // The filled-in script has to stay below 4096 characters, since snprintf cuts off whatever
    // goes beyond.
    char script[4096];
    // The arguments follow the order of the placeholders, and a percent sign meant for the script
    // is doubled. Godot's y points down, so positions are mirrored: image 120 lands at 480 - 240 -
    // 36 = 204, the top edge of our 264 to 276, and label 23 at 480 - 240 + 48 = 288, our 192. The
    // script's last starts at 0, so its first difference is no frame time; the skipped frames drop
    // it. Of 60 sorted times it prints number 30, counted from 0.
    std::snprintf(script, sizeof(script),
                  "extends Control\n"
                  "var times = []\nvar last = 0\nvar frames = 0\nvar images = []\n"
                  "func cell_color(c):\n\treturn Color8(40 + 60 * (c %% 4), 40 + 60 * (c / 4), 200 - 10 * c, 255)\n"
                  "func _ready():\n"
                  "\tvar image = Image.new()\n\timage.create(%d, %d, false, Image.FORMAT_RGBA8)\n\timage.lock()\n"
                  "\tfor y in range(%d):\n\t\tfor x in range(%d):\n"
                  "\t\t\timage.set_pixel(x, %d - 1 - y, cell_color((y / %d) * 4 + x / %d))\n"
                  "\timage.unlock()\n"
                  "\tvar atlas = ImageTexture.new()\n\tatlas.create_from_image(image, 0)\n"
                  "\tvar data = DynamicFontData.new()\n\tdata.font_path = \"%s\"\n"
                  "\tvar font = DynamicFont.new()\n\tfont.font_data = data\n\tfont.size = %d\n"
                  "\tvar image_top = %d\n"
                  "\tfor i in range(%d):\n"
                  "\t\tvar cell = AtlasTexture.new()\n\t\tcell.atlas = atlas\n"
                  "\t\tcell.region = Rect2((i %% 16 %% 4) * %d, (i %% 16 / 4) * %d, %d, %d)\n"
                  "\t\tvar rect = TextureRect.new()\n\t\trect.texture = cell\n\t\trect.expand = true\n"
                  "\t\trect.rect_position = Vector2((i %% %d) * %d, %d - image_top - (i / %d + 1) * %d)\n"
                  "\t\trect.rect_size = Vector2(%d, %d)\n\t\tadd_child(rect)\n\t\timages.append(rect)\n"
                  "\tfor i in range(%d):\n"
                  "\t\tvar label = Label.new()\n\t\tlabel.add_font_override(\"font\", font)\n"
                  "\t\tlabel.text = \"Label %%02d\" %% i\n"
                  "\t\tlabel.rect_position = Vector2((i %% %d) * %d, %d - image_top + (i / %d) * %d)\n"
                  "\t\tadd_child(label)\n"
                  "func _process(_delta):\n"
                  "\timages[frames %% %d].modulate = Color((frames %% 7) / 7.0, 0.5, 1.0 - (frames %% 5) / 5.0, 1.0)\n"
                  "\tvar now = OS.get_ticks_usec()\n"
                  "\tif frames > 10:\n\t\ttimes.append(now - last)\n"
                  "\tlast = now\n\tframes += 1\n"
                  "\tif times.size() >= %d:\n\t\ttimes.sort()\n\t\tprint(\"MEDIAN_US \", times[times.size() / 2])\n"
                  "\t\tget_tree().quit()\n",
                  kAtlasSize, kAtlasSize, kAtlasSize, kAtlasSize, kAtlasSize, kAtlasCell, kAtlasCell, kFontFile, kFontSize,
                  kHeight - kImageCell * (kImages / kImageColumns), kImages, kAtlasCell, kAtlasCell, kAtlasCell, kAtlasCell,
                  kImageColumns, kImageCell, kHeight, kImageColumns, kImageCell, kImageCell, kImageCell, kLabels, kLabelColumns,
                  kLabelWidth, kHeight, kLabelColumns, kLabelHeight, kImages, kGodotFrames);
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before Godot is started on it.
    std::ofstream(folder + "/main.gd") << script;
    return std::filesystem::exists(folder + "/main.gd");
}

// Our frames and Godot's runs in turns, the order alternating between rounds,
// so that a change of the machine's load falls on both.
void BM_Frame_Canvas(benchmark::State& state)
{
    if (s_Scene == nullptr)
    {
        state.SkipWithError("no EGL context or engine");
        return;
    }
    // Five untimed frames keep work that is done only on the first draws out of the figures.
    for (int i = 0; i < 5; ++i)
        s_Scene->Frame();
    std::vector<double> frames, godotRounds;
    // The first lambda ignores its argument because the scene keeps its own frame count. The two
    // lists are passed in to be filled and go on to the report below.
    FramesAgainstGodot(
        state, kFramesPerRound, [](int) { s_Scene->Frame(); },
        [] { return GodotProjectMedianMs(s_Scratch + "/godot-canvas", WriteGodotProject, s_GodotDisplay, s_Scratch, "640x480"); },
        frames, godotRounds);
    // Frame resets the statistics when it begins, so this is the count for one frame.
    state.counters["draw_calls"] = s_Scene->device->GetFrameStats().GetCounter(GfxDeviceStats::kDrawCalls);
    ReportAgainstGodot(state, frames, godotRounds,
                       "canvas of " + std::to_string(kImages) + " images and " + std::to_string(kLabels) + " labels", 1.0);
}

// The iteration count is fixed so that the library doesn't choose its own number of rounds, each
// of which includes a run of Godot. With manual time the result comes from the times handed to the
// library, not from its own clock around the round.
BENCHMARK(BM_Frame_Canvas)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
}

// A main of its own is needed in place of BENCHMARK_MAIN, because the scene, the scratch folder
// and Godot's display have to be passed to the runner.
int main(int argc, char** argv)
{
    return RunGodotAnchoredBenchmarks(argc, argv, "norva-canvas-frame-bench", s_Scratch, s_GodotDisplay, s_Scene);
}
