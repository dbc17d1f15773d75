// The shell's web connection delegate against loopback HTTP and HTTPS peers
// (web_peer.py): the events the engine's request object receives, what the
// peers were sent, credentials and their limits, abort, and certificates.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "Classes/Norva/VideoPlayer.h"
#include "Classes/Norva/WWWConnection.h"
#include "tests/Runtime/Loading/LoopbackServer.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The engine's request object: every event as one line.
struct Recorder : WWWRequestReceiver
{
    std::vector<std::string> events;
    bool done = false;
    std::function<void(uint32_t)> onData;

    void OnWWWResponse(int status, uint32_t expected, const char* headers) override
    {
        events.push_back(
            "response " + std::to_string(status) + " " + std::to_string(expected) +
            (headers != nullptr && std::string(headers).find("Content-Type: text/plain\n") != std::string::npos ? " text" : ""));
    }
    void OnWWWHttpError(int status, const char* text) override
    {
        events.push_back("error " + std::to_string(status) + " " + text);
    }
    void OnWWWData(uint32_t received, uint32_t) override
    {
        events.push_back("data");
        if (onData)
            onData(received);
    }
    void OnWWWUploadProgress(uint64_t, uint64_t) override {}
    void OnWWWFailure(const char* description) override
    {
        events.push_back(std::string("failed ") + description);
        done = true;
    }
    void OnWWWFinished() override
    {
        events.push_back("finished");
        done = true;
    }
    // The events without repeated data lines.
    std::string Summary() const
    {
        std::string text;
        for (const std::string& e : events)
            if (!(e == "data" && text.size() >= 5 && text.compare(text.size() - 5, 5, "data|") == 0))
                text += e + "|";
        return text;
    }
};

class WWWConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/norva-www-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_Folder = pattern;
        setenv("NORVA_WEB_MOVIE", NORVA_TEST_MOVIE, 1);
        s_Server = new LoopbackServer(s_Folder);
        ASSERT_NE(s_Server->GetPort(), 0);
        std::string peers;
        ASSERT_TRUE(ReadWholeFileToString(peers, s_Folder + "/peers.json"));
        auto port = [&](const char* name) {
            const size_t at = peers.find(std::string("\"") + name + "\": ");
            return at == std::string::npos ? 0 : std::atoi(peers.c_str() + at + std::strlen(name) + 4);
        };
        s_TLSPort = port("tls");
        s_UntrustedPort = port("untrusted");
        setenv("NORVA_WEB_CA_FILE", (s_Folder + "/ca.pem").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("NORVA_WEB_CA_FILE");
        delete s_Server;
        s_Server = nullptr;
    }
    void TearDown() override
    {
        SetWWWDelegateClassName("NorvaWWWConnectionDelegate");
        if (m_Delegate != nullptr)
            DestroyWWWConnection(m_Delegate);
    }

    static std::string Plain(const std::string& path, const std::string& userInfo = "")
    {
        return "http://" + userInfo + "127.0.0.1:" + std::to_string(s_Server->GetPort()) + path;
    }

    void Get(const std::string& url) { m_Delegate = StartWWWConnectionGet(&m_Recorder, {}, url.c_str()); }
    bool Finish()
    {
        for (int i = 0; i < 500 && !m_Recorder.done; ++i)
            PumpWebConnections(20);
        return m_Recorder.done;
    }
    std::string Body() const
    {
        const char* data = static_cast<const char*>(GetWWWConnectionData(m_Delegate));
        return data != nullptr ? std::string(data, GetWWWConnectionDataLength(m_Delegate)) : std::string();
    }
    // The requests the peers logged for a path, one "server method path authorization" line each.
    static std::vector<std::string> Logged(const std::string& path)
    {
        std::vector<std::string> found;
        for (const std::string& line : s_Server->Requests())
            if (line.find("\"path\": \"" + path + "\"") != std::string::npos)
                found.push_back(line);
        return found;
    }

    static std::string s_Folder;
    static LoopbackServer* s_Server;
    static int s_TLSPort, s_UntrustedPort;
    Recorder m_Recorder;
    NorvaWWWConnectionDelegate* m_Delegate = nullptr;
};
std::string WWWConnectionTest::s_Folder;
LoopbackServer* WWWConnectionTest::s_Server = nullptr;
int WWWConnectionTest::s_TLSPort = 0;
int WWWConnectionTest::s_UntrustedPort = 0;

TEST_F(WWWConnectionTest, GetKeepsTheQueryAndDeliversResponseDataAndCompletion)
{
    Get(Plain("/hello?a=1"));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(m_Recorder.Summary(), "response 200 5 text|data|finished|");
    EXPECT_EQ(Body(), "hello");
    EXPECT_EQ(m_Delegate->status(), 200);
    EXPECT_EQ(m_Delegate->estimatedLength(), 5u);
    EXPECT_EQ(Logged("/hello?a=1").size(), 1u);
}

TEST_F(WWWConnectionTest, PostSendsItsBodyWithItsLength)
{
    const char body[] = "name=norva&x=1";
    m_Delegate = StartWWWConnectionPost(&m_Recorder, {{"Content-Type", "application/x-www-form-urlencoded"}},
                                        Plain("/hello?post").c_str(), body, 14);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Body(), "hello");
    const std::vector<std::string> logged = Logged("/hello?post");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("\"method\": \"POST\""), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("\"length\": \"14\""), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("\"body\": \"name=norva&x=1\""), std::string::npos) << logged[0];
}

TEST_F(WWWConnectionTest, NotFoundIsTheHttpErrorThenTheResponseAndNoData)
{
    Get(Plain("/missing"));
    for (int i = 0; i < 100 && m_Recorder.events.size() < 2; ++i)
        PumpWebConnections(20);
    for (int i = 0; i < 5; ++i)
        PumpWebConnections(10);
    EXPECT_EQ(m_Recorder.Summary(), "error 404 not found|response 404 7|");
    EXPECT_EQ(GetWWWConnectionDataLength(m_Delegate), 0u);
}

// The address's credentials are taken out of it and answer the first challenge
// only; an empty password answers none.
TEST_F(WWWConnectionTest, CredentialsAnswerTheFirstChallengeOnly)
{
    struct Case
    {
        const char* userInfo;
        const char* path;
        const char* events;
        std::vector<const char*> authorizations;
    };
    const Case cases[] = {
        {"user:secret@", "/auth?right", "response 200 7|data|finished|", {"", "Basic dXNlcjpzZWNyZXQ="}},
        {"user:wrong@",
         "/auth?wrong",
         "failed The server asked for credentials and the request had none to answer with.|",
         {"", "Basic dXNlcjp3cm9uZw=="}},
        {"user:@", "/auth?empty", "failed The server asked for credentials and the request had none to answer with.|", {""}},
        {"", "/auth?none", "failed The server asked for credentials and the request had none to answer with.|", {""}},
    };
    for (const Case& c : cases)
    {
        Recorder recorder;
        NorvaWWWConnectionDelegate* delegate = StartWWWConnectionGet(&recorder, {}, Plain(c.path, c.userInfo).c_str());
        EXPECT_STREQ(GetWWWConnectionURL(delegate), Plain(c.path).c_str());
        for (int i = 0; i < 500 && !recorder.done; ++i)
            PumpWebConnections(20);
        EXPECT_EQ(recorder.Summary(), c.events) << c.userInfo;
        const std::vector<std::string> logged = Logged(c.path);
        ASSERT_EQ(logged.size(), c.authorizations.size()) << c.userInfo;
        for (size_t i = 0; i < logged.size(); ++i)
            EXPECT_NE(logged[i].find(std::string("\"authorization\": \"") + c.authorizations[i] + "\""), std::string::npos)
                << logged[i];
        delegate->Cleanup();
        EXPECT_TRUE(delegate->user().empty());
        EXPECT_TRUE(delegate->password().empty());
        DestroyWWWConnection(delegate);
    }
}

// A movie over HTTP gets ready, but only files play into a texture.
TEST_F(WWWConnectionTest, ARemoteMovieLoadsButPlaysIntoNoTexture)
{
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo(Plain("/movie.mkv")));
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_EQ(player.videoWidth(), 64);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(player.playToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_EQ(player.curFrameTexture(), 0u);
}

TEST_F(WWWConnectionTest, TheRebuiltAddressKeepsPortPathQueryAndFragment)
{
    Recorder recorder;
    NorvaWWWConnectionDelegate* delegate = NorvaWWWConnectionDelegate::NewDelegateWithCStringURL(
        "https://us%40r:p%3Ass@example.com:8443/a/b?x=1&y=2#top", &recorder);
    EXPECT_EQ(delegate->url(), "https://example.com:8443/a/b?x=1&y=2#top");
    EXPECT_EQ(delegate->user(), "us@r");
    EXPECT_EQ(delegate->password(), "p:ss");
    DestroyWWWConnection(delegate);
}

// Answered by the first server, sent on to another port that challenges too:
// the credentials stay with their own scheme, host and port.
TEST_F(WWWConnectionTest, ARedirectToAnotherPortCarriesNoAuthorization)
{
    Get(Plain("/authtoother", "user:secret@"));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(m_Recorder.Summary(), "failed The server asked for credentials and the request had none to answer with.|");
    const std::vector<std::string> first = Logged("/authtoother");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[1].find("\"authorization\": \"Basic dXNlcjpzZWNyZXQ=\""), std::string::npos) << first[1];
    const std::vector<std::string> other = Logged("/auth?redirected");
    ASSERT_FALSE(other.empty());
    for (const std::string& line : other)
    {
        EXPECT_NE(line.find("\"server\": \"other\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"authorization\": \"\""), std::string::npos) << line;
    }
}

TEST_F(WWWConnectionTest, AbortStopsAtTheNextDataAndKeepsTheBytes)
{
    Get(Plain("/big"));
    m_Recorder.onData = [&](uint32_t) { AbortWWWConnection(m_Delegate); };
    for (int i = 0; i < 200 && m_Recorder.events.size() < 2; ++i)
        PumpWebConnections(20);
    const size_t events = m_Recorder.events.size();
    const unsigned kept = GetWWWConnectionDataLength(m_Delegate);
    for (int i = 0; i < 20; ++i)
        PumpWebConnections(20);
    EXPECT_EQ(m_Recorder.events.size(), events) << m_Recorder.Summary();
    EXPECT_EQ(m_Recorder.Summary(), "response 200 4194304|data|");
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 4u << 20);
    EXPECT_EQ(GetWWWConnectionDataLength(m_Delegate), kept);
    EXPECT_EQ(Body(), std::string(kept, 'x'));
}

TEST_F(WWWConnectionTest, HttpsTrustsTheConfiguredAuthorityOnly)
{
    for (const char* delegateClass : {"NorvaWWWConnectionDelegate", "NorvaWWWConnectionSelfSignedCertDelegate"})
    {
        SetWWWDelegateClassName(delegateClass);
        for (int port : {s_TLSPort, s_UntrustedPort})
        {
            Recorder recorder;
            NorvaWWWConnectionDelegate* delegate =
                StartWWWConnectionGet(&recorder, {}, ("https://127.0.0.1:" + std::to_string(port) + "/hello").c_str());
            for (int i = 0; i < 500 && !recorder.done; ++i)
                PumpWebConnections(20);
            if (port == s_TLSPort)
                EXPECT_EQ(recorder.Summary(), "response 200 5 text|data|finished|") << delegateClass;
            else
                EXPECT_EQ(recorder.Summary().rfind("failed ", 0), 0u) << delegateClass << recorder.Summary();
            DestroyWWWConnection(delegate);
        }
    }
}

TEST_F(WWWConnectionTest, AnUnknownDelegateClassIsAProgrammingError)
{
    LogCapture log;
    SetWWWDelegateClassName("SomethingElse");
    Recorder recorder;
    DestroyWWWConnection(NorvaWWWConnectionDelegate::NewDelegateWithCStringURL("http://127.0.0.1/", &recorder));
    EXPECT_TRUE(log.Contains("You MUST subclass NorvaWWWConnectionDelegate"));
}
}
