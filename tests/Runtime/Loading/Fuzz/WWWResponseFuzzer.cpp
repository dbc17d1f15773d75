// libFuzzer target: any bytes as an HTTP response that a loopback peer of the target's
// own replays into a web download (the URL connection over libcurl, the download and,
// for a bundle, its web stream and asset bundle), with the download limits set small.
// Input: a flags byte, the response head (status line and headers) up to the first
// empty line, then the body. Flags: bit 0 the peer gzips the body and says so, bit 1 it
// sends the body chunked (chunks of (flags >> 4) * 61 + 1 bytes), bit 2 it announces the
// body's length, bit 3 the download writes to the disk cache.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WWW.h"
#include "Runtime/Loading/WebStream.h"
#include "tests/Support/DestroyGameObjects.h"
#include "tests/Support/LoopbackResponder.h"
#include "tests/Support/PersistentFiles.h"
#include "tests/Support/QuietDataWriterEngine.h"

namespace
{
std::string Gzip(const std::string& body)
{
    z_stream stream = {};
    deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(body.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string Chunked(const std::string& body, size_t piece)
{
    std::string out;
    char size[32];
    for (size_t at = 0; at < body.size(); at += piece)
    {
        const size_t take = std::min(piece, body.size() - at);
        std::snprintf(size, sizeof(size), "%zx\r\n", take);
        out += size + body.substr(at, take) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// The response the input describes.
std::string MakeResponse(const uint8_t* data, size_t size)
{
    const uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t split = text.find("\r\n\r\n");
    std::string head = split == std::string::npos ? text : text.substr(0, split);
    std::string body = split == std::string::npos ? std::string() : text.substr(split + 4);
    if (head.compare(0, 5, "HTTP/") != 0)
        head = "HTTP/1.1 200 OK\r\n" + head;
    if (!head.empty() && head.back() != '\n')
        head += "\r\n";
    if (flags & 1)
    {
        body = Gzip(body);
        head += "Content-Encoding: gzip\r\n";
    }
    if (flags & 2)
    {
        body = Chunked(body, size_t(flags >> 4) * 61 + 1);
        head += "Transfer-Encoding: chunked\r\n";
    }
    if (flags & 4)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n" + body;
}

LoopbackResponder& Peer()
{
    static LoopbackResponder* peer = [] {
        setenv("NORVA_DOWNLOAD_LIMIT_MB", "1", 1);
        setenv("NORVA_DOWNLOAD_STALL_SECONDS", "2", 1);
        static const std::string library = "/tmp/norva-www-fuzz-" + std::to_string(getpid());
        setenv("NORVA_LIBRARY_PATH", library.c_str(), 1);
        return new LoopbackResponder();
    }();
    return *peer;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    StartQuietDataWriterEngine();
    LoopbackResponder& peer = Peer();
    peer.SetResponse(MakeResponse(data, size));
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.GetPort()) + "/bundle.web";
    const bool cache = (data[0] & 8) != 0;
    WWW* download = WWW::Create(url.c_str(), nullptr, 0, WWWHeaders(), true, cache, cache ? 1 : 0, 0);
    // The peer closes every connection, so each transfer ends; the bound only guards the target.
    for (int i = 0; i < 400 && !download->IsDone(); ++i)
    {
        PumpWebConnections(10);
        UpdateAllWebStreams();
    }
    download->GetError();
    download->GetProgress();
    download->GetResponseHeaders();
    if (download->IsDone())
    {
        if (AssetBundle* bundle = GetDownloadAssetBundle(*download))
        {
            bundle->GetMainAsset();
            UnloadAssetBundle(*bundle, true);
        }
    }
    download->Release();
    DestroyAllGameObjects();
    UnloadFileObjects();
    return 0;
}
