// Input event records and the event queue: ownership of command names, order,
// removal by the GUI pass, and the end-of-frame clear.
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/Input/InputEvent.h"

namespace
{
// The y coordinate is twice x, so x alone tells events apart: MakeEvent(13, 1.0f) lies at (1, 2).
InputEvent MakeEvent(int type, float x, const char* command = nullptr)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, 2.0f * x);
    event.button = 1;
    event.pressure = 1.0f;
    event.clickCount = 2;
    event.SetCommandName(command);
    return event;
}

// GetInputEventQueue() hands out one queue shared by the tests, so it is emptied on both sides of
// each test. Otherwise an event left behind would upset the next test's counts.
class InputEventQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { GetInputEventQueue().Clear(); }
    void TearDown() override { GetInputEventQueue().Clear(); }
    InputEventQueue& queue = GetInputEventQueue();
};
}

TEST(InputEventTest, DefaultRecord)
{
    InputEvent event;
    EXPECT_EQ(event.type, InputEvent::kIgnore);
    EXPECT_EQ(event.mousePosition, Vector2f());
    EXPECT_EQ(event.mouseDelta, Vector2f());
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.modifiers, 0);
    EXPECT_EQ(event.pressure, 0.0f);
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.character, 0);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.commandName, nullptr);
}

TEST(InputEventTest, CopiesOwnTheirCommandName)
{
    InputEvent source = MakeEvent(13, 1.0f, "Copy");
    InputEvent copy(source);
    ASSERT_NE(copy.commandName, nullptr);
    EXPECT_NE(copy.commandName, source.commandName);
    EXPECT_STREQ(copy.commandName, "Copy");

    // The target already holds a name here, so assignment has to replace "Old", not just fill an
    // empty field.
    InputEvent assigned = MakeEvent(0, 5.0f, "Old");
    assigned = source;
    EXPECT_NE(assigned.commandName, source.commandName);
    EXPECT_STREQ(assigned.commandName, "Copy");
    EXPECT_EQ(assigned.type, 13);
    EXPECT_EQ(assigned.mousePosition, Vector2f(1.0f, 2.0f));

    // Writing through the copy turns it into "Kopy". The source still reads "Copy" only if the two
    // buffers are separate.
    copy.commandName[0] = 'K';
    EXPECT_STREQ(source.commandName, "Copy");

    // An assignment that released its own name before copying from the source would read freed
    // memory here.
    InputEvent& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.commandName, "Copy");

    // A null name stays null when copied, and assigning it replaces the "Copy" held until now.
    InputEvent nameless = MakeEvent(0, 1.0f);
    InputEvent nullCopy(nameless);
    EXPECT_EQ(nullCopy.commandName, nullptr);
    assigned = nameless;
    EXPECT_EQ(assigned.commandName, nullptr);
}

TEST_F(InputEventQueueTest, IgnoredEventsNeverEnter)
{
    // A default record has type kIgnore, which Push drops.
    queue.Push(InputEvent());
    EXPECT_EQ(queue.GetCount(), 0);
    queue.Push(MakeEvent(InputEvent::kMouseDown, 1.0f));
    EXPECT_EQ(queue.GetCount(), 1);
}

TEST_F(InputEventQueueTest, PopIsFirstInFirstOut)
{
    // The record is filled beforehand to show that a failed Pop leaves the caller's event as it
    // was.
    InputEvent out = MakeEvent(7, 99.0f, "Untouched");
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(out.type, 7);
    EXPECT_STREQ(out.commandName, "Untouched");

    // Only event 1 has a name. Popping it puts "Paste" into out, and popping event 2 has to take
    // that away again, hence the null check after the loop.
    for (int i = 0; i < 3; i++)
        queue.Push(MakeEvent(i, (float)i, i == 1 ? "Paste" : nullptr));
    for (int i = 0; i < 3; i++)
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out.type, i);
        EXPECT_EQ(out.mousePosition.x, (float)i);
    }
    EXPECT_EQ(out.commandName, nullptr);
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST_F(InputEventQueueTest, PoppedNameOutlivesTheQueue)
{
    queue.Push(MakeEvent(13, 1.0f, "SelectAll"));
    queue.Push(MakeEvent(13, 2.0f, "SelectAll"));
    InputEvent out;
    ASSERT_TRUE(queue.Pop(out));
    // Destroys the second event, whose name has the same text. The popped name must not share
    // storage with it or with the queue.
    queue.Clear();
    ASSERT_NE(out.commandName, nullptr);
    EXPECT_STREQ(out.commandName, "SelectAll");
}

// The GUI pass removes the events it used, highest position first.
TEST_F(InputEventQueueTest, RemovingUsedEventsKeepsTheOthersInOrder)
{
    // Each x equals the event's starting position. Types 0 and 1 are neither move nor drag, so
    // used becomes {0, 4} and positions 1, 2, 3 and 5 remain.
    const int types[] = {0, 2, 3, 2, 1, 2};
    for (int i = 0; i < 6; i++)
        queue.Push(MakeEvent(types[i], (float)i));
    std::vector<int> used;
    for (int i = 0; i < queue.GetCount(); i++)
    {
        InputEvent copy = queue.Get(i);
        if (copy.type != InputEvent::kMouseMove && copy.type != InputEvent::kMouseDrag)
            used.push_back(i);
    }
    // Removal shifts later events down. Taking 0 first would move the event at 4 to 3, and
    // RemoveAt(4) would then drop the one that began at 5.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        queue.RemoveAt(*it);
    ASSERT_EQ(queue.GetCount(), 4);
    const float remaining[] = {1.0f, 2.0f, 3.0f, 5.0f};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(queue.Get(i).mousePosition.x, remaining[i]);

    // Get gives access to the stored event itself, so its type can be changed in place without
    // taking it out of the queue.
    queue.Get(0).type = InputEvent::kUsed;
    EXPECT_EQ(queue.Get(0).type, InputEvent::kUsed);
}
