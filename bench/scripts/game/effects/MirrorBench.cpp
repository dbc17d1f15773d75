// A frame of the mirror scene (a floor mirror with a 1024 texture under three
// cubes, one camera) drawn by norva-player, headless and unpaced at 640 x 480
// on llvmpipe, against the same scene with the mirror off and a plain second
// camera rendering it into a texture of the same size every frame: the cost of
// the mirror's reflection over a second render of the scene. The script on
// the main camera prints "frame N" as each frame is drawn; the arrival of
// those lines times both sides alike (median of ten-frame windows after the
// first 30 frames). The two runs take turns in every iteration, the first
// side alternating. Target: a median frame at most 1.15x the plain camera's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "bench/Support/MarkedRun.h"
#include "bench/Support/TakingTurns.h"

extern char** environ;

namespace
{
constexpr int kFrames = 160;

std::vector<std::string> Environment(const std::string& scratch, bool plain)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "NORVA_PREFERENCES_PATH=", 23) != 0 &&
            std::strncmp(*e, "NORVA_MIRROR_BENCH_SIDE=", 24) != 0)
            env.push_back(*e);
    env.push_back("NORVA_PREFERENCES_PATH=" + scratch + "/player.prefs");
    env.push_back(std::string("NORVA_MIRROR_BENCH_SIDE=") + (plain ? "plain" : "mirror"));
    return env;
}

// One side's median frame in seconds, or an error text.
bool Measure(const std::string& scratch, bool plain, double& median, std::string& error)
{
    const std::vector<std::string> args = {
        "stdbuf", "-oL",     NORVA_PLAYER_PATH,      "--headless", "--unpaced", "--frames", std::to_string(kFrames - 1),
        "--size", "640x480", NORVA_MIRROR_BENCH_DATA};
    MarkedRun run = RunMarked(args, Environment(scratch, plain));
    if (run.marks.size() > size_t(kFrames))
        run.marks.resize(size_t(kFrames));
    if (!run.started || run.status != 0 || !MedianFrameSeconds(run.marks, median))
    {
        error = std::string(plain ? "plain" : "mirror") + " run exited " + std::to_string(run.status) + " after " +
                std::to_string(run.marks.size()) + " frames: " + run.output.substr(0, 2000);
        return false;
    }
    return true;
}

void BM_MirrorFrameAgainstAPlainSecondCamera(benchmark::State& state)
{
    char folder[] = "/tmp/norva-mirror-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string scratch = folder;
    std::vector<double> mirrors, plains;
    bool mirrorFirst = true;
    for (auto _ : state)
    {
        double mirror = 0.0, plain = 0.0;
        std::string error;
        bool ok = true;
        for (int turn = 0; turn < 2 && ok; ++turn)
        {
            const bool runMirror = (turn == 0) == mirrorFirst;
            ok = runMirror ? Measure(scratch, false, mirror, error) : Measure(scratch, true, plain, error);
        }
        mirrorFirst = !mirrorFirst;
        if (!ok)
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(mirror);
        mirrors.push_back(mirror * 1000.0);
        plains.push_back(plain * 1000.0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    SetTurnCounters(state, "mirror_ms", mirrors, "plain_ms", plains);
    state.counters["target"] = 1.15;
    LabelLoad(state);
}
} // namespace

BENCHMARK(BM_MirrorFrameAgainstAPlainSecondCamera)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

BENCHMARK_MAIN();
