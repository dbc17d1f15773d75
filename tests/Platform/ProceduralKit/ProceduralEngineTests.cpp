// The procedural kit's engine on a package linked by its linker: every
// computed byte against an independent numpy twin of the nodes, channel
// shuffles, levels, mip chains and DXT blocks; callbacks, ownership of the
// pixels, budgets and refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"

namespace
{
// One output to be made by the linker. LinkBoth fills in the UID, which PushAll later uses to
// request the output and the twin test uses to find the recipe behind a texture.
struct Shuffle
{
    const char* graph;
    ProceduralChannelSource sources[4];
    unsigned format, mipmaps, useLevels;
    uint32_t uid = 0;
};

// A texture taken from the engine in OnReady. Its pixels then belong to the test, and TearDown
// frees them.
struct Taken
{
    unsigned index;
    ProceduralKitTexture texture;
};

// The callbacks are plain functions with no pointer to the fixture, so they share their state
// through these globals. SetUp resets them, or counts and textures would carry over from one test
// to the next.
std::vector<Taken> gTaken;
bool gTake = true;
int gAllocations = 0, gFrees = 0, gRaised = 0, gImageCalls = 0;
std::vector<uint8_t> gImage;

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 100
// bytes at alignment 16 become 112.
void* OnMalloc(size_t size, size_t alignment)
{
    ++gAllocations;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void OnFree(void* pointer)
{
    ++gFrees;
    std::free(pointer);
}
// Runs for a finished output while the engine is computing. Taking the texture moves its pixels to
// gTaken; with gTake off the output stays with the engine, which then has to free it through
// OnFree.
void OnReady(ProceduralHandle* handle, unsigned index)
{
    if (!gTake)
        return;
    ProceduralKitTexture texture;
    ASSERT_EQ(substanceHandleGetOutputs(handle, 2, index, 1, &texture), 0u);
    gTaken.push_back({index, texture});
}
void OnRaise() { ++gRaised; }
// Supplies the pixels of the image input when the engine asks for them. The description points
// straight into gImage, so that vector must not be resized while a computation runs.
void OnImage(ProceduralHandle*, unsigned, unsigned, unsigned, ProceduralKitTextureInput* description)
{
    ++gImageCalls;
    description->texture.pixels = gImage.data();
    description->texture.width = 3;
    description->texture.height = 2;
    description->texture.pixelFormat = kProceduralFormatRaw;
}

// Adds up the bytes of the whole mip chain. Raw takes 4 bytes a pixel, so 32 by 16 with 6 levels
// is 2048 + 512 + 128 + 32 + 8 + 4 = 2732. The DXT formats count blocks of 4 by 4 pixels, rounded
// up, so a 2 by 1 level still takes one whole block.
size_t TextureBytes(const ProceduralKitTexture& t)
{
    size_t bytes = 0;
    int w = t.width, h = t.height;
    // Each side halves on its own and stops at 1, so 2 by 1 is followed by 1 by 1 and not by a
    // level of height zero.
    for (int level = 0; level < t.mipCount; ++level, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        bytes += t.pixelFormat == kProceduralFormatRaw ? size_t(w) * h * 4
                                                       : size_t((w + 3) / 4) * ((h + 3) / 4) * (t.pixelFormat == 1 ? 8 : 16);
    return bytes;
}

class ProceduralEngineTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which the suite deletes at its end.
        folder = testing::TempDir() + "/procedural-engine-" + std::to_string(getpid());
        const std::string command = std::string(NORVA_PYTHON " " NORVA_PACKAGE_WRITER " ") + folder;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
    void SetUp() override
    {
        gTaken.clear();
        gTake = true;
        gAllocations = gFrees = gRaised = gImageCalls = 0;
        // A fixed seed gives the same image on every run, so a mismatch can be reproduced.
        std::mt19937 random(3);
        gImage.resize(3 * 2 * 4);
        for (uint8_t& b : gImage)
            b = uint8_t(random());
        ASSERT_EQ(substanceContextInit(&context, this, kProceduralEngineVersion, 0), 0u);
        const std::pair<unsigned, void*> callbacks[] = {{kProceduralCallbackMalloc, reinterpret_cast<void*>(&OnMalloc)},
                                                        {kProceduralCallbackFree, reinterpret_cast<void*>(&OnFree)},
                                                        {kProceduralCallbackInputImage, reinterpret_cast<void*>(&OnImage)},
                                                        {kProceduralCallbackRaiseBudget, reinterpret_cast<void*>(&OnRaise)},
                                                        {kProceduralCallbackOutputReady, reinterpret_cast<void*>(&OnReady)}};
        for (const auto& c : callbacks)
            ASSERT_EQ(substanceContextSetCallback(context, c.first, c.second), 0u);
        LinkBoth();
        ASSERT_EQ(substanceHandleInit(&handle, context, binary.data(), binary.size(), 0), 0u);
    }
    void TearDown() override
    {
        // Disarms a failure that a test may have left behind, before the releases below and before
        // the next test.
        substanceKitInjectFailure(nullptr);
        // Taken pixels came from OnMalloc, so they go back through its counterpart. The engine no
        // longer frees them.
        for (const Taken& t : gTaken)
            OnFree(t.texture.pixels);
        // The handle was made from the context, so it goes first.
        substanceHandleRelease(handle);
        substanceContextRelease(context);
    }

    // Six outputs of the two graphs, "$randomseed" folded to 11.
    void LinkBoth()
    {
        std::ifstream file(folder + "/both.npkg", std::ios::binary);
        const std::vector<uint8_t> package((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ProceduralLinkerContext* linkerContext = nullptr;
        ProceduralLinkerHandle* linker = nullptr;
        ASSERT_EQ(substanceLinkerContextInit(&linkerContext, kProceduralLinkerVersion, kProceduralLinkerTarget), 0u);
        ASSERT_EQ(substanceLinkerHandleInit(&linker, linkerContext), 0u);
        ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
        // Each source names a node, one of its channels and two level values. The first output
        // takes its alpha from another node than its colour, and the fifth takes one channel from
        // node 30. The fourth is the only one with levels switched on, and its colour channels
        // have the two values the other way round, 1 and 0.
        shuffles = {
            {"Bricks", {{10, 0, 0, 1}, {10, 1, 0, 1}, {10, 2, 0, 1}, {11, 0, 0, 1}}, kProceduralFormatRaw, 1, 0},
            {"Bricks", {{12, 0, 0, 1}, {12, 1, 0, 1}, {12, 2, 0, 1}, {12, 3, 0, 1}}, kProceduralFormatRaw, 0, 0},
            {"Bricks", {{11, 0, 0, 1}, {11, 1, 0, 1}, {11, 2, 0, 1}, {11, 3, 0, 1}}, kProceduralFormatDXT1, 1, 0},
            {"Moss", {{40, 1, 1, 0}, {40, 1, 1, 0}, {40, 1, 1, 0}, {40, 0, 0, 1}}, kProceduralFormatDXT5, 0, 1},
            {"Moss", {{41, 0, 0, 1}, {41, 1, 0, 1}, {30, 2, 0, 1}, {41, 3, 0, 1}}, kProceduralFormatRaw, 0, 0},
            {"Bricks", {{13, 0, 0, 1}, {13, 1, 0, 1}, {13, 2, 0, 1}, {13, 3, 0, 1}}, kProceduralFormatRaw, 0, 0},
        };
        for (Shuffle& s : shuffles)
        {
            ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, s.sources, s.useLevels, s.format, s.mipmaps, 2, &s.uid), 0u);
            // Selection goes by the UID of a source node, not by the UID the new output has just
            // received.
            ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, kProceduralSelectOne, s.sources[0].outputUID), 0u);
        }
        // Input 2 becomes a constant, so the handle no longer offers it. The twin still needs the
        // 11 and is told it separately.
        const int32_t seed[4] = {11, 0, 0, 0};
        ASSERT_EQ(substanceLinkerHandleConstifyInput(linker, 2, seed), 0u);
        const void* linked = nullptr;
        size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(linker, &linked, &size), 0u);
        // The bytes are copied before the linker is released, so the engine's handle does not
        // depend on the linker's memory.
        binary.assign(static_cast<const uint8_t*>(linked), static_cast<const uint8_t*>(linked) + size);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
    }
    // Turns a UID into the index that the push calls want, by walking the descriptors until one is
    // refused. An unknown UID gives the highest unsigned value, which is no valid index.
    unsigned InputIndex(uint32_t uid)
    {
        ProceduralInputDesc desc;
        for (unsigned i = 0; substanceHandleGetInputDesc(handle, i, &desc) == 0; ++i)
            if (desc.uid == uid)
                return i;
        return ~0u;
    }
    // Queues every output of the shuffles in their order. Nothing is computed until the handle is
    // started.
    unsigned PushAll()
    {
        std::vector<uint32_t> uids;
        for (const Shuffle& s : shuffles)
            uids.push_back(s.uid);
        return substanceHandlePushOutputs(handle, kProceduralPushOutputs, uids.data(), unsigned(uids.size()), 0);
    }

    static std::string folder;
    std::vector<Shuffle> shuffles;
    std::vector<uint8_t> binary;
    ProceduralContext* context = nullptr;
    ProceduralHandle* handle = nullptr;
};
std::string ProceduralEngineTest::folder;

void Put(FILE* file, const void* data, size_t bytes) { std::fwrite(data, 1, bytes, file); }
}

TEST_F(ProceduralEngineTest, EveryComputedByteMatchesTheNumpyTwin)
{
    // The folded seed is no input of the handle; the others are, in order.
    std::vector<uint32_t> uids;
    ProceduralInputDesc desc;
    for (unsigned i = 0; substanceHandleGetInputDesc(handle, i, &desc) == 0; ++i)
        uids.push_back(desc.uid);
    // The order is not numeric: 39 comes before 38. This is why inputs are looked up with
    // InputIndex and not by a fixed position.
    EXPECT_EQ(uids, std::vector<uint32_t>({1, 3, 4, 31, 39, 38}));

    // The time input takes a single float, so only 0.7 counts. The zeros fill the four words that
    // each value has in the file for the twin.
    const float tint[4] = {0.2f, 0.4f, 0.6f, 0.8f}, time[4] = {0.7f, 0, 0, 0};
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, InputIndex(3), kProceduralInputFloat4, tint), 0u);
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, InputIndex(38), kProceduralInputFloat1, time), 0u);
    // Only the size is given here; the pixels follow through OnImage during the computation, so 3
    // by 2 has to agree with what that callback reports.
    ProceduralKitTextureInput photo = {};
    photo.level0Width = 3;
    photo.level0Height = 2;
    ASSERT_EQ(substanceHandlePushSetInput(handle, 0, InputIndex(4), kProceduralInputImage, &photo), 0u);
    ASSERT_EQ(PushAll(), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    ASSERT_EQ(substanceHandleFlush(handle), 0u);
    ASSERT_EQ(gTaken.size(), shuffles.size());
    // One allocation for each output and no free yet, because OnReady took every texture.
    EXPECT_EQ(gAllocations, int(shuffles.size()));
    EXPECT_EQ(gFrees, 0);
    EXPECT_EQ(gImageCalls, 1);
    EXPECT_EQ(gTaken[0].texture.width, 32);
    EXPECT_EQ(gTaken[0].texture.height, 16);
    // Six levels lead from 32 by 16 down to 1 by 1: the widths are 32, 16, 8, 4, 2 and 1.
    EXPECT_EQ(gTaken[0].texture.mipCount, 6);
    EXPECT_EQ(gTaken[3].texture.width, 8);

    // The twin reads this file in sequence: image size and pixels, the count and values of the
    // inputs, then one record for each texture. A change to the order or to a field's size here
    // has to be made in the twin as well.
    const std::string path = testing::TempDir() + "/procedural_outputs-" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const uint32_t imageSize[2] = {3, 2};
    Put(file, imageSize, sizeof(imageSize));
    Put(file, gImage.data(), gImage.size());
    // Each row is a UID and four 32-bit words. The floats are copied in as their bit patterns,
    // since an assignment would convert 0.2 to the integer 0. The image input has no row, because
    // its pixels come first in the file.
    uint32_t values[][5] = {{3, 0, 0, 0, 0}, {38, 0, 0, 0, 0}, {2, 11, 0, 0, 0}};
    std::memcpy(&values[0][1], tint, 16);
    std::memcpy(&values[1][1], time, 16);
    const uint32_t count = 3;
    Put(file, &count, 4);
    Put(file, values, sizeof(values));
    for (const Taken& t : gTaken)
    {
        ProceduralOutputDesc output;
        ASSERT_EQ(substanceHandleGetOutputDesc(handle, t.index, &output), 0u);
        // The recipe is found through the UID in the output's descriptor, so the match does not
        // depend on the order in which the textures arrived.
        const Shuffle* s = nullptr;
        for (const Shuffle& candidate : shuffles)
            if (candidate.uid == output.uid)
                s = &candidate;
        ASSERT_NE(s, nullptr);
        // The name field always has 16 bytes. It is zeroed first so that the bytes after a short
        // name are the same on every run.
        char name[16] = {};
        std::snprintf(name, sizeof(name), "%s", s->graph);
        const uint32_t header[3] = {s->format, s->mipmaps, s->useLevels};
        const uint32_t size = uint32_t(TextureBytes(t.texture));
        Put(file, name, sizeof(name));
        Put(file, header, sizeof(header));
        Put(file, s->sources, sizeof(s->sources));
        // The byte count goes before the pixels, so a reader can tell where the next record
        // starts.
        Put(file, &size, 4);
        Put(file, t.texture.pixels, size);
    }
    // Closing writes out what is still buffered; the twin opens the file from another process.
    std::fclose(file);
    const std::string command = std::string(NORVA_NUMPY_PYTHON " " NORVA_ENGINE_TWIN " ") + path;
    // The comparison happens in the twin, and its exit status is the verdict: anything but 0 fails
    // the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(ProceduralEngineTest, UntakenOutputsAreFreedAndTheBudgetRaised)
{
    gTake = false;
    ProceduralResources resources = {};
    // A budget this small cannot hold the work. The engine is expected to ask for more once during
    // the start and then to compute every output all the same.
    resources.memoryBudget = 1;
    ASSERT_EQ(substanceHandleSwitchResources(handle, 0, &resources, 0, 0), 0u);
    ASSERT_EQ(PushAll(), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    EXPECT_EQ(gAllocations, int(shuffles.size()));
    // Nobody took the textures, so each allocation has to be matched by a free before the start
    // returns.
    EXPECT_EQ(gFrees, gAllocations);
    EXPECT_EQ(gRaised, 1);
    // Nothing pending: a second start computes nothing; hints are not computed.
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    const uint32_t uid = shuffles[0].uid;
    ASSERT_EQ(substanceHandlePushOutputs(handle, kProceduralPushHint | kProceduralPushOutputs, &uid, 1, 0), 0u);
    ASSERT_EQ(substanceHandleStart(handle, 0), 0u);
    // The count is still that of the first start, so neither of the two later starts allocated an
    // output.
    EXPECT_EQ(gAllocations, int(shuffles.size()));
}

TEST_F(ProceduralEngineTest, Refusals)
{
    ProceduralContext* other = nullptr;
    EXPECT_EQ(substanceContextInit(&other, nullptr, 0x10002, 0), unsigned(kProceduralKitBadVersion));
    EXPECT_EQ(substanceContextSetCallback(context, 4, nullptr), unsigned(kProceduralKitBadArgument));
    ProceduralHandle* bad = nullptr;
    // Every shorter length is tried, from zero to one byte less than the whole, so a cut inside
    // any field has to be noticed.
    for (size_t length = 0; length < binary.size(); ++length)
        EXPECT_EQ(substanceHandleInit(&bad, context, binary.data(), length, 0), unsigned(kProceduralKitBadData)) << length;
    const uint32_t unknown = 999;
    EXPECT_EQ(substanceHandlePushOutputs(handle, kProceduralPushOutputs, &unknown, 1, 0), unsigned(kProceduralKitUnknownUID));
    const float value[4] = {};
    // Input 3 holds four floats, so a push that announces a single one is refused for its type,
    // although the index is right.
    EXPECT_EQ(substanceHandlePushSetInput(handle, 0, InputIndex(3), kProceduralInputFloat1, value),
              unsigned(kProceduralKitBadArgument));
    // The handle has six inputs, with indices 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(substanceHandlePushSetInput(handle, 0, 6, kProceduralInputFloat1, value), unsigned(kProceduralKitBadArgument));
    ProceduralKitTexture texture;
    // Nothing has been started yet, so there is no computed texture to hand over.
    EXPECT_EQ(substanceHandleGetOutputs(handle, 2, 0, 1, &texture), unsigned(kProceduralKitUnknownUID));
    ProceduralOutputDesc desc;
    EXPECT_EQ(substanceHandleGetOutputDesc(handle, unsigned(shuffles.size()), &desc), unsigned(kProceduralKitBadArgument));
    // Each operation once with its failure injected; the others succeed.
    const unsigned tintIndex = InputIndex(3);
    // If OnReady took textures here, its own call to substanceHandleGetOutputs would use up the
    // failure meant for that operation, and the list below would not show it.
    gTake = false; // the ready callback calls no operation here
    for (const char* operation :
         {"substanceContextInit", "substanceContextSetCallback", "substanceHandleInit", "substanceHandleSwitchResources",
          "substanceHandlePushSetInput", "substanceHandlePushOutputs", "substanceHandleStart", "substanceHandleGetOutputDesc",
          "substanceHandleGetInputDesc", "substanceHandleGetOutputs"})
    {
        substanceKitInjectFailure(operation);
        ProceduralContext* c = nullptr;
        ProceduralHandle* h = nullptr;
        ProceduralResources resources = {};
        ProceduralInputDesc input;
        // A braced list is evaluated from left to right, so the calls run in the order written:
        // the outputs are pushed before the start, and the start comes before the request for a
        // texture.
        const unsigned results[] = {
            substanceContextInit(&c, nullptr, kProceduralEngineVersion, 0),
            substanceContextSetCallback(context, kProceduralCallbackFree, reinterpret_cast<void*>(&OnFree)),
            substanceHandleInit(&h, context, binary.data(), binary.size(), 0),
            substanceHandleSwitchResources(handle, 0, &resources, 0, 0),
            substanceHandlePushSetInput(handle, 0, tintIndex, kProceduralInputFloat4, value),
            PushAll(),
            substanceHandleStart(handle, 0),
            substanceHandleGetOutputDesc(handle, 0, &desc),
            substanceHandleGetInputDesc(handle, 0, &input),
            substanceHandleGetOutputs(handle, 2, 0, 1, &texture)};
        // Only the injected code is counted. A call that is refused for an ordinary reason does
        // not disturb the test, while a failure that hit two operations or none would.
        int injected = 0;
        for (unsigned r : results)
            injected += r == kProceduralKitInjectedFailure;
        EXPECT_EQ(injected, 1) << operation;
        // What this round created is released before the next failure is armed.
        substanceContextRelease(c);
        substanceHandleRelease(h);
    }
}
