// For benchmarks timing another process's frames: a run whose program prints
// "frame N" as each frame is drawn, timed by the arrival of those lines on its
// output pipe, and the median frame of such a run.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>
#include "bench/Support/PipedChild.h"

// The seconds from the spawn to each "frame " line, the exit status, the peak
// resident memory and the other lines.
struct MarkedRun
{
    bool started = false;
    int status = -1;
    std::vector<double> marks;
    double peakMB = 0.0;
    std::string output; // the lines other than the marks
};

inline MarkedRun RunMarked(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    MarkedRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int fd = SpawnWithPipedOutput(args, env, pid);
    if (fd < 0)
        return run;
    run.started = true;
    char buffer[4096];
    std::string line;
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) != 0;)
    {
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (ssize_t i = 0; i < n; ++i)
        {
            if (buffer[i] != '\n')
            {
                line.push_back(buffer[i]);
                continue;
            }
            if (line.rfind("frame ", 0) == 0)
                run.marks.push_back(now);
            else if (run.output.size() < 65536)
                run.output += line + "\n";
            line.clear();
        }
    }
    close(fd);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// The median frame time after the warm-up frames, over windows of frames: a
// frame's drawing can end in the next one's (the pipeline hands the work to
// the rasterizer at the swap), so single intervals alternate short and long;
// the median of the windows' mean intervals. False when the run drew too few
// frames.
inline bool MedianFrameSeconds(const std::vector<double>& marks, double& median, size_t warmUpFrames = 30,
                               size_t windowFrames = 10)
{
    if (marks.size() < warmUpFrames + 3 * windowFrames + 1)
        return false;
    std::vector<double> windows;
    for (size_t i = warmUpFrames; i + windowFrames < marks.size(); i += windowFrames)
        windows.push_back((marks[i + windowFrames] - marks[i]) / double(windowFrames));
    std::nth_element(windows.begin(), windows.begin() + long(windows.size() / 2), windows.end());
    median = windows[windows.size() / 2];
    return true;
}
