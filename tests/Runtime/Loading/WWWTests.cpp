// Web downloads against the loopback server: the version header, bundles decoded while
// they arrive, progress, and every transport fault with its error and a working retry.
#include <gtest/gtest.h>
#include <optional>
#include "Platform/Web/WebConnection.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WWW.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Loading/WebStreamHeader.h"
#include "tests/Runtime/Loading/LoadingTestSupport.h"
#include "tests/Runtime/Loading/LoopbackServer.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
const char kDescription[] = R"(
file CAB-hero
object AssetBundle hero id 1
  m_Container = [{first = hero, second = {preloadIndex = 0, preloadSize = 0, asset = Hero}}]
  m_MainAsset = {preloadIndex = 0, preloadSize = 0, asset = Hero}
  m_RuntimeCompatibility = 1
object SampleAsset Hero
  m_Value = 7
bundle hero.web web CAB-hero
bundle hero.raw raw CAB-hero
)";

class WWWTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        Write(kDescription);
        WriteBufferToFile("0123456789abcdefghij", 20, m_Folder + "/plain.txt");
        m_Server.emplace(m_Folder);
        ASSERT_NE(m_Server->GetPort(), 0);
    }

    void TearDown() override
    {
        m_Server.reset();
        LoadingTest::TearDown();
    }

    // Pumps the connections and publishes the streams as frames do, until the download is done.
    static bool Finish(WWW& download)
    {
        for (int i = 0; i < 2000 && !download.IsDone(); ++i)
        {
            PumpWebConnections(20);
            UpdateAllWebStreams();
        }
        return download.IsDone();
    }

    WWW* Get(const std::string& url, const WWWHeaders& headers = WWWHeaders())
    {
        return WWW::Create(url.c_str(), nullptr, -1, headers, true, false, 0, 0);
    }

    std::optional<LoopbackServer> m_Server;
    LogCapture m_Log;
};
}

TEST(WWWHeaders, OnlyHttpAddressesCarryTheVersionHeader)
{
    const struct
    {
        const char* url;
        bool versioned;
    } cases[] = {{"http://a/b", true}, {"https://a/b", true}, {"http", true}, {"HTTP://a/b", false},
                 {"ftp://a/b", false}, {"file:///x", false},  {"htt", false}};
    WWWHeaders mine;
    mine["X-Norva-Version"] = "mine";
    mine["A"] = "1";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const WWWHeaders headers = MakeWWWRequestHeaders(c.url, mine);
        EXPECT_EQ(headers.at("X-Norva-Version"), c.versioned ? "4.6.3f1" : "mine");
        EXPECT_EQ(headers.at("A"), "1");
    }
}

TEST_F(WWWTest, ABundleDownloadDecodesWhileItArrives)
{
    for (const char* name : {"hero.web", "hero.raw"})
    {
        SCOPED_TRACE(name);
        WWW* download = Get(m_Server->URL(std::string("/files/") + name));
        ASSERT_TRUE(Finish(*download));
        EXPECT_EQ(download->GetError(), nullptr);
        EXPECT_EQ(download->GetProgress(), 1.0f);
        EXPECT_EQ(download->GetUploadProgress(), 1.0f);
        ASSERT_NE(download->GetWebStream(), nullptr);
        EXPECT_NE(download->GetResponseHeaders().find("Content-Length: "), std::string::npos);
        AssetBundle* bundle = GetDownloadAssetBundle(*download);
        ASSERT_NE(bundle, nullptr) << m_Log.Console();
        EXPECT_EQ(static_cast<SampleAsset*>(bundle->GetMainAsset())->m_Value, 7);
        // Asked again, the stream gives the same bundle.
        EXPECT_EQ(GetDownloadAssetBundle(*download), bundle);
        UnloadAssetBundle(*bundle, true);
        download->Release();
    }
    const std::vector<std::string> requests = m_Server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests)
        EXPECT_NE(request.find("\"version\": \"4.6.3f1\""), std::string::npos) << request;
}

TEST_F(WWWTest, PlainDataHasNoStreamAndProgressGrows)
{
    WWW* download = Get(m_Server->URL("/slow/plain.txt"));
    EXPECT_EQ(download->GetProgress(), 0.0f);
    float seen = 0.0f;
    for (int i = 0; i < 2000 && !download->IsDone(); ++i)
    {
        PumpWebConnections(20);
        const float progress = download->GetProgress();
        EXPECT_GE(progress, seen);
        if (!download->IsDone() && progress > 0.0f && progress < 1.0f)
            seen = progress;
    }
    ASSERT_TRUE(download->IsDone());
    EXPECT_GT(seen, 0.0f);
    EXPECT_EQ(download->GetWebStream(), nullptr);
    ASSERT_EQ(download->GetSize(), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), 20), "0123456789abcdefghij");
    download->Release();
}

TEST_F(WWWTest, EveryFaultEndsWithItsErrorAndARetrySucceeds)
{
    // No response may stall a download for longer than the setting, nor grow it past the limit.
    ScopedSetting stall("NORVA_DOWNLOAD_STALL_SECONDS", "1");
    struct Case
    {
        const char* path;
        const char* error; // a prefix of the error text
    };
    const Case cases[] = {
        {"/missing/hero.web", "404: not found"},
        {"/cut/hero.web", ""},
        {"/wronglength/hero.web", ""},
        {"/stall/hero.web", "The transfer received nothing for 1 seconds."},
        {"/announce/hero.web", "The response announces 5368709120 bytes, more than the limit of 33554432 bytes"},
        {"/short/plain.txt", "Transferred a partial file"},
        {"/short/hero.web", "Transferred a partial file"},
        // Last: the server makes it while the others run.
        {"/gzipbomb/hero.web", "The response holds more than the limit of 33554432 bytes (NORVA_DOWNLOAD_LIMIT_MB)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WWW* download = Get(m_Server->URL(c.path));
        ASSERT_TRUE(Finish(*download));
        ASSERT_NE(download->GetError(), nullptr);
        EXPECT_EQ(std::string(download->GetError()).rfind(c.error, 0), 0u) << download->GetError();
        EXPECT_LE(download->GetSize(), size_t(32) << 20);
        EXPECT_EQ(GetDownloadAssetBundle(*download), nullptr);
        download->Release();

        WWW* retry = Get(m_Server->URL("/files/hero.web"));
        ASSERT_TRUE(Finish(*retry));
        AssetBundle* bundle = GetDownloadAssetBundle(*retry);
        ASSERT_NE(bundle, nullptr) << m_Log.Console();
        UnloadAssetBundle(*bundle, true);
        retry->Release();
    }
}

TEST_F(WWWTest, CredentialsAnswerTheirOwnHostOnly)
{
    const std::string base = "http://user:secret@127.0.0.1:" + std::to_string(m_Server->GetPort());
    WWW* challenged = Get(base + "/auth/plain.txt");
    ASSERT_TRUE(Finish(*challenged));
    EXPECT_EQ(challenged->GetError(), nullptr);
    EXPECT_EQ(challenged->GetSize(), 20u);
    challenged->Release();

    WWW* redirected = Get(base + "/redirect/plain.txt");
    ASSERT_TRUE(Finish(*redirected));
    EXPECT_EQ(redirected->GetError(), nullptr) << redirected->GetError();
    EXPECT_EQ(redirected->GetSize(), 20u);
    redirected->Release();
    bool reachedOtherHost = false;
    for (const std::string& request : m_Server->Requests())
    {
        if (request.find("\"host\": \"localhost:") == std::string::npos)
            continue;
        reachedOtherHost = true;
        EXPECT_NE(request.find("\"authorization\": \"\""), std::string::npos) << request;
    }
    EXPECT_TRUE(reachedOtherHost);
    EXPECT_EQ(RemoveURLUserInfo(base + "/x?y@z"), "http://127.0.0.1:" + std::to_string(m_Server->GetPort()) + "/x?y@z");
}

TEST_F(WWWTest, PostsSendTheirBodyAndCancelStopsTheTransfer)
{
    const uint8_t body[] = {1, 2, 3};
    WWW* post = WWW::Create(m_Server->URL("/files/plain.txt").c_str(), body, 3, WWWHeaders(), true, false, 0, 0);
    ASSERT_TRUE(Finish(*post));
    post->Release();
    WWW* empty = WWW::Create(m_Server->URL("/files/plain.txt").c_str(), body, 0, WWWHeaders(), true, false, 0, 0);
    ASSERT_TRUE(Finish(*empty));
    empty->Release();
    const std::vector<std::string> requests = m_Server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("\"method\": \"POST\""), std::string::npos);
    EXPECT_NE(requests[1].find("\"method\": \"GET\""), std::string::npos);

    WWW* slow = Get(m_Server->URL("/slow/plain.txt"));
    for (int i = 0; i < 2000 && slow->GetSize() == 0; ++i)
        PumpWebConnections(20);
    slow->Cancel();
    for (int i = 0; i < 5; ++i)
        PumpWebConnections(20);
    EXPECT_FALSE(slow->IsDone());
    EXPECT_LT(slow->GetSize(), 20u);
    slow->Release();
}

TEST_F(WWWTest, ABundleThatDeclaresMoreThanTheLimitFailsAtOnce)
{
    // The header says 4 GiB; the server sends half the file and then nothing.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFileToString(bytes, m_Folder + "/hero.raw"));
    WebStreamHeader header;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    ASSERT_EQ(ParseWebStreamHeader(header, data, data + bytes.size()), kWebStreamHeaderParsed);
    ASSERT_EQ(header.completeFileSize, bytes.size());
    const uint32_t size = header.completeFileSize;
    const char word[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    const size_t sizeAt = bytes.rfind(std::string(word, 4), header.headerSize);
    ASSERT_NE(sizeAt, std::string::npos);
    bytes.replace(sizeAt, 4, "\xff\xff\xff\xff", 4);
    WriteBufferToFile(bytes.data(), bytes.size(), m_Folder + "/huge.raw");
    WWW* download = Get(m_Server->URL("/stall/huge.raw"));
    ASSERT_TRUE(Finish(*download));
    ASSERT_NE(download->GetError(), nullptr);
    EXPECT_EQ(std::string(download->GetError()),
              "Invalid Norva Web File (the header declares 4294967295 bytes, more than the limit of 33554432 bytes "
              "(NORVA_DOWNLOAD_LIMIT_MB)).");
    EXPECT_EQ(download->GetWebStream(), nullptr);
    EXPECT_EQ(GetDownloadAssetBundle(*download), nullptr);
    download->Release();
}

namespace
{
// The process's peak resident memory so far, in bytes (VmHWM).
[[maybe_unused]] size_t PeakResidentBytes()
{
    std::string status;
    ReadWholeFileToString(status, "/proc/self/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : size_t(std::strtoull(status.c_str() + at + 6, nullptr, 10)) << 10;
}
}

// A gzip body of 1 MiB that expands to 1 GiB: the download stops at the limit, and its
// buffer never moves from more than half of it, so the peak stays below 64 MiB more.
// (Under the address sanitizer freed memory is held back and shadowed: no measure there.)
TEST_F(WWWTest, ACompressedBombStaysWithinItsMemory)
{
#if !defined(__SANITIZE_ADDRESS__)
    const size_t before = PeakResidentBytes();
    WWW* download = Get(m_Server->URL("/gzipbomb/plain.txt"));
    ASSERT_TRUE(Finish(*download));
    ASSERT_NE(download->GetError(), nullptr);
    download->Release();
    const size_t after = PeakResidentBytes();
    EXPECT_LT(after - before, size_t(64) << 20) << before << " -> " << after;
#endif
}
