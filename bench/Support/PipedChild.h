// A child process whose standard output and error go into one pipe, for
// benchmarks that run an outside program and read what it prints.
#pragma once

#include <spawn.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <vector>

// Starts args[0] (looked up on PATH) with the environment env; the pipe's read
// end, or -1 when it did not start. pid gets the child's ID.
inline int SpawnWithPipedOutput(const std::vector<std::string>& args, const std::vector<std::string>& env, pid_t& pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid = 0;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned)
    {
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

// Reads the pipe to its end into output and closes it; onRead() runs after
// each piece that arrives (to note when a marker line came).
template<class OnRead>
inline void ReadPipedOutput(int fd, std::string& output, OnRead onRead)
{
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) != 0;)
    {
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        output.append(buffer, size_t(n));
        onRead();
    }
    close(fd);
}
