// A 20 MB LZMA bundle downloaded over loopback and opened (the web download decoding
// while the bytes arrive, then the asset bundle made), against its anchor in the same
// run: a plain socket read of the same response plus xz --format=lzma -d of the same
// LZMA stream. The two take turns within each iteration; the counters are their medians
// and the ratio, with the machine's load and LP_NUM_THREADS in the label.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <benchmark/benchmark.h>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WWW.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Loading/WebStreamHeader.h"
#include "bench/Support/EngineMemoryBenchmarkMain.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Support/LoopbackResponder.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Text of 64 letters at random: about 6 bits a byte, so 27 MB of it packs to about 20 MB.
const size_t kTextSize = 27u << 20;

// The bundle file "big.web": one sample asset holding the text.
const std::vector<uint8_t>& BundleBytes()
{
    static std::vector<uint8_t> s_Bytes;
    if (!s_Bytes.empty())
        return s_Bytes;
    char folder[] = "/tmp/norva_download_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr || !InitializeDataWriterEngine())
        std::abort();
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::mt19937 random(7);
    std::string text(kTextSize, 'a');
    for (char& c : text)
        c = kLetters[random() % 64];
    const std::string description =
        "file CAB-big\nobject AssetBundle big id 1\n  m_RuntimeCompatibility = 1\n"
        "object 2 SampleAsset\nstring \"payload\"\nint 1\nfloat 1\nbool 1\nalign\npptr null\ncount 0\n"
        "string \"" +
        text + "\"\nbundle big.web web CAB-big\n";
    std::string error, bytes;
    if (!WriteDataFolder(description, folder, error) || !ReadWholeFileToString(bytes, std::string(folder) + "/big.web"))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    s_Bytes.assign(bytes.begin(), bytes.end());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return s_Bytes;
}

// Serves the bundle to every connection on loopback.
struct BundleServer
{
    BundleServer()
    {
        const std::vector<uint8_t>& body = BundleBytes();
        response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: close\r\n\r\n";
        response.append(body.begin(), body.end());
        peer.SetResponse(response);
    }
    int GetPort() const { return peer.GetPort(); }
    size_t GetResponseSize() const { return response.size(); }

    std::string response;
    LoopbackResponder peer;
};

BundleServer& Server()
{
    static BundleServer* server = new BundleServer();
    return *server;
}

// Anchor, first half: the response read from a plain socket into one buffer.
double TimeSocketRead(std::vector<uint8_t>& into)
{
    const Clock::time_point start = Clock::now();
    const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(Server().GetPort()));
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return -1.0;
    const char request[] = "GET /big.web HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send(connection, request, sizeof(request) - 1, MSG_NOSIGNAL);
    into.resize(Server().GetResponseSize());
    size_t have = 0;
    while (have < into.size())
    {
        const ssize_t got = recv(connection, into.data() + have, into.size() - have, 0);
        if (got <= 0)
            break;
        have += size_t(got);
    }
    close(connection);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return have == into.size() ? seconds : -1.0;
}

// Anchor, second half: xz --format=lzma -d of the bundle's LZMA stream, its output read
// and dropped.
double TimeXZDecode(const uint8_t* stream, size_t size)
{
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return -1.0;
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(input[0], 0);
        dup2(output[1], 1);
        execlp("xz", "xz", "--format=lzma", "-d", "-c", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    std::thread writer([&] {
        for (size_t at = 0; at < size;)
        {
            const ssize_t put = write(input[1], stream + at, size - at);
            if (put <= 0)
                break;
            at += size_t(put);
        }
        close(input[1]);
    });
    std::vector<char> buffer(1 << 20);
    size_t decoded = 0;
    for (ssize_t got; (got = read(output[0], buffer.data(), buffer.size())) > 0;)
        decoded += size_t(got);
    writer.join();
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && decoded > 0 ? seconds : -1.0;
}

// The engine's side: the download (decoded on the stream's thread while it arrives)
// and the asset bundle made from it.
double TimeDownloadAndOpen()
{
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().GetPort()) + "/big.web";
    const Clock::time_point start = Clock::now();
    WWW* download = WWW::Create(url.c_str(), nullptr, 0, WWWHeaders(), true, false, 0, 0);
    while (!download->IsDone())
    {
        PumpWebConnections(1);
        UpdateAllWebStreams();
    }
    AssetBundle* bundle = GetDownloadAssetBundle(*download);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool opened = bundle != nullptr && download->GetError() == nullptr;
    if (bundle != nullptr)
        UnloadAssetBundle(*bundle, true);
    download->Release();
    UnloadFileObjects();
    return opened ? seconds : -1.0;
}

std::string LoadAndThreads()
{
    double load[1] = {0.0};
    getloadavg(load, 1);
    const char* threads = std::getenv("LP_NUM_THREADS");
    char text[96];
    std::snprintf(text, sizeof(text), "load %.2f, LP_NUM_THREADS=%s", load[0], threads != nullptr ? threads : "unset");
    return text;
}

void BM_DownloadAndOpenBundleOverSocketAndXZ(benchmark::State& state)
{
    const std::vector<uint8_t>& bundle = BundleBytes();
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, bundle.data(), bundle.data() + bundle.size()) != kWebStreamHeaderParsed)
    {
        state.SkipWithError("no bundle header");
        return;
    }
    Server();
    std::vector<uint8_t> received;
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        const double engine = TimeDownloadAndOpen();
        const double socketRead = TimeSocketRead(received);
        const double xz = TimeXZDecode(bundle.data() + header.headerSize, bundle.size() - header.headerSize);
        if (engine < 0.0 || socketRead < 0.0 || xz < 0.0)
        {
            state.SkipWithError("a side failed");
            return;
        }
        own.push_back(engine * 1e3);
        anchor.push_back((socketRead + xz) * 1e3);
    }
    SetTurnCounters(state, "download_open_ms", own, "socket_xz_ms", anchor);
    state.counters["bundle_MB"] = double(bundle.size()) / 1e6;
    state.SetLabel(LoadAndThreads());
}
}

BENCHMARK(BM_DownloadAndOpenBundleOverSocketAndXZ)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

NORVA_BENCHMARK_MAIN_WITH_ENGINE_MEMORY()
