// The message dispatch table: per-class message callbacks, their inheritance,
// and the message-by-class bit table that routes a message to a receiver.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Objects/MessageIdentifiers.h"

class Object;

typedef void (*MessageCallback)(void* receiver, int messageID, MessageArgs& args);
typedef bool (*MessageCheck)(void* receiver, int messageID, MessageArgs& args);

// The handlers one class has: a callback per message number, the parameter type
// each was registered with (0 accepts any), and an optional general handler.
class ClassMessageHandlers
{
public:
    // A later registration for the same number replaces the earlier one.
    void AddCallback(int messageID, MessageCallback callback, int parameterType);
    void SetGeneralHandler(MessageCallback handler, MessageCheck check);
    // The class's callback for the number, else the general handler.
    void HandleMessage(void* receiver, int messageID, MessageArgs& args) const;
    bool HasHandler(const MessageDescriptor& descriptor) const;
    bool WillHandle(void* receiver, const MessageDescriptor& descriptor) const;
    // Takes what the base has and this class lacks; nearer bases merge first and win.
    void InheritFrom(const ClassMessageHandlers& base);

    bool HasCallback(int messageID) const
    {
        return messageID >= 0 && messageID < (int)callbacks.size() && callbacks[messageID] != nullptr;
    }

    std::vector<MessageCallback> callbacks;
    std::vector<int> parameterTypes;
    MessageCallback generalHandler = nullptr;
    MessageCheck generalCheck = nullptr;
};

class MessageDispatchTable
{
public:
    // Numbers the descriptors of the global list that take part in dispatch.
    void AssignMessageNumbers();

    bool HasMessageCallback(int messageID, int classID) const
    {
        const uint32_t bit = (uint32_t)messageID * (uint32_t)m_ClassCount + (uint32_t)classID;
        return (m_Bits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Switches the delivery of a message to one class on or off. Callers that
    // switch a handled pair off for a while (2D physics around its own transform
    // writes) switch it on again; nothing else changes the bits once built.
    void SetMessageEnabled(int messageID, int classID, bool enabled)
    {
        if (messageID < 0 || messageID >= GetMessageCount() || classID < 0 || classID >= m_ClassCount)
            return;
        const uint32_t bit = (uint32_t)messageID * (uint32_t)m_ClassCount + (uint32_t)classID;
        if (enabled)
            m_Bits[bit >> 5] |= 1u << (bit & 31);
        else
            m_Bits[bit >> 5] &= ~(1u << (bit & 31));
    }
    // Whether the bit table covers the pair at all (no table before the build).
    bool IsBuilt() const { return m_ClassCount > 0; }
    int GetClassCount() const { return m_ClassCount; }

    const ClassMessageHandlers& GetHandlers(int classID) const { return m_Handlers[classID]; }
    void HandleMessage(void* receiver, int classID, int messageID, MessageArgs& args) const
    {
        m_Handlers[classID].HandleMessage(receiver, messageID, args);
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;

    int GetMessageCount() const { return (int)m_Descriptors.size(); }
    const char* GetMessageName(int messageID) const { return m_Descriptors[messageID].name; }
    int GetParameterType(int messageID) const { return m_Descriptors[messageID].parameterType; }
    MessageDescriptor GetDescriptor(int messageID) const { return m_Descriptors[messageID]; }
    // -1 when the name has no number.
    int MessageNameToIndex(const std::string& name) const;

private:
    friend void BuildMessageDispatchTable();

    std::vector<uint32_t> m_Bits;                 // message count x class count bits
    std::vector<ClassMessageHandlers> m_Handlers; // by class ID
    int m_ClassCount = 0;
    std::vector<MessageDescriptor> m_Descriptors; // by number
    std::map<std::string, int> m_NameToNumber;
};

// Class initialisation: registrations collect in a list until the table is built.
void RegisterMessageCallback(int classID, const MessageDescriptor& descriptor, MessageCallback callback, int parameterType);
void RegisterGeneralMessageHandler(int classID, MessageCallback handler, MessageCheck check);

// Engine start: creates the table and the registration list, and numbers the messages.
void CreateMessageDispatchTable();
// Graphics start: merges inherited handlers, fills the bit table, empties the list.
void BuildMessageDispatchTable();
// Frees the table and the registration list (the GameObject class clean-up).
void CleanupMessageDispatchTable();
// Null before CreateMessageDispatchTable.
MessageDispatchTable* GetMessageHandler();
MessageDispatchTable& GetMessageHandlerRef();

// Delivers to one object when its class handles the message; otherwise nothing.
void SendMessageToObject(Object* object, const MessageDescriptor& descriptor, MessageArgs& args);
