// The native-to-script message queue.
#include "Platform/Services/ScriptMessageQueue.h"

#include <cstring>
#include <utility>
#include "Runtime/Core/Memory/MemoryMacros.h"

// Queues text messages from native code and hands them to a receiver in passes. SendScriptMessage
// packs three strings into one record, Push moves it into one of two lists, and Deliver later
// takes the lists away and walks them. One lock guards the lists and the pass state but is
// released while the receiver runs, so a receiver may push without deadlock. The list a push lands
// in decides whether the running pass or the next one delivers it.
QueuedScriptMessage::QueuedScriptMessage(const char* objectName, const char* methodName, const char* text, size_t textLength)
    : m_ObjectLength(objectName != nullptr ? std::strlen(objectName) : 0)
    , m_MethodLength(methodName != nullptr ? std::strlen(methodName) : 0)
    , m_TextLength(textLength)
{
    // The 3 is one terminator per string: "Cube", "Go" and "hi" take 4 + 2 + 2 + 3 = 11 bytes,
    // with the method at offset 5 and the text at 8, where the accessors look for them.
    const size_t size = m_ObjectLength + m_MethodLength + m_TextLength + 3;
    m_Block = static_cast<char*>(NORVA_MALLOC(kMemString, size));
    char* out = m_Block;
    // memcpy needs a valid source even for zero bytes, so a null name is replaced by "".
    std::memcpy(out, objectName != nullptr ? objectName : "", m_ObjectLength);
    out[m_ObjectLength] = '\0';
    out += m_ObjectLength + 1;
    std::memcpy(out, methodName != nullptr ? methodName : "", m_MethodLength);
    out[m_MethodLength] = '\0';
    out += m_MethodLength + 1;
    if (m_TextLength > 0)
        std::memcpy(out, text, m_TextLength);
    out[m_TextLength] = '\0';
}

QueuedScriptMessage::QueuedScriptMessage(QueuedScriptMessage&& other) noexcept
    : m_Block(std::exchange(other.m_Block, nullptr))
    , m_ObjectLength(other.m_ObjectLength)
    , m_MethodLength(other.m_MethodLength)
    , m_TextLength(other.m_TextLength)
{
}

QueuedScriptMessage& QueuedScriptMessage::operator=(QueuedScriptMessage&& other) noexcept
{
    if (this != &other)
    {
        if (m_Block != nullptr)
            NORVA_FREE(kMemString, m_Block);
        m_Block = std::exchange(other.m_Block, nullptr);
        m_ObjectLength = other.m_ObjectLength;
        m_MethodLength = other.m_MethodLength;
        m_TextLength = other.m_TextLength;
    }
    return *this;
}

QueuedScriptMessage::~QueuedScriptMessage()
{
    if (m_Block != nullptr)
        NORVA_FREE(kMemString, m_Block);
}

ScriptMessageQueue& ScriptMessageQueue::Get()
{
    // Made once even when the first push comes from another thread; kept to the end
    // of the process, since threads may still push while statics are destroyed.
    static ScriptMessageQueue* s_Queue = new ScriptMessageQueue();
    return *s_Queue;
}

void ScriptMessageQueue::Push(QueuedScriptMessage* records, size_t count)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // During the first round the receiver's own pushes go to m_PassPushes for the second round.
    // Once the flag is down they go to m_Messages, so a receiver that answers every message with a
    // push cannot keep one pass running forever.
    std::vector<QueuedScriptMessage>& list =
        m_FirstRound && std::this_thread::get_id() == m_DeliveringThread ? m_PassPushes : m_Messages;
    for (size_t i = 0; i < count; ++i)
        list.push_back(std::move(records[i]));
}

size_t ScriptMessageQueue::GetCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Messages.size() + m_PassPushes.size();
}

void ScriptMessageQueue::DeliverList(std::vector<QueuedScriptMessage>& list, Receiver receiver, void* userData)
{
    for (const QueuedScriptMessage& message : list)
        receiver(message, userData);
    list.clear();
}

void ScriptMessageQueue::Deliver(Receiver receiver, void* userData)
{
    std::vector<QueuedScriptMessage> taken;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Messages.empty())
            return;
        // The first swap fetches the storage kept from an earlier pass and the second trades it
        // for the queued messages, so m_Messages goes on as an empty list that may already have
        // room.
        taken.swap(m_Taken);
        taken.swap(m_Messages);
        m_DeliveringThread = std::this_thread::get_id();
        m_FirstRound = true;
    }
    DeliverList(taken, receiver, userData);
    std::vector<QueuedScriptMessage> pushed;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_FirstRound = false;
        pushed.swap(m_PassPushes);
    }
    DeliverList(pushed, receiver, userData);
    std::lock_guard<std::mutex> lock(m_Lock);
    // Both lists' storage stays for the next passes.
    if (m_Taken.capacity() < taken.capacity())
        m_Taken.swap(taken);
    if (m_PassPushes.capacity() < pushed.capacity())
        m_PassPushes.swap(pushed);
}

void SendScriptMessage(const char* objectName, const char* methodName, const char* text)
{
    ScriptMessageQueue::Get().Push(QueuedScriptMessage(objectName, methodName, text, text != nullptr ? std::strlen(text) : 0));
}
