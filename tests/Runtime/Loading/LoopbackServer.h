// Test support: the loopback HTTP server of web_server.py, started on a free port for
// the lifetime of the object, and its request log.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "Runtime/Core/Files/FileUtilities.h"

class LoopbackServer
{
public:
    // Serves folder; the log goes to folder/requests.log.
    explicit LoopbackServer(const std::string& folder)
        : m_Log(folder + "/requests.log")
    {
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(input[0], 0);
            dup2(output[1], 1);
            close(input[1]);
            close(output[0]);
            execlp("python3", "python3", NORVA_WEB_SERVER, folder.c_str(), m_Log.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_Input = input[1];
        FILE* out = fdopen(output[0], "r");
        int port = 0;
        if (out != nullptr && std::fscanf(out, "PORT %d", &port) == 1)
            m_Port = port;
        if (out != nullptr)
            std::fclose(out);
    }
    ~LoopbackServer()
    {
        // Closing its input stops the server.
        if (m_Input >= 0)
            close(m_Input);
        if (m_Pid > 0)
            waitpid(m_Pid, nullptr, 0);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int GetPort() const { return m_Port; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    // One JSON object per request so far.
    std::vector<std::string> Requests() const
    {
        std::string text;
        ReadWholeFileToString(text, m_Log);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    std::string m_Log;
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Port = 0;
};
