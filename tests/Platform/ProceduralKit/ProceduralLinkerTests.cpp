// The procedural kit's linker on packages written by an independent Python
// writer: UID renumbering through the callback, shuffled outputs, constant
// inputs, selection, the linked binary read back, and every refusal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

namespace
{
std::string gFolder;

// A file that cannot be opened gives an empty vector, so the problem shows up in the test that
// uses the bytes.
std::vector<uint8_t> ReadPackage(const char* name)
{
    std::ifstream file(gFolder + "/" + name + ".npkg", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One call of the UID callback. The comparison lets a test check a whole list of changes at once,
// order included.
struct UIDChange
{
    unsigned kind, previous, next;
    bool operator==(const UIDChange& o) const { return kind == o.kind && previous == o.previous && next == o.next; }
};
// Global because RecordChange is a plain function that ignores its first argument. SetUp empties
// it for each test.
std::vector<UIDChange> gChanges;
void RecordChange(void*, unsigned kind, unsigned previous, unsigned next) { gChanges.push_back({kind, previous, next}); }

class ProceduralLinkerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps parallel test processes from writing to, or deleting, the same
        // folder.
        gFolder = testing::TempDir() + "/procedural-packages-" + std::to_string(getpid());
        const std::string command = std::string(NORVA_PYTHON " " NORVA_PACKAGE_WRITER " ") + gFolder;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(gFolder); }
    void SetUp() override
    {
        gChanges.clear();
        ASSERT_EQ(substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerTarget), 0u);
        ASSERT_EQ(substanceLinkerContextSetCallback(context, kProceduralLinkerCallbackUIDChanged,
                                                    reinterpret_cast<void*>(&RecordChange)),
                  0u);
        ASSERT_EQ(substanceLinkerHandleInit(&handle, context), 0u);
    }
    void TearDown() override
    {
        // Comes first so that a failure still armed by a test cannot reach the releases or the
        // next test.
        substanceKitInjectFailure(nullptr);
        substanceLinkerHandleRelease(handle);
        substanceLinkerContextRelease(context);
    }
    unsigned Push(const std::vector<uint8_t>& bytes)
    {
        return substanceLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size());
    }
    // Makes an output with its colour from channels 0 to 2 of one node and its alpha from channel
    // 3 of another, with levels off. Giving the same UID twice copies a single node.
    unsigned Shuffle(uint32_t rgb, uint32_t alpha, unsigned format, uint32_t* uid)
    {
        const ProceduralChannelSource sources[4] = {{rgb, 0, 0, 1}, {rgb, 1, 0, 1}, {rgb, 2, 0, 1}, {alpha, 3, 0, 1}};
        return substanceLinkerHandleCreateOutput(handle, sources, 0, format, 1, 2, uid);
    }
    // Links and reads the result back, so the tests examine graphs and not raw bytes. It uses
    // EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    std::vector<ProceduralGraph> Link()
    {
        const void* binary = nullptr;
        size_t size = 0;
        EXPECT_EQ(substanceLinkerHandleLink(handle, &binary, &size), 0u);
        std::vector<ProceduralGraph> graphs;
        EXPECT_EQ(ReadProceduralLinked(binary, size, graphs), 0u);
        return graphs;
    }
    ProceduralLinkerContext* context = nullptr;
    ProceduralLinkerHandle* handle = nullptr;
};
}

TEST_F(ProceduralLinkerTest, SecondPushOfAPackageIsRenumberedThroughTheCallback)
{
    const std::vector<uint8_t> bricks = ReadPackage("bricks");
    ASSERT_EQ(Push(bricks), 0u);
    EXPECT_TRUE(gChanges.empty());
    ASSERT_EQ(Push(bricks), 0u);
    // Inputs 1-4 and outputs 10-13 move past the highest of each kind.
    const std::vector<UIDChange> expected = {{1, 1, 5},   {1, 2, 6},   {1, 3, 7},   {1, 4, 8},
                                             {0, 10, 14}, {0, 11, 15}, {0, 12, 16}, {0, 13, 17}};
    EXPECT_EQ(gChanges, expected);
    // The copy's colour node reads the renumbered tint.
    uint32_t uid = 0;
    // Node 14 is the copy of node 10, so this output is built on the second push.
    ASSERT_EQ(Shuffle(14, 14, kProceduralFormatRaw, &uid), 0u);
    // The copy's outputs end at 17, and a new output takes the next number.
    EXPECT_EQ(uid, 18u);
    // Clearing first makes the call below the entire selection, so the first copy of the package
    // must not appear in the link.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectNone, 0), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectOne, 14), 0u);
    const std::vector<ProceduralGraph> linked = Link();
    ASSERT_EQ(linked.size(), 1u);
    // All four channels come from node 14, so the copy's other nodes are dropped.
    ASSERT_EQ(linked[0].nodes.size(), 1u);
    // The tint was input 3 and became 7. The node's reference has to follow the change, or the
    // copy would read the tint of the first push.
    EXPECT_EQ(linked[0].nodes[0].source, 7u);
    EXPECT_EQ(linked[0].inputs[2].uid, 7u);
}

TEST_F(ProceduralLinkerTest, LinkKeepsTheSelectedShufflesWithTheirNodesAndConstants)
{
    ASSERT_EQ(Push(ReadPackage("both")), 0u);
    // The two graphs in this package share no UID, so nothing has to be renumbered.
    EXPECT_TRUE(gChanges.empty());
    uint32_t colour = 0, noise = 0, moss = 0;
    ASSERT_EQ(Shuffle(10, 11, kProceduralFormatRaw, &colour), 0u); // alpha from the checker
    ASSERT_EQ(Shuffle(12, 12, kProceduralFormatDXT1, &noise), 0u); // not selected
    ASSERT_EQ(Shuffle(40, 41, kProceduralFormatDXT5, &moss), 0u);
    const int32_t size[4] = {6, 6, 0, 0};
    ASSERT_EQ(substanceLinkerHandleConstifyInput(handle, 1, size), 0u);
    // Once an input is constant it can no longer be found by its UID, so a second attempt is
    // refused.
    EXPECT_EQ(substanceLinkerHandleConstifyInput(handle, 1, size), unsigned(kProceduralKitUnknownUID));
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectNone, 0), 0u);
    // Selecting node 10 brings in the output made from it, and node 40 does the same in the other
    // graph. Node 12 is not named, so its output has to be missing from the result.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectOne, 10), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectOne, 40), 0u);
    const std::vector<ProceduralGraph> linked = Link();
    ASSERT_EQ(linked.size(), 2u);
    ASSERT_EQ(linked[0].outputs.size(), 1u);
    EXPECT_EQ(linked[0].outputs[0].uid, colour);
    EXPECT_EQ(linked[0].outputs[0].sources[3].outputUID, 11u);
    EXPECT_NE(linked[0].outputs[0].uid, noise);
    // The checker, node 11, was never selected itself. It stays because the alpha of the selected
    // output reads it.
    ASSERT_EQ(linked[0].nodes.size(), 2u); // colour and checker, not the noise
    // A constant input stays in the linked graph, marked and with its value, and is not removed
    // from the list.
    EXPECT_TRUE(linked[0].inputs[0].constant);
    EXPECT_EQ(linked[0].inputs[0].value[0], 6u);
    ASSERT_EQ(linked[1].outputs.size(), 1u);
    EXPECT_EQ(linked[1].outputs[0].uid, moss);
    EXPECT_EQ(linked[1].outputs[0].format, kProceduralFormatDXT5);
    EXPECT_EQ(linked[1].nodes.size(), 2u);
    // Only input 1 was made constant, so the other graph's first input has to remain adjustable.
    EXPECT_FALSE(linked[1].inputs[0].constant);
}

TEST_F(ProceduralLinkerTest, RefusalsLeaveTheLinkerAsItWas)
{
    ProceduralLinkerContext* other = nullptr;
    EXPECT_EQ(substanceLinkerContextInit(&other, 0x10000, kProceduralLinkerTarget), unsigned(kProceduralKitBadVersion));
    EXPECT_EQ(substanceLinkerContextInit(&other, kProceduralLinkerVersion, 18), unsigned(kProceduralKitBadVersion));
    EXPECT_EQ(substanceLinkerContextSetCallback(context, 3, nullptr), unsigned(kProceduralKitBadArgument));
    ASSERT_EQ(Push(ReadPackage("bricks")), 0u);
    uint32_t uid = 0;
    for (unsigned format : {7u, 11u, 2u})
        EXPECT_EQ(Shuffle(10, 10, format, &uid), unsigned(kProceduralKitUnsupportedFormat)) << format;
    EXPECT_EQ(Shuffle(99, 10, kProceduralFormatRaw, &uid), unsigned(kProceduralKitUnknownUID));
    EXPECT_EQ(Shuffle(10, 99, kProceduralFormatRaw, &uid), unsigned(kProceduralKitUnknownUID));
    // Selecting none goes with UID 0; any other number beside it is refused as a contradiction.
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectNone, 10), unsigned(kProceduralKitBadArgument));
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectOne, 99), unsigned(kProceduralKitUnknownUID));
    EXPECT_EQ(Link().size(), 0u); // nothing made, nothing selected

    // Past the last UID nothing is renumbered or made, and no callback runs.
    const std::vector<uint8_t> last = ReadPackage("last");
    // The first push fits, although one input has to be renumbered. The next push would need
    // output numbers beyond the last one.
    ASSERT_EQ(Push(last), 0u);
    gChanges.clear(); // its input 1 met the bricks' one
    // The whole push is refused before any change is reported, so the caller never hears of a
    // renumbering that did not take place.
    EXPECT_EQ(Push(last), unsigned(kProceduralKitBadData));
    EXPECT_TRUE(gChanges.empty());
    // Node 10 and the format are both valid here; the call fails only because no UID is left for
    // the new output.
    EXPECT_EQ(Shuffle(10, 10, kProceduralFormatRaw, &uid), unsigned(kProceduralKitBadData));
}

TEST_F(ProceduralLinkerTest, DamagedPackagesAreRefusedWhole)
{
    const std::vector<uint8_t> good = ReadPackage("both");
    // Every truncation, and a byte past the end.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(handle, good.data(), length), unsigned(kProceduralKitBadData))
            << length;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(Push(longer), unsigned(kProceduralKitBadData));
    // Each case changes one byte of an intact copy, so the refusal can only come from that field.
    // The last offset adds up the fields before it: 8 + 4 + 8 + 4 + 4 = 28.
    struct Damage
    {
        const char* what;
        size_t offset;
        uint8_t value;
    } damages[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"graph count beyond the bytes", 8, 200},
        {"first input's type", 8 + 4 + 8 + 4 + 4, 6},
    };
    for (const Damage& d : damages)
    {
        std::vector<uint8_t> bad = good;
        bad[d.offset] = d.value;
        EXPECT_EQ(Push(bad), unsigned(kProceduralKitBadData)) << d.what;
    }
    // Nothing of the refused pushes stayed: the good package links alone.
    ASSERT_EQ(Push(good), 0u);
    // Had a refused push left its UIDs behind, the good package would have collided with them and
    // been renumbered through the callback.
    EXPECT_TRUE(gChanges.empty());
    // The same UID twice in one package is damage too.
    std::vector<uint8_t> twice = ReadPackage("bricks");
    // Removes the 12 bytes of header, which are the magic, the version and the graph count, so
    // that only the graph remains.
    twice.erase(twice.begin(), twice.begin() + 12);
    // A new header that announces two graphs, followed by the same graph twice. Separate pushes of
    // one package are renumbered, but a repeated UID inside a single package is refused.
    std::vector<uint8_t> doubled = {'N', 'P', 'K', 'G', 1, 0, 0, 0, 2, 0, 0, 0};
    doubled.insert(doubled.end(), twice.begin(), twice.end());
    doubled.insert(doubled.end(), twice.begin(), twice.end());
    EXPECT_EQ(Push(doubled), unsigned(kProceduralKitBadData));
}

TEST_F(ProceduralLinkerTest, InjectedFailuresFailTheirOperationOnce)
{
    const std::vector<uint8_t> bricks = ReadPackage("bricks");
    // A failure is armed by the operation's name and used up by its next call, so the same push
    // works right after it.
    substanceKitInjectFailure("substanceLinkerHandlePushAssemblyMemory");
    EXPECT_EQ(Push(bricks), unsigned(kProceduralKitInjectedFailure));
    ASSERT_EQ(Push(bricks), 0u);
    uint32_t uid = 0;
    substanceKitInjectFailure("substanceLinkerHandleCreateOutput");
    EXPECT_EQ(Shuffle(10, 10, kProceduralFormatRaw, &uid), unsigned(kProceduralKitInjectedFailure));
    substanceKitInjectFailure("substanceLinkerHandleSelectOutputs");
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(handle, kProceduralSelectNone, 0), unsigned(kProceduralKitInjectedFailure));
    substanceKitInjectFailure("substanceLinkerHandleLink");
    const void* binary = nullptr;
    size_t size = 0;
    // Calls the linker directly because the Link helper expects success.
    EXPECT_EQ(substanceLinkerHandleLink(handle, &binary, &size), unsigned(kProceduralKitInjectedFailure));
    substanceKitInjectFailure("substanceLinkerContextInit");
    ProceduralLinkerContext* other = nullptr;
    EXPECT_EQ(substanceLinkerContextInit(&other, kProceduralLinkerVersion, kProceduralLinkerTarget),
              unsigned(kProceduralKitInjectedFailure));
    // The same call now succeeds, which shows that the failure is spent, and it provides the
    // context for the handle below.
    ASSERT_EQ(substanceLinkerContextInit(&other, kProceduralLinkerVersion, kProceduralLinkerTarget), 0u);
    substanceKitInjectFailure("substanceLinkerHandleInit");
    ProceduralLinkerHandle* second = nullptr;
    EXPECT_EQ(substanceLinkerHandleInit(&second, other), unsigned(kProceduralKitInjectedFailure));
    // Only this context needs releasing, since the second handle was refused.
    substanceLinkerContextRelease(other);
}
