// The one road by which native code answers scripts: a text message for a
// method of a game object, queued from any thread and delivered by the player
// loop once per frame on the main thread. The queue's lock is held to push and
// to take the list, never while a message is delivered.
#pragma once

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// One queued message; it owns its three texts in one block.
class QueuedScriptMessage
{
public:
    QueuedScriptMessage() = default;
    // Copies the texts (null names are stored empty); text is copied with its exact length.
    QueuedScriptMessage(const char* objectName, const char* methodName, const char* text, size_t textLength);
    QueuedScriptMessage(QueuedScriptMessage&& other) noexcept;
    QueuedScriptMessage& operator=(QueuedScriptMessage&& other) noexcept;
    QueuedScriptMessage(const QueuedScriptMessage&) = delete;
    QueuedScriptMessage& operator=(const QueuedScriptMessage&) = delete;
    ~QueuedScriptMessage();

    // NUL-terminated; the text may hold any bytes before its terminator.
    const char* objectName() const { return m_Block; }
    const char* methodName() const { return m_Block + m_ObjectLength + 1; }
    const char* text() const { return m_Block + m_ObjectLength + 1 + m_MethodLength + 1; }
    size_t objectNameLength() const { return m_ObjectLength; }
    size_t methodNameLength() const { return m_MethodLength; }
    size_t textLength() const { return m_TextLength; }

private:
    char* m_Block = nullptr;
    size_t m_ObjectLength = 0, m_MethodLength = 0, m_TextLength = 0;
};

class ScriptMessageQueue
{
public:
    // The process's queue, made on first use (also from a background thread).
    static ScriptMessageQueue& Get();

    // Appends the records, in order, under one taking of the lock.
    void Push(QueuedScriptMessage* records, size_t count);
    void Push(QueuedScriptMessage&& record) { Push(&record, 1); }

    // One delivery pass: what was queued when it began, then what the pass's own
    // deliveries pushed (once: their pushes in turn wait for the next pass), each
    // in arrival order; pushes from other threads during the pass wait for the
    // next. receiver runs without the lock held. Main thread only.
    typedef void (*Receiver)(const QueuedScriptMessage& message, void* userData);
    void Deliver(Receiver receiver, void* userData);

    size_t GetCount();

private:
    void DeliverList(std::vector<QueuedScriptMessage>& list, Receiver receiver, void* userData);

    std::mutex m_Lock;
    std::vector<QueuedScriptMessage> m_Messages;
    // Pushes the delivering thread makes while the pass's first round runs.
    std::vector<QueuedScriptMessage> m_PassPushes;
    // The list a pass takes; kept to reuse its storage.
    std::vector<QueuedScriptMessage> m_Taken;
    std::thread::id m_DeliveringThread;
    bool m_FirstRound = false;
};

// Queues (objectName, methodName, text) for the next delivery pass; any thread.
// The caller keeps its strings; text is required, the names may be empty.
void SendScriptMessage(const char* objectName, const char* methodName, const char* text);
