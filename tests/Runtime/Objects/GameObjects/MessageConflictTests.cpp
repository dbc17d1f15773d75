// Numbering reports a message declared twice with different parameters or options.
#include <gtest/gtest.h>

#include "Runtime/Objects/MessageHandler.h"
#include "tests/Support/LogCapture.h"

namespace
{
// A second declaration of an engine message, differing in all three checked fields.
MessageDescriptor kConflictingTransformChanged("OnTransformChanged", 1, kSendToScripts, "NetworkPlayer");
// The same declaration again: no report.
MessageDescriptor kRepeatedLayersChanged("OnLayersChanged", kMessageParamNone, 0);
}

TEST(MessageConflicts, ReportsEachDifferingFieldAndKeepsTheFirstDefinition)
{
    LogCapture capture;
    CreateMessageDispatchTable();

    const std::string definitions =
        "There are conflicting definitions of the message: OnTransformChanged. "
        "The parameter of one message has to be the same across all definitions of that message.";
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Entries()[0].message, definitions);
    EXPECT_EQ(capture.Entries()[1].message, definitions);
    EXPECT_EQ(capture.Entries()[2].message, "There are conflicting options of the message: OnTransformChanged");
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(LogModeBits(entry.mode) & 1, 1);

    MessageDispatchTable& table = GetMessageHandlerRef();
    EXPECT_EQ(table.GetMessageCount(), 60);
    EXPECT_EQ(kConflictingTransformChanged.messageID, kOnTransformChanged.messageID);
    EXPECT_EQ(kRepeatedLayersChanged.messageID, kOnLayersChanged.messageID);
    // The first declaration in the list wins (static construction order decides which one that is).
    const MessageDescriptor* first = nullptr;
    for (MessageDescriptorNode* node = GetMessageDescriptorList(); node != nullptr && first == nullptr; node = node->next)
        if (std::string(node->descriptor->name) == "OnTransformChanged")
            first = node->descriptor;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table.GetParameterType(kOnTransformChanged.messageID), first->parameterType);
    CleanupMessageDispatchTable();
}
