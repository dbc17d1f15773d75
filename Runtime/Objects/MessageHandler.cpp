// Message numbering, per-class handler registration and inheritance, the
// message-by-class bit table and delivery to single objects.
#include "Runtime/Objects/MessageHandler.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/UserList.h"

namespace
{
// Routes messages to objects by message number and class ID. CreateMessageDispatchTable numbers
// the descriptors and opens a registration list, the Register functions collect handlers in it,
// and BuildMessageDispatchTable merges inherited handlers and sets one bit per deliverable pair of
// message and class. SendMessageToObject then tests that bit and calls the class's callback or
// general handler. The order matters: a callback whose descriptor still has number -1 is dropped,
// and one registered after the build stays in the list and does not reach the table.
MessageDispatchTable* g_MessageHandler = nullptr;
std::vector<ClassMessageHandlers>* g_RegistrationList = nullptr;
int g_MaxComponentClassID = -1;

// Two null names count as equal and a null never equals a text, so strcmp only runs on two
// non-null pointers.
bool SameScriptParameterName(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Registrations reach every component class, so the list covers them from the first one on.
int MaxComponentClassID()
{
    // The class search runs once and its result is cached; -1 means not searched yet. With no
    // class found the result is 0.
    if (g_MaxComponentClassID < 0)
    {
        std::vector<int> classes;
        FindAllDerivedClasses(kClassComponent, classes, false);
        g_MaxComponentClassID = 0;
        for (int classID : classes)
            if (classID > g_MaxComponentClassID)
                g_MaxComponentClassID = classID;
    }
    return g_MaxComponentClassID;
}

// The returned reference lasts only until the list grows again, so callers use it at once and do
// not keep it.
ClassMessageHandlers& RegistrationEntry(int classID)
{
    if (g_RegistrationList == nullptr)
        g_RegistrationList = new std::vector<ClassMessageHandlers>();
    int needed = classID + 1;
    const int components = MaxComponentClassID() + 1;
    // With 120 as the highest component ID, a registration for class 4 sizes the list to 121
    // entries, and one for class 200 to 201.
    if (needed < components)
        needed = components;
    if ((int)g_RegistrationList->size() < needed)
        g_RegistrationList->resize(needed);
    return (*g_RegistrationList)[classID];
}
}

void ClassMessageHandlers::AddCallback(int messageID, MessageCallback callback, int parameterType)
{
    // A descriptor outside the numbering carries -1, which must not become an index.
    if (messageID < 0)
        return;
    // Both arrays grow together so that one index serves both. Number 7 on an empty entry makes
    // eight slots, with 0 to 6 left null and of type 0.
    if ((int)callbacks.size() < messageID + 1)
    {
        callbacks.resize(messageID + 1, nullptr);
        parameterTypes.resize(messageID + 1, 0);
    }
    callbacks[messageID] = callback;
    parameterTypes[messageID] = parameterType;
}

void ClassMessageHandlers::SetGeneralHandler(MessageCallback handler, MessageCheck check)
{
    generalHandler = handler;
    generalCheck = check;
}

void ClassMessageHandlers::HandleMessage(void* receiver, int messageID, MessageArgs& args) const
{
    if (HasCallback(messageID))
        callbacks[messageID](receiver, messageID, args);
    else if (generalHandler != nullptr)
        generalHandler(receiver, messageID, args);
}

// Answers for the class as a whole, which is what the bit table needs. A general handler counts
// only for messages flagged kSendToScripts.
bool ClassMessageHandlers::HasHandler(const MessageDescriptor& descriptor) const
{
    if (HasCallback(descriptor.messageID))
        return true;
    if (generalHandler != nullptr)
        return (descriptor.options & kSendToScripts) != 0;
    return false;
}

// Answers for one receiver. A callback settles it, but a general handler needs its check to agree;
// without a check the answer is no, although HasHandler says yes for the same class.
bool ClassMessageHandlers::WillHandle(void* receiver, const MessageDescriptor& descriptor) const
{
    if (HasCallback(descriptor.messageID))
        return true;
    if (generalHandler == nullptr || (descriptor.options & kSendToScripts) == 0)
        return false;
    if (generalCheck == nullptr)
        return false;
    MessageArgs empty;
    return generalCheck(receiver, descriptor.messageID, empty);
}

void ClassMessageHandlers::InheritFrom(const ClassMessageHandlers& base)
{
    if (callbacks.size() < base.callbacks.size())
    {
        callbacks.resize(base.callbacks.size(), nullptr);
        parameterTypes.resize(base.callbacks.size(), 0);
    }
    for (size_t i = 0; i < base.callbacks.size(); i++)
    {
        // Only empty slots are filled, and the type travels with its callback, so an override
        // keeps its own type.
        if (callbacks[i] == nullptr)
        {
            callbacks[i] = base.callbacks[i];
            parameterTypes[i] = base.parameterTypes[i];
        }
    }
    // The check belongs to its handler, so the two are inherited as a pair. A class with its own
    // general handler keeps its own check, even a null one.
    if (generalHandler == nullptr)
    {
        generalHandler = base.generalHandler;
        generalCheck = base.generalCheck;
    }
}

void MessageDispatchTable::AssignMessageNumbers()
{
    std::map<std::string, MessageDescriptor*> kept;
    for (MessageDescriptorNode* node = GetMessageDescriptorList(); node != nullptr; node = node->next)
    {
        MessageDescriptor* descriptor = node->descriptor;
        if (descriptor->options & kDontSendToBehaviours)
            continue;
        auto found = kept.find(descriptor->name);
        // The first definition in list order is kept. Later ones of the same name are only
        // compared with it; a conflict is reported and the numbering goes on.
        if (found == kept.end())
        {
            kept.emplace(descriptor->name, descriptor);
            continue;
        }
        const MessageDescriptor& first = *found->second;
        const std::string conflict = std::string("There are conflicting definitions of the message: ") + descriptor->name +
                                     ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterType != descriptor->parameterType)
            ErrorString(conflict);
        if (!SameScriptParameterName(first.scriptParameterName, descriptor->scriptParameterName))
            ErrorString(conflict);
        if (first.options != descriptor->options)
            ErrorString(std::string("There are conflicting options of the message: ") + descriptor->name);
    }

    m_NameToNumber.clear();
    m_Descriptors.clear();
    m_Descriptors.reserve(kept.size());
    int number = 0;
    // The map iterates in name order, so numbers run from 0 without gaps and each descriptor's
    // number is its index in m_Descriptors. OnTriggerStay, OnTriggerEnter and OnTriggerExit alone
    // would get 2, 0 and 1.
    for (auto& entry : kept)
    {
        m_NameToNumber.emplace(entry.first, number);
        MessageDescriptor copy = *entry.second;
        copy.messageID = number;
        m_Descriptors.push_back(copy);
        number++;
    }

    // Gives the number to each definition of a kept name, not just the first, so that all of them
    // register and send under the same one.
    for (MessageDescriptorNode* node = GetMessageDescriptorList(); node != nullptr; node = node->next)
    {
        auto found = m_NameToNumber.find(node->descriptor->name);
        if (found != m_NameToNumber.end())
            node->descriptor->messageID = found->second;
    }
}

// Asks the handlers and not the bits, so SetMessageEnabled does not change the answer.
bool MessageDispatchTable::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    if (messageID < 0 || messageID >= GetMessageCount() || classID < 0 || classID >= m_ClassCount)
        return false;
    return m_Handlers[classID].WillHandle(receiver, m_Descriptors[messageID]);
}

int MessageDispatchTable::MessageNameToIndex(const std::string& name) const
{
    auto found = m_NameToNumber.find(name);
    return found != m_NameToNumber.end() ? found->second : -1;
}

void RegisterMessageCallback(int classID, const MessageDescriptor& descriptor, MessageCallback callback, int parameterType)
{
    RegistrationEntry(classID).AddCallback(descriptor.messageID, callback, parameterType);
}

void RegisterGeneralMessageHandler(int classID, MessageCallback handler, MessageCheck check)
{
    RegistrationEntry(classID).SetGeneralHandler(handler, check);
}

void CreateMessageDispatchTable()
{
    // Drops any earlier table together with its collected registrations; classes have to register
    // again afterwards.
    CleanupMessageDispatchTable();
    g_MessageHandler = new MessageDispatchTable();
    g_RegistrationList = new std::vector<ClassMessageHandlers>();
    g_MaxComponentClassID = -1;
    g_MessageHandler->AssignMessageNumbers();
}

void BuildMessageDispatchTable()
{
    if (g_MessageHandler == nullptr)
        CreateMessageDispatchTable();
    if (g_RegistrationList == nullptr)
        g_RegistrationList = new std::vector<ClassMessageHandlers>();
    std::vector<ClassMessageHandlers>& list = *g_RegistrationList;

    int classCount = 1;
    // Class IDs serve as indexes, so gaps count too: a highest registered ID of 212 gives a
    // classCount of 213.
    for (int classID = kLargestClassIDPlusOne - 1; classID >= 0; classID--)
    {
        if (GetClassRTTI(classID) != nullptr)
        {
            classCount = classID + 1;
            break;
        }
    }
    list.resize(classCount);

    for (int classID = 0; classID < classCount; classID++)
    {
        const RTTI* rtti = GetClassRTTI(classID);
        if (rtti == nullptr)
            continue;
        // Going from the nearest base outwards lets the nearest handler win, since InheritFrom
        // fills only gaps. The whole chain is walked because a base with a higher ID has not been
        // merged itself yet. The walk ends at class ID 0, whose handlers are not passed on.
        for (const RTTI* base = rtti->base; base != nullptr && base->classID != 0; base = base->base)
        {
            if (base->classID < classCount)
                list[classID].InheritFrom(list[base->classID]);
        }
    }

    MessageDispatchTable& table = *g_MessageHandler;
    table.m_Handlers = list;
    table.m_ClassCount = classCount;
    const int messageCount = table.GetMessageCount();
    const size_t bitCount = (size_t)messageCount * (size_t)classCount;
    // Rounds up to whole 32-bit words: 64 bits take two words, 65 take three.
    table.m_Bits.assign((bitCount + 31) / 32, 0u);

    for (int classID = 0; classID < classCount; classID++)
    {
        const ClassMessageHandlers& handlers = table.m_Handlers[classID];
        for (int number = 0; number < messageCount; number++)
        {
            const MessageDescriptor& descriptor = table.m_Descriptors[number];
            if (!handlers.HasHandler(descriptor))
                continue;
            // The arrays end at the highest number registered or inherited. Past that end only a
            // general handler can have passed HasHandler, and it has no type to compare.
            const bool covered = number < (int)handlers.callbacks.size();
            const int registered = covered ? handlers.parameterTypes[number] : 0;
            if (!covered || registered == 0 || registered == descriptor.parameterType)
            {
                // The layout must match HasMessageCallback and SetMessageEnabled. With 213
                // classes, message 2 and class 54 give bit 480, which is bit 0 of word 15.
                const size_t bit = (size_t)number * classCount + classID;
                table.m_Bits[bit >> 5] |= 1u << (bit & 31);
            }
            else
            {
                // The bit stays clear on a mismatch, so SendMessageToObject skips this class for
                // the message.
                ErrorString(
                    FormatString("The message: %s in the class with classID: %d uses a parameter type that is different from the "
                                 "message's parameter type: %d != %d.",
                                 descriptor.name, classID, registered, descriptor.parameterType));
            }
        }
    }

    list.clear();
    list.shrink_to_fit();
}

void CleanupMessageDispatchTable()
{
    delete g_MessageHandler;
    g_MessageHandler = nullptr;
    delete g_RegistrationList;
    g_RegistrationList = nullptr;
}

MessageDispatchTable* GetMessageHandler() { return g_MessageHandler; }

// Needs an existing table: call it only between CreateMessageDispatchTable and
// CleanupMessageDispatchTable.
MessageDispatchTable& GetMessageHandlerRef() { return *g_MessageHandler; }

void SendMessageToObject(Object* object, const MessageDescriptor& descriptor, MessageArgs& args)
{
    MessageDispatchTable* table = g_MessageHandler;
    if (object == nullptr || table == nullptr || !table->IsBuilt())
        return;
    const int number = descriptor.messageID;
    const int classID = object->GetClassID();
    // HasMessageCallback indexes the bits without a range check, so unnumbered messages and class
    // IDs past the table must stop here.
    if (number < 0 || number >= table->GetMessageCount() || classID >= table->GetClassCount())
        return;
    // The two calls take number and class ID in opposite order. Both are ints, so the compiler
    // will not notice a swap.
    if (table->HasMessageCallback(number, classID))
        table->HandleMessage(object, classID, number, args);
}

void SendMessageToUsers(ObjectUserList& users, const MessageDescriptor& message)
{
    users.ForEachReverse([&](Object& user) {
        // Each user gets fresh arguments, so nothing a handler writes into them reaches the next
        // user.
        MessageArgs args;
        SendMessageToObject(&user, message, args);
    });
}
