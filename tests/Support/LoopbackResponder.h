// Test support: a TCP peer on 127.0.0.1 that answers every connection with one response
// (which may be replaced at any time) after reading the request's head, then closes the
// connection. It serves on a thread of its own until the process ends.
#pragma once

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class LoopbackResponder
{
public:
    explicit LoopbackResponder(std::string response = std::string())
        : m_Response(std::move(response))
    {
        m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        listen(m_Socket, 16);
        std::thread([this] { Serve(); }).detach();
    }
    LoopbackResponder(const LoopbackResponder&) = delete;
    LoopbackResponder& operator=(const LoopbackResponder&) = delete;

    int GetPort() const { return m_Port; }
    void SetResponse(const std::string& response)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Response = response;
    }

private:
    void Serve()
    {
        for (;;)
        {
            const int client = accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // The request's head, with a short wait for each part: what it asks does not matter.
            std::string request;
            char buffer[4096];
            pollfd ready = {client, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && poll(&ready, 1, 1000) > 0)
            {
                const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            std::string response;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                response = m_Response;
            }
            for (size_t sent = 0; sent < response.size();)
            {
                const ssize_t put = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += size_t(put);
            }
            shutdown(client, SHUT_WR);
            close(client);
        }
    }

    int m_Socket = -1;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::string m_Response;
};
