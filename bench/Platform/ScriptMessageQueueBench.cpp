// 100,000 messages (200-byte texts) pushed from three threads, then taken and
// drained to a native receiver, against a std::mutex-guarded std::vector of the
// same owned strings with the same take-and-drain, taking turns: the median
// times and their ratio, with the machine's load beside them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Services/ScriptMessageQueue.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const int kMessages = 100000;
const int kThreads = 3;

std::string Load()
{
    // The first field of loadavg is the one-minute average. Where the file cannot be read, the
    // string stays empty and the label has no figure.
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}

std::string LlvmpipeThreads()
{
    // A variable that is set but empty counts as unset too.
    const char* given = std::getenv("LP_NUM_THREADS");
    return given != nullptr && *given != '\0' ? given : "unset";
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The three threads' share of the pushes, started together.
template<class Push>
void PushFromThreads(const Push& push)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The remainder goes to the first threads, one message each: 100,000 over three gives
        // 33,334, 33,333 and 33,333, so none is lost to the division.
        const int count = kMessages / kThreads + (t < kMessages % kThreads ? 1 : 0);
        // The count is copied because it dies with this pass of the loop; push can be a reference
        // because the joins below end before the caller's callable does.
        threads.emplace_back([&push, count] {
            for (int i = 0; i < count; ++i)
                push();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

struct Received
{
    size_t bytes = 0;
    size_t count = 0;
};

void Receive(const QueuedScriptMessage& message, void* userData)
{
    Received& received = *static_cast<Received*>(userData);
    // Adding up the lengths touches each message and gives a total that the two sides can be
    // compared by.
    received.bytes += message.textLength() + message.objectNameLength() + message.methodNameLength();
    ++received.count;
}

// The anchor: each message as three owned strings in a locked vector.
struct OwnedMessage
{
    std::string object, method, text;
};

class LockedVector
{
public:
    void Push(const char* object, const char* method, const char* text)
    {
        // The three strings are built before the lock is taken, so only the move into the vector,
        // and its growth, happen under it.
        OwnedMessage message{object, method, text};
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Messages.push_back(std::move(message));
    }
    void Drain(Received& received)
    {
        std::vector<OwnedMessage> taken;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Swapping keeps the lock short: the messages are read and freed outside it. The
            // capacity leaves with them, so later pushes grow the vector from nothing.
            taken.swap(m_Messages);
        }
        for (const OwnedMessage& message : taken)
        {
            received.bytes += message.text.size() + message.object.size() + message.method.size();
            ++received.count;
        }
    }

private:
    std::mutex m_Lock;
    std::vector<OwnedMessage> m_Messages;
};

void BM_SendScriptMessage(benchmark::State& state)
{
    const std::string text(200, 'x');
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        Received ours;
        auto start = std::chrono::steady_clock::now();
        PushFromThreads([&] { SendScriptMessage("Receiver", "OnNativeMessage", text.c_str()); });
        // The pushing threads are joined by now, so one delivery must bring all the messages. The
        // time covers starting the threads, pushing and draining.
        ScriptMessageQueue::Get().Deliver(&Receive, &ours);
        own.push_back(Seconds(start));

        LockedVector vector;
        Received theirs;
        start = std::chrono::steady_clock::now();
        PushFromThreads([&] { vector.Push("Receiver", "OnNativeMessage", text.c_str()); });
        vector.Drain(theirs);
        anchor.push_back(Seconds(start));
        // Each message is 200 + 8 + 15 = 223 bytes, so the vector's side adds up to 22,300,000 and
        // the queue must match it.
        if (ours.count != size_t(kMessages) || theirs.count != ours.count || theirs.bytes != ours.bytes)
        {
            state.SkipWithError("a side lost messages");
            return;
        }
    }
    SetTurnCounters(state, "queue_s", own, "locked_vector_s", anchor);
    state.SetLabel("load " + Load() + ", LP_NUM_THREADS=" + LlvmpipeThreads());
}
}

// Wall time is used because the pushes run on other threads, which the main thread's CPU time
// leaves out.
BENCHMARK(BM_SendScriptMessage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
