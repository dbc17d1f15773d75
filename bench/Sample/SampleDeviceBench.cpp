// The sample's unpaced frame through the threaded client device (--gfx-threaded)
// against the same frame on the real device directly (--gfx-direct, the
// anchor), in the same run: the CPU time of the player's main thread per
// frame, read from /proc when the player announces its shut-down
// ("-> applicationWillTerminate()"), a 330-frame run less a 30-frame one so
// that start-up drops out. Both sides alternate within every iteration and meet
// the same load. Target: the client's main thread at most 1.1x the direct one's.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "bench/Support/PipedChild.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const double kTarget = 1.1;
const char* const kMarker = "-> applicationWillTerminate()";
double s_Ratio = 0.0, s_Client = 0.0, s_Direct = 0.0;
std::string s_Preferences;

std::string LlvmpipeThreads()
{
    const char* given = std::getenv("LP_NUM_THREADS");
    return given != nullptr && *given != '\0' ? given : "4";
}

std::string Load()
{
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}

// CPU time of the process's main thread, in seconds; -1 when unread. The
// scheduler's count is in nanoseconds (the tick counts of stat are 10 ms).
double MainThreadCpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    unsigned long long nanoseconds = 0;
    if (!(file >> nanoseconds))
        return -1.0;
    return double(nanoseconds) * 1e-9;
}

// The main thread's CPU seconds when the player announces its shut-down; -1
// when the run failed.
double RunSample(int frames, const char* device, std::string& failure)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0 &&
            std::strncmp(*e, "NORVA_PREFERENCES_PATH=", 23) != 0)
            env.push_back(*e);
    env.push_back("LP_NUM_THREADS=" + LlvmpipeThreads());
    env.push_back("NORVA_PREFERENCES_PATH=" + s_Preferences);
    pid_t pid = 0;
    const int fd = SpawnWithPipedOutput({"stdbuf", "-oL", NORVA_PLAYER_PATH, "--headless", "--unpaced", device, "--frames",
                                         std::to_string(frames), "--size", "640x960", NORVA_SAMPLE_DATA_PATH},
                                        env, pid);
    if (fd < 0)
    {
        failure = "norva-player did not start";
        return -1.0;
    }
    std::string output;
    double cpu = -1.0;
    ReadPipedOutput(fd, output, [&] {
        if (cpu < 0.0 && output.find(kMarker) != std::string::npos)
            cpu = MainThreadCpuSeconds(pid);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || cpu < 0.0)
    {
        failure = "norva-player " + std::string(device) + " failed: " + output.substr(0, 400);
        return -1.0;
    }
    return cpu;
}
}

void BM_SampleFrameMainThreadCpu_ThreadedClientOverDirect(benchmark::State& state)
{
    const int kShort = 30, kLong = 330;
    std::vector<double> client, direct;
    for (auto _ : state)
    {
        double seconds[2][2] = {};
        const char* const devices[2] = {"--gfx-threaded", "--gfx-direct"};
        for (int side = 0; side < 2; ++side)
            for (int length = 0; length < 2; ++length)
            {
                std::string failure;
                seconds[side][length] = RunSample(length == 0 ? kShort : kLong, devices[side], failure);
                if (seconds[side][length] < 0.0)
                    return state.SkipWithError(failure.c_str());
            }
        client.push_back(1e3 * (seconds[0][1] - seconds[0][0]) / double(kLong - kShort));
        direct.push_back(1e3 * (seconds[1][1] - seconds[1][0]) / double(kLong - kShort));
    }
    SetTurnCounters(state, "client_main_cpu_ms", client, "direct_main_cpu_ms", direct);
    s_Client = Median(client);
    s_Direct = Median(direct);
    s_Ratio = s_Direct > 0.0 ? s_Client / s_Direct : 0.0;
    state.SetLabel("load " + Load() + ", LP_NUM_THREADS=" + LlvmpipeThreads());
}
BENCHMARK(BM_SampleFrameMainThreadCpu_ThreadedClientOverDirect)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    char folder[] = "/tmp/norva-device-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    s_Preferences = std::string(folder) + "/player.prefs";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_Direct > 0.0)
        std::fprintf(stderr,
                     "sample frame, load %s, LP_NUM_THREADS=%s: main thread %.2f ms through the threaded client against "
                     "%.2f ms direct (%.2fx, target at most %.1fx: %s)\n",
                     Load().c_str(), LlvmpipeThreads().c_str(), s_Client, s_Direct, s_Ratio, kTarget,
                     s_Ratio <= kTarget ? "met" : "missed");
    std::remove(s_Preferences.c_str());
    rmdir(folder);
    return 0;
}
