// The native-to-script message queue: what one delivery pass hands over, in
// which order, and what waits for the next pass.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Services/ScriptMessageQueue.h"

namespace
{
// Tests a queue that takes messages from several threads and hands them to one callback when
// Deliver runs. Recorder passes itself as the user data of its static callback, copies each
// message into a Delivered and then runs an optional hook, so a test can push more while a pass is
// under way. The tests push, run a pass, then compare the recorded messages and the count left in
// the queue. What waits for the next pass depends on which thread pushed and on the round being
// delivered.
struct Delivered
{
    std::string object, method, text;
};

// Records every delivery; a callback may push from inside one.
struct Recorder
{
    std::vector<Delivered> messages;
    std::function<void(const QueuedScriptMessage&)> onDelivery;

    static void Receive(const QueuedScriptMessage& message, void* userData)
    {
        Recorder& self = *static_cast<Recorder*>(userData);
        // The copy is finished before the hook runs, so a hook that pushes cannot change what was
        // recorded for this message.
        self.messages.push_back({message.objectName(), message.methodName(), std::string(message.text(), message.textLength())});
        if (self.onDelivery)
            self.onDelivery(message);
    }
    void Pass(ScriptMessageQueue& queue) { queue.Deliver(&Recorder::Receive, this); }
};

TEST(ScriptMessageQueue, ThreePushingThreadsArriveInOnePassEachInItsOrder)
{
    ScriptMessageQueue queue;
    const int kPerThread = 2000;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Holds each thread until all three have started, so that their pushes overlap instead
            // of running one after another.
            while (ready.load() < 3)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
            {
                const std::string text = std::to_string(i);
                const std::string object = "Thread" + std::to_string(t);
                queue.Push(QueuedScriptMessage(object.c_str(), "OnMessage", text.c_str(), text.size()));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(queue.GetCount(), size_t(3 * kPerThread));

    Recorder recorder;
    recorder.Pass(queue);
    ASSERT_EQ(recorder.messages.size(), size_t(3 * kPerThread));
    int next[3] = {0, 0, 0};
    for (const Delivered& message : recorder.messages)
    {
        // The last character of the object name gives the thread: "Thread2" counts in next[2].
        // This holds only while thread numbers have one digit.
        const int t = message.object.back() - '0';
        ASSERT_EQ(message.text, std::to_string(next[t])) << message.object;
        ++next[t];
    }
    EXPECT_EQ(queue.GetCount(), 0u);
    recorder.Pass(queue);
    EXPECT_EQ(recorder.messages.size(), size_t(3 * kPerThread));
}

TEST(ScriptMessageQueue, PushesOfTheFirstRoundArriveInThePassTheirsWaitAFrame)
{
    ScriptMessageQueue queue;
    Recorder recorder;
    // Every delivery pushes its follower: a handler that requeues itself.
    recorder.onDelivery = [&](const QueuedScriptMessage& message) {
        const std::string next = std::string(message.text()) + "+";
        queue.Push(QueuedScriptMessage("Target", "Again", next.c_str(), next.size()));
    };
    queue.Push(QueuedScriptMessage("Target", "First", "a", 1));
    queue.Push(QueuedScriptMessage("Target", "First", "b", 1));
    // The first round is a and b, and the pushes they cause, a+ and b+, still arrive in this pass.
    // Those two push a++ and b++, which stay queued, hence four deliveries and a count of 2.
    recorder.Pass(queue);
    ASSERT_EQ(recorder.messages.size(), 4u);
    const char* expected[] = {"a", "b", "a+", "b+"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(recorder.messages[i].text, expected[i]);
    EXPECT_EQ(queue.GetCount(), 2u);

    recorder.Pass(queue);
    ASSERT_EQ(recorder.messages.size(), 8u);
    EXPECT_EQ(recorder.messages[4].text, "a++");
    EXPECT_EQ(recorder.messages[7].text, "b+++");
}

TEST(ScriptMessageQueue, AnotherThreadsPushDuringAPassWaitsForTheNext)
{
    ScriptMessageQueue queue;
    Recorder recorder;
    recorder.onDelivery = [&](const QueuedScriptMessage& message) {
        if (std::string(message.methodName()) != "Start")
            return;
        // Joining inside the callback makes sure the push is complete while the pass still runs.
        // It also means the test would hang if the pass held a lock that Push needs.
        std::thread([&] { queue.Push(QueuedScriptMessage("Other", "Late", "x", 1)); }).join();
    };
    queue.Push(QueuedScriptMessage("Main", "Start", "", 0));
    recorder.Pass(queue);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(queue.GetCount(), 1u);
    recorder.Pass(queue);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].method, "Late");
}

TEST(ScriptMessageQueue, TextsArriveByteForByte)
{
    struct Case
    {
        const char* object;
        const char* method;
        std::string text;
        const char* expectedObject;
        const char* expectedMethod;
    };
    const Case cases[] = {
        {"Receiver", "OnJson", "{\n  \"a\": [1, 2],\n  \"b\": \"line\\nbreak\"\r\n}\n", "Receiver", "OnJson"},
        {"Root/Child", "OnText", "", "Root/Child", "OnText"},
        {nullptr, nullptr, "\xc3\xa9t\xc3\xa9", "", ""},
    };
    ScriptMessageQueue queue;
    for (const Case& c : cases)
        queue.Push(QueuedScriptMessage(c.object, c.method, c.text.c_str(), c.text.size()));
    Recorder recorder;
    recorder.Pass(queue);
    ASSERT_EQ(recorder.messages.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(recorder.messages[i].object, cases[i].expectedObject);
        EXPECT_EQ(recorder.messages[i].method, cases[i].expectedMethod);
        EXPECT_EQ(recorder.messages[i].text, cases[i].text);
    }
}

TEST(ScriptMessageQueue, SendScriptMessageCopiesTheCallersStrings)
{
    Recorder recorder;
    // Get() returns a queue shared by the whole process, so anything left by earlier code is
    // drained and forgotten before counting.
    recorder.Pass(ScriptMessageQueue::Get());
    recorder.messages.clear();
    char text[] = "{\"score\":\n12}";
    SendScriptMessage("Board", "OnScore", text);
    // Changing the buffer between send and delivery shows whether the queue kept its own copy or
    // only the pointer.
    text[0] = 'X';
    recorder.Pass(ScriptMessageQueue::Get());
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "{\"score\":\n12}");
    EXPECT_EQ(recorder.messages[0].method, "OnScore");
}
}
