// For benchmarks whose outside anchor needs an X display: a private Xvfb
// server started for the run and stopped with it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class PrivateXServer
{
public:
    // Starts Xvfb with one screen of the given geometry ("640x480x24"); the
    // display (":N") stays empty when it does not start.
    explicit PrivateXServer(const char* screen)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                         "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const bool spawned = posix_spawnp(&m_Pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char number[32] = {};
        const ssize_t n = spawned ? read(fds[0], number, sizeof(number) - 1) : 0;
        close(fds[0]);
        if (n > 0)
            m_Display = ":" + std::to_string(std::atoi(number));
        else if (spawned)
            Stop();
    }
    ~PrivateXServer() { Stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& GetDisplay() const { return m_Display; }

private:
    void Stop()
    {
        if (m_Pid == 0)
            return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = 0;
    }

    pid_t m_Pid = 0;
    std::string m_Display;
};
