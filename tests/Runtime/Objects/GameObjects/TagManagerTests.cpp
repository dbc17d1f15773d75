// Tags, layers and sorting layers: builtins, reading and writing the tag
// manager's data, duplicate names, and the sorting-layer lookups.
#include <gtest/gtest.h>

#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The tag manager's binary layout, written independently of the engine.
struct TagData
{
    // Position decides the ID: the first entry becomes tag 20000, the second 20001.
    std::vector<std::string> tags;
    // Written as exactly 32 strings with no count in front, unlike the two lists.
    std::string layers[32];
    struct Sorting
    {
        std::string name;
        uint32_t userID;
        uint32_t uniqueID;
    };
    std::vector<Sorting> sorting;

    // Writes the tag count and tags, the 32 layer names, then the sorting layer count and entries.
    // The order is the format itself, so swapping two parts would make the bytes unreadable to the
    // manager.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        // Lowest byte first whatever the host's byte order: 0x3FFFFFF0 becomes F0 FF FF 3F.
        auto i32 = [&](uint32_t v) {
            for (int i = 0; i < 4; i++)
                out.push_back((uint8_t)(v >> (8 * i)));
        };
        auto str = [&](const std::string& s) {
            i32((uint32_t)s.size());
            out.insert(out.end(), s.begin(), s.end());
            // Pads the whole buffer to a multiple of four, which equals padding the string, since
            // each earlier part also ends on such a boundary. "UI" takes 4 + 2 + 2 = 8 bytes, an
            // empty string just its 4-byte length.
            while (out.size() % 4)
                out.push_back(0);
        };
        i32((uint32_t)tags.size());
        for (const std::string& t : tags)
            str(t);
        for (const std::string& l : layers)
            str(l);
        i32((uint32_t)sorting.size());
        for (const Sorting& s : sorting)
        {
            str(s.name);
            i32(s.userID);
            i32(s.uniqueID);
        }
        return out;
    }
};

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTestEnvironment();
        m_Manager = static_cast<TagManager*>(ProduceObject(78, 0, kMemBaseObject, kCreateObjectDefault));
        // The lookup functions take no manager argument, so the one under test is placed in the
        // context for them.
        SetManagerInContext(kTagManager, m_Manager);
        // Removes names registered by an earlier test and leaves the builtin ones.
        ResetTagsAndLayers();
    }
    void TearDown() override { DestroyObject(m_Manager); }
    void Read(const TagData& data) { DeserializeObjectFromBytes(*m_Manager, data.Bytes(), 0); }
    TagManager* m_Manager;
};
}

TEST_F(TagManagerTest, BuiltinTagsAndLayers)
{
    EXPECT_EQ(StringToTag("Untagged"), 0);
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(StringToTag("GameController"), 7);
    EXPECT_EQ(StringToTag("Nope"), -1);
    EXPECT_EQ(TagToString(5), "MainCamera");
    // An ID in a gap between the builtin tags yields an empty string, not an error.
    EXPECT_EQ(TagToString(4), "");
    EXPECT_EQ(LayerToString(2), "Ignore Raycast");
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(StringToLayer("UI"), 5);
    EXPECT_EQ(StringToLayer("Water"), 4);
    EXPECT_EQ(StringToLayer("Nope"), -1);

    LogCapture capture;
    // 32 is the first index past the valid 0 to 31, and -1 wraps to 4294967295. Both log a
    // message, whereas the unnamed layer 3 above is simply empty.
    EXPECT_EQ(LayerToString(32), "");
    EXPECT_EQ(LayerToString((uint32_t)-1), "");
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Entries()[0].message, "Layer index out of bounds");
    EXPECT_EQ(LogModeBits(capture.Entries()[1].mode) & 1, 1);
}

TEST_F(TagManagerTest, UserTagsAndLayersFromTheFileAndTheirWriteBack)
{
    TagData data;
    data.tags = {"Enemy", ""};
    data.layers[3] = "Foo";
    data.layers[8] = "Bar";
    data.sorting = {{"Default", 0, 0}};
    Read(data);
    EXPECT_EQ(StringToTag("Enemy"), 20000);
    EXPECT_EQ(TagToString(20001), "");
    // The first eight layers take their names from the builtin table, so "Foo" is dropped even
    // though layer 3 has no builtin name. Layer 8 is the first one a file can name.
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(StringToLayer("Foo"), -1);
    EXPECT_EQ(StringToLayer("Bar"), 8);

    // The tag list is written back as the same two entries; builtin layers come from the tables.
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*m_Manager, written, 0);
    TagData expected;
    expected.tags = {"Enemy", ""};
    const char* builtins[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (int i = 0; i < 8; i++)
        expected.layers[i] = builtins[i];
    expected.layers[8] = "Bar";
    expected.sorting = {{"Default", 0, 0}};
    EXPECT_EQ(written, expected.Bytes());

    // A manager without user tags still writes one empty entry.
    ResetTagsAndLayers();
    // The vector still holds the previous output, so the comparison below also requires the
    // serializer to replace it, not append.
    SerializeObjectToBytes(*m_Manager, written, 0);
    expected.tags = {""};
    expected.layers[8] = "";
    EXPECT_EQ(written, expected.Bytes());
}

TEST_F(TagManagerTest, AUserLayerNamedLikeABuiltinOneKeepsTheBuiltinLookup)
{
    TagData data;
    data.tags = {""};
    // Clashes with builtin layer 0. The name lookup keeps its first owner, while layer 9 still
    // shows the name when asked by index.
    data.layers[9] = "Default";
    LogCapture capture;
    Read(data);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Default GameObject BitMask: Default already registered");
    EXPECT_EQ(capture.Entries()[0].mode, LogMode::Info);
    EXPECT_EQ(StringToLayer("Default"), 0);
    EXPECT_EQ(LayerToString(9), "Default");

    capture.Clear();
    // The first call reuses a taken name under a new ID, the second a taken ID under a new name,
    // the third a taken layer index. The messages for a taken name and a taken ID differ.
    RegisterDefaultTag(20005, "Player");
    RegisterDefaultTag(6, "Other");
    RegisterDefaultLayer(5, "Another");
    std::vector<std::string> messages;
    for (const CapturedLogEntry& e : capture.Entries())
        messages.push_back(e.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"Default GameObject Tag: Player already registered",
                                                  "Default GameObject Tag for name: Other already registered",
                                                  "Default GameObject BitMask for name: Another already registered"}));
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(TagToString(6), "Player");
}

TEST_F(TagManagerTest, SortingLayersAroundTheDefault)
{
    TagData data;
    // A layer's value is its index minus the default layer's index. With the default at index 1,
    // "Back" is 0 - 1 = -1 and "Front" is 2 - 1 = 1.
    data.sorting = {{"Back", 5, 11}, {"Default", 0, 0}, {"Front", 7, 12}};
    Read(data);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    EXPECT_EQ(GetSortingLayerValueFromName("Back"), -1);
    EXPECT_EQ(GetSortingLayerValueFromName("Front"), 1);
    EXPECT_EQ(GetSortingLayerValueFromName(""), 0);
    // An unknown name gives the same value as the default layer, so the value alone cannot tell
    // the two apart.
    EXPECT_EQ(GetSortingLayerValueFromName("Missing"), 0);
    EXPECT_EQ(GetSortingLayerNameFromValue(-1), "Back");
    // Value 2 would be index 3 of a three-entry list, and -2 below would be index -1; both ends
    // fall back to an empty result.
    EXPECT_EQ(GetSortingLayerNameFromValue(2), "");
    EXPECT_EQ(GetSortingLayerUserIDFromValue(1), 7u);
    EXPECT_EQ(GetSortingLayerUserIDFromValue(-2), 0u);
    EXPECT_EQ(GetSortingLayerUniqueIDFromName("Front"), 12u);
    EXPECT_EQ(GetSortingLayerUniqueIDFromName(""), 0u);
    EXPECT_EQ(GetSortingLayerNameFromUniqueID(11), "Back");
    EXPECT_EQ(GetSortingLayerNameFromUniqueID(99), "<unknown layer>");
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(12), 1);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(99), 0);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(5), 11u);
    EXPECT_TRUE(IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(IsSortingLayerUniqueIDValid(12));
    EXPECT_FALSE(IsSortingLayerUniqueIDValid(13));
}

TEST_F(TagManagerTest, AFileWithoutTheDefaultSortingLayerGainsItAtTheFront)
{
    TagData data;
    data.sorting = {{"Back", 5, 11}, {"Front", 7, 12}};
    Read(data);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 3u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    // The inserted default takes index 0 and moves the others up, so "Front" goes from index 1 to
    // 2 and its value is 2 - 0.
    EXPECT_EQ(GetSortingLayerValueFromName("Front"), 2);
    // Unique ID 0 is the default layer whatever the list holds.
    m_Manager->GetSortingLayers()[0].name = "Renamed";
    EXPECT_EQ(GetSortingLayerNameFromUniqueID(0), "Default");
}

TEST_F(TagManagerTest, ATagCountBeyondTheRemainingBytesAllocatesNothing)
{
    TagData data;
    data.tags = {"One"};
    std::vector<uint8_t> bytes = data.Bytes();
    // The first four bytes are the tag count. Only they change, from 1 to a number far beyond the
    // data that follows.
    bytes[0] = 0xF0;
    bytes[1] = 0xFF;
    bytes[2] = 0xFF;
    bytes[3] = 0x3F; // 0x3FFFFFF0 tags
    LogCapture capture;
    DeserializeObjectFromBytes(*m_Manager, bytes, 0);
    ASSERT_GE(capture.Count(), 1u);
    EXPECT_NE(capture.Entries()[0].message.find("is corrupted!"), std::string::npos);
    // The bytes of "One" are still there, but a rejected count means no tag is read. The builtin
    // tags and a single sorting layer remain.
    EXPECT_EQ(StringToTag("One"), -1);
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager->GetSortingLayers().size(), 1u);
}
