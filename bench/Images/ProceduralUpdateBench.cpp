// Integration of generated textures on Mesa llvmpipe: 40 procedural outputs
// of 512 x 512 computed by the worker, then uploaded by one
// SubstanceSystem::Update, against glTexImage2D of 40 images of the same size
// and bytes; the two take turns, the computation itself is not timed. Each
// anchor image has its own memory, written just before the anchor's turn, as
// each output is by the worker just before Update's: with one image uploaded
// forty times the anchor would read 1 MB from the cache where Update reads
// 40 MB that no longer fit in it.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Images/Procedural/SubstanceArchive.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "Runtime/Objects/EngineStart.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/TakingTurns.h"

namespace
{
constexpr int kOutputs = 40;
constexpr int kSide = 512;
// The Moss graph's gradient output and its inputs in the kit's test package.
constexpr uint32_t kGradient = 40;

template<class T>
T* Make()
{
    T* object = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(object);
    object->Reset();
    return object;
}

std::vector<uint8_t> Package()
{
    const std::string folder = std::string(NORVA_BENCH_OUTPUT) + "/procedural-packages";
    const std::string command = std::string(NORVA_PYTHON " " NORVA_PACKAGE_WRITER " ") + folder;
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream file(folder + "/moss.npkg", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ProceduralMaterial* MakeMaterial(SubstanceArchive* archive, ProceduralTexture*& texture)
{
    ProceduralMaterial* material = Make<ProceduralMaterial>();
    material->SetArchive(archive);
    material->SetPrototypeName("Moss");
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalIdentifier = 31;
    size.internalType = 8;
    size.value.scalar[0] = 9;
    size.value.scalar[1] = 9;
    size.alteredTexturesUID.Insert(kGradient);
    SubstanceInput colour;
    colour.name = "colour";
    colour.internalIdentifier = 39;
    colour.internalType = 3;
    SubstanceInput time;
    time.name = "$time";
    time.internalIdentifier = 38;
    time.internalType = 0;
    time.alteredTexturesUID.Insert(kGradient);
    material->GetInputs() = {size, colour, time};
    texture = Make<ProceduralTexture>();
    texture->SetFormat(1);
    texture->SetAlphaSourceIsGrayscale(false);
    texture->SetSubstanceTextureUID((uint64_t(kGradient) << 32) | kGradient);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    material->GetTextureReferences() = {PPtr<ProceduralTexture>(texture)};
    return material;
}

// Waits (untimed) until the worker has computed every queued request of the
// materials and returns how many wait for upload. A wake given while the worker
// still ran the last steps of its previous one is taken by those steps, as a
// frame's would be by the next frame's Update: when nothing has finished for
// 0.2 s the wait wakes it again the same way (with nothing finished, that
// Update uploads nothing).
size_t WaitForFinished(SubstanceSystem& system, const std::vector<ProceduralMaterial*>& materials)
{
    int idle = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const size_t finished = system.GetFinishedRequestCount();
        size_t busy = 0;
        for (ProceduralMaterial* material : materials)
            busy += system.IsProcessing(material) ? 1 : 0;
        if (finished == materials.size() || (finished > 0 && busy == finished))
            return finished;
        SleepSeconds(0.0005);
        idle = finished == 0 ? idle + 1 : 0;
        if (idle == 400)
        {
            system.Update(0);
            idle = 0;
        }
    }
    return system.GetFinishedRequestCount();
}

void BM_ProceduralUpdate40x512(benchmark::State& state)
{
    static std::unique_ptr<HeadlessGLContext> context;
    static GfxDevice* device = StartHeadlessGLES2(context, 64, 64);
    static const bool started = InitializeEngine();
    if (device == nullptr || !started || GetSubstanceSystem() == nullptr)
        return state.SkipWithError("no GLES device or engine");
    SetGfxDevice(device);
    SubstanceSystem& system = *GetSubstanceSystem();
    SubstanceArchive* archive = Make<SubstanceArchive>();
    archive->SetPackageData(Package());
    if (archive->GetPackageSize() == 0)
        return state.SkipWithError("no package");
    std::vector<ProceduralMaterial*> materials;
    std::vector<ProceduralTexture*> textures(kOutputs);
    for (int i = 0; i < kOutputs; ++i)
        materials.push_back(MakeMaterial(archive, textures[size_t(i)]));
    for (ProceduralMaterial* material : materials)
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Linked and generated once before timing.
    system.Update(0);
    if (WaitForFinished(system, materials) != kOutputs)
        return state.SkipWithError("the first generation did not finish");
    system.Update(0);
    for (ProceduralTexture* texture : textures)
        if (!texture->HasBeenGenerated())
            return state.SkipWithError("a texture was not generated");

    // The gradient's bytes, uploaded by the anchor as 40 plain textures.
    std::vector<uint8_t> gradient(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            uint8_t* p = &gradient[(size_t(y) * kSide + x) * 4];
            p[0] = p[1] = p[2] = uint8_t((x * 255) / (kSide - 1));
            p[3] = 255;
        }
    // One source image per texture, as the outputs are: the anchor reads 40 MB
    // of pixels as Update does, not one image that stays in the cache.
    std::vector<std::vector<uint8_t>> sources(kOutputs, gradient);
    std::vector<GLuint> raw(kOutputs);
    glGenTextures(kOutputs, raw.data());
    for (GLuint id : raw)
    {
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, gradient.data());
    }
    glFinish();

    bool ok = true;
    size_t waiting = 0;
    size_t fewer = 0;
    float time = 0.0f;
    size_t turns = 0;
    auto before = [&]() {
        // TakeTurns runs Update first in even iterations, the anchor first in odd ones.
        const size_t turn = turns++;
        const bool anchorNext = ((turn / 2) % 2 == 0) != (turn % 2 == 0);
        if (anchorNext)
        {
            // The anchor's images written anew just before its turn, as the
            // worker's outputs are just before Update's: on this thread, so
            // they are at least as fresh in the cache as the ones Update reads.
            for (std::vector<uint8_t>& source : sources)
                std::copy(gradient.begin(), gradient.end(), source.begin());
            return;
        }
        // Every output computed again, as a changed input makes it, and waiting for upload.
        if (system.GetFinishedRequestCount() != 0)
            return;
        // The worker ends the steps of its last wake first, so that it computes
        // these only after the wake below, and that Update uploads none of them.
        SleepSeconds(0.05);
        time += 1.0f;
        for (ProceduralMaterial* material : materials)
        {
            material->SetProceduralFloat("$time", time);
            material->RebuildTextures();
        }
        system.Update(0); // wakes the worker; nothing is finished yet
        // Nearly always all 40; the anchor uploads as many as Update will.
        waiting = WaitForFinished(system, materials);
        ok = waiting > 0 && ok;
    };
    auto own = [&]() {
        system.Update(0);
        glFinish();
    };
    auto anchor = [&]() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        fewer += waiting < size_t(kOutputs) ? 1 : 0;
        for (size_t i = 0; i < waiting; ++i)
        {
            glBindTexture(GL_TEXTURE_2D, raw[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, sources[i].data());
        }
        glFinish();
    };
    TakeTurns(state, before, "update", own, "glTexImage2D", anchor);
    state.counters["turns with fewer than 40"] = double(fewer);
    glDeleteTextures(kOutputs, raw.data());
    for (ProceduralMaterial* material : materials)
        DestroyObject(material);
    for (ProceduralTexture* texture : textures)
        DestroyObject(texture);
    DestroyObject(archive);
    if (!ok)
        state.SkipWithError("a generation did not finish");
}
BENCHMARK(BM_ProceduralUpdate40x512)->Unit(benchmark::kMillisecond)->Iterations(15);
}

BENCHMARK_MAIN();
