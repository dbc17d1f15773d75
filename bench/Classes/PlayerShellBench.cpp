// norva-player against a bare EGL program: the time from process start to the
// first presented frame (spawned processes, torn down in both), and the rate of
// empty headless frames in process (each frame finished with glFinish).
// Run with --benchmark_filter=...; the baseline child mode is internal.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/UI/View.h"
#include "Platform/App/DisplayLink.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/RunLoop.h"
#include "Runtime/Player/PlayerStartup.h"

// posix_spawn takes the environment as an argument, so the parent's is passed on and both children
// start with the same settings.
extern char** environ;

namespace
{
// The player's command line repeats this size as the text "640x960", so a change here needs the
// same change there for both sides to clear equal surfaces.
const int kWidth = 640, kHeight = 960;
// Set by main before the benchmarks run; both player benchmarks read it.
std::string s_DataFolder;
// Points at argv[0], which lives as long as the process. posix_spawn does no PATH search, so this
// must be a usable path to the program.
const char* s_Self = nullptr;

// The baseline: the same context and screen-sized colour surface, cleared and shown.
struct BareEGL
{
    GLESContext* context = nullptr;
    GLuint framebuffer = 0, renderbuffer = 0;
    // The display must be open before a context can be created, and the context must be current
    // before the first gl call. Returns false if either of the first two steps fails. The new
    // framebuffer is left bound.
    bool Open()
    {
        if (!GLESContext::OpenDisplay(nullptr) || (context = GLESContext::Create(3, nullptr)) == nullptr)
            return false;
        GLESContext::SetCurrent(context);
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        return true;
    }
    void Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // glFinish blocks until the GPU has done the clear, so the time covers finished work and
        // not just queued commands.
        glFlush();
        glFinish();
    }
    // Runs in reverse order of Open: the GL names are deleted while their context is still
    // current, then the context goes, then the display.
    void Close()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
        delete context;
        GLESContext::CloseDisplay();
    }
};

// Blocks until the child has exited, so a caller's timing covers start, work and teardown. Returns
// the exit code, 0 to 255, or -1 if the child could not be started or did not exit normally.
int Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call. The list must end in a
    // null pointer.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is stdout: the child's normal output is dropped so it can't mix with the
    // benchmark table, while stderr still shows its errors.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that returns 1 gives 1; one killed by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_StartToFirstFrame_EGLBaseline(benchmark::State& state)
{
    for (auto _ : state)
        if (Spawn({s_Self, "--egl-baseline-child"}) != 0)
            state.SkipWithError("baseline child failed");
}

void BM_StartToFirstFrame_Player(benchmark::State& state)
{
    for (auto _ : state)
        if (Spawn({NORVA_PLAYER_PATH, "--headless", "--frames", "0", "--size", "640x960", s_DataFolder}) != 0)
            state.SkipWithError("norva-player failed");
}

void BM_EmptyHeadlessFrame_EGLBaseline(benchmark::State& state)
{
    BareEGL egl;
    if (!egl.Open())
    {
        state.SkipWithError("no EGL");
        return;
    }
    for (auto _ : state)
        egl.Frame();
    // kIsRate divides the count by the elapsed time: 300 frames in 0.15 s show as 2000 fps.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    egl.Close();
}

void BM_EmptyHeadlessFrame_Player(benchmark::State& state)
{
    if (!GLESContext::OpenDisplay(nullptr))
    {
        state.SkipWithError("no EGL");
        return;
    }
    // The runtime and the app environment are set up before the controller is built, with the
    // display already open.
    InitializeRuntime();
    InitializeAppEnvironment("8.2", "");
    NorvaScreen screen;
    screen.width = kWidth;
    // This inner block makes the controller's destructor run before CloseDisplay below.
    screen.height = kHeight;
    {
        NorvaAppController app(&screen, s_DataFolder);
        if (!app.applicationDidFinishLaunching(LaunchOptions()))
        {
            state.SkipWithError("launch failed");
            return;
        }
        app.applicationDidBecomeActive();
        // Launch, activation and one turn of the run loop happen ahead of the timed loop, so their
        // cost stays out of the frame rate.
        RunLoop::Main().RunOneTurn();
        for (auto _ : state)
        {
            // Firing the link by hand runs frames back to back instead of waiting for a display's
            // refresh.
            app.displayLink()->Fire();
            glFinish();
        }
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        app.applicationWillTerminate();
        ResetRenderingSelection();
    }
    GLESContext::CloseDisplay();
}

// The work happens in child processes, so the parent's CPU time would miss it; real time is what
// counts.
BENCHMARK(BM_StartToFirstFrame_EGLBaseline)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_StartToFirstFrame_Player)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
// Fixed iterations: the player starts its script runtime once per process, so
// the benchmark must not be called again to size its iteration count.
BENCHMARK(BM_EmptyHeadlessFrame_EGLBaseline)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_EmptyHeadlessFrame_Player)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

// Writes a small text description and has the data writer turn it into a Data folder beside it.
// The file is closed first so that its buffered text is on disk when the child reads it. False
// means the file could not be opened or the tool failed.
bool WriteSampleData(const std::string& folder)
{
    const std::string description = folder + "/sample.txt";
    FILE* f = std::fopen(description.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fputs("file mainData\nobject 1 SampleManager\nint 7\n", f);
    std::fclose(f);
    return Spawn({NORVA_DATAWRITER_PATH, "--out", folder + "/Data", description}) == 0;
}
}

int main(int argc, char** argv)
{
    // Checked before the benchmark library sees the arguments, so a child draws one frame and
    // exits without running benchmarks. Exit code 1 tells the parent that EGL did not open.
    if (argc > 1 && std::strcmp(argv[1], "--egl-baseline-child") == 0)
    {
        BareEGL egl;
        if (!egl.Open())
            return 1;
        egl.Frame();
        egl.Close();
        return 0;
    }
    s_Self = argv[0];
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/norva-shell-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !WriteSampleData(folder))
    {
        std::fprintf(stderr, "could not write the sample data\n");
        return 1;
    }
    s_DataFolder = std::string(folder) + "/Data";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
