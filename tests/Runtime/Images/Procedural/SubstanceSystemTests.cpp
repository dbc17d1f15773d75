// Procedural materials through the generating system and the real kit: a
// package from the kit's independent writer is linked, computed on the worker
// and uploaded by Update; the texels are compared with the numpy twin.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Images/Procedural/ProceduralCache.h"
#include "Runtime/Images/Procedural/SubstanceArchive.h"
#include "Runtime/Images/Procedural/SubstanceSystem.h"
#include "tests/Runtime/Images/Procedural/ProceduralTestSupport.h"

namespace
{
// Stream buffer iterators take the bytes as they are, without skipping white space. A file that
// can't be opened gives an empty vector, so a caller sees the failure as a wrong size or content.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One folder per test process: tests of this program run side by side.
std::string Folder() { return std::string(NORVA_TEST_OUTPUT) + "/procedural-" + std::to_string(getpid()); }

// The twin's texels of a Moss output for the given "colour". The colour
// output takes its alpha from its own alpha channel; the gradient, a
// grayscale alpha source, from its red channel.
std::vector<uint8_t> Twin(uint32_t uid, const float colour[4])
{
    const std::string path = Folder() + "/twin-" + std::to_string(uid) + ".bin";
    char values[128];
    // Nine significant digits carry a float through text without loss, so the twin computes from
    // exactly the colour the material was given.
    std::snprintf(values, sizeof(values), " %.9g %.9g %.9g %.9g", colour[0], colour[1], colour[2], colour[3]);
    const std::string command =
        std::string(NORVA_NUMPY_PYTHON " " NORVA_MATERIAL_TWIN " ") + path + " " + std::to_string(uid) + values;
    // This can't be an ASSERT, because gtest's fatal assertions return without a value and this
    // function returns the texels.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> texels = ReadFile(path);
    // Output 40 takes its alpha from red, so the twin's texels are changed to match: (10, 20, 30,
    // 255) becomes (10, 20, 30, 10).
    if (uid == 40)
        for (size_t i = 0; i + 3 < texels.size(); i += 4)
            texels[i + 3] = texels[i];
    return texels;
}

// The altered list names the outputs that depend on the input. The value is left as constructed,
// so a caller that needs another one sets it on the returned copy.
SubstanceInput Input(const char* name, uint32_t uid, int internalType, std::vector<uint32_t> altered)
{
    SubstanceInput input;
    input.name = name;
    input.internalIdentifier = uid;
    input.internalType = internalType;
    for (uint32_t id : altered)
        input.alteredTexturesUID.Insert(id);
    return input;
}

class SubstanceSystemTest : public ProceduralTest
{
protected:
    static void SetUpTestSuite()
    {
        // The disk cache lives in the test's own Library folder.
        setenv("NORVA_LIBRARY_PATH", (Folder() + "/library").c_str(), 1);
        // The engine starts after the path is set, so its first look at the variable already finds
        // the test's folder.
        ProceduralTest::SetUpTestSuite();
        // The writer gets the folder as its argument and leaves moss.npkg there, which SetUp loads
        // for each test.
        const std::string command = std::string(NORVA_NUMPY_PYTHON " " NORVA_PACKAGE_WRITER " ") + Folder();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(Folder());
        ProceduralTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        ProceduralTest::SetUp();
        ASSERT_NE(GetSubstanceSystem(), nullptr);
        // The archive is the first object in made, so the backward walk in TearDown destroys it
        // last, after the materials that link from it.
        archive = Make<SubstanceArchive>();
        archive->SetPackageData(ReadFile(Folder() + "/moss.npkg"));
        ASSERT_GT(archive->GetPackageSize(), 0u);
    }

    void TearDown() override
    {
        // Materials first: their destruction waits for the worker.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObject(*it);
        // The base TearDown walks the same list, so without this the objects would be destroyed
        // twice.
        made.clear();
        ProceduralTest::TearDown();
    }

    ProceduralTexture* MakeOutput(uint32_t stableID, const char* name)
    {
        ProceduralTexture* texture = Make<ProceduralTexture>();
        texture->SetName(name);
        // Format 1 on a readable material keeps its pixels on the CPU, which the comparisons with
        // the twin need.
        texture->SetFormat(1);
        // Without a mip chain the kept data is the 8 x 8 top level alone, 256 bytes.
        texture->SetMipmapsWanted(0);
        // The stable ID goes into both halves: 30 gives 0x1E0000001E. The cast comes before the
        // shift because shifting a 32-bit value by 32 is undefined.
        texture->SetSubstanceTextureUID((uint64_t(stableID) << 32) | stableID);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }

    // A readable Moss material with its colour and gradient outputs.
    ProceduralMaterial* MakeMoss(std::vector<ProceduralTexture*>* outputs = nullptr)
    {
        // The material is returned before its AwakeFromLoad, so a test can still change its flags,
        // hash or inputs before linking starts.
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetArchive(archive);
        material->SetPrototypeName("Moss");
        material->SetReadable(true);
        // The two scalars are powers of two: 3 and 3 ask for 2^3 = 8 by 8 texels. Both outputs
        // depend on the size.
        SubstanceInput size = Input("$outputsize", 31, 8, {30, 40});
        size.value.scalar[0] = 3;
        size.value.scalar[1] = 3;
        // Colour alters output 30 and not 40, which the rebuild test relies on. With scalars 1 and
        // 3 set, the starting colour is (0, 1, 0, 1), the green passed to the twin.
        SubstanceInput colour = Input("colour", 39, 3, {30});
        colour.value.scalar[1] = 1;
        colour.value.scalar[3] = 1;
        // The inputs are copied into the list here, so their values must be set before this line.
        // $time names output 41, which this material doesn't have, so neither of its textures
        // depends on time.
        material->GetInputs() = {size, colour, Input("$time", 38, 0, {41})};
        ProceduralTexture* first = MakeOutput(30, "colour");
        // The gradient keeps the grayscale setting it was made with, and Twin mirrors that
        // difference for output 40.
        first->SetAlphaSourceIsGrayscale(false);
        ProceduralTexture* second = MakeOutput(40, "gradient");
        material->GetTextureReferences() = {PPtr<ProceduralTexture>(first), PPtr<ProceduralTexture>(second)};
        if (outputs != nullptr)
            *outputs = {first, second};
        return material;
    }

    // Runs frames until the material's work is done (a few seconds at most).
    void Settle(ProceduralMaterial* material)
    {
        // The sleep gives the worker time between frames, and the 5000-frame limit turns stuck
        // work into a failed check instead of a hang. A material with nothing pending gets no
        // Update at all.
        for (int frame = 0; frame < 5000 && GetSubstanceSystem()->IsProcessing(material); ++frame)
        {
            GetSubstanceSystem()->Update(0);
            SleepSeconds(0.001);
        }
        EXPECT_FALSE(GetSubstanceSystem()->IsProcessing(material));
    }

    SubstanceArchive* archive = nullptr;
};
}

TEST_F(SubstanceSystemTest, ATwoTextureMaterialLinksComputesAndUploadsTheTwinsTexels)
{
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* material = MakeMoss(&outputs);
    // AwakeFromLoad only starts the work; the results are there once Settle has run the frames.
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(material);
    ASSERT_FALSE(material->IsBroken());
    ASSERT_NE(material->GetLinkedData(), nullptr);
    const float green[4] = {0, 1, 0, 1};
    for (ProceduralTexture* texture : outputs)
    {
        EXPECT_TRUE(texture->HasBeenGenerated()) << texture->GetName();
        EXPECT_EQ(texture->GetDataWidth(), 8);
        EXPECT_EQ(texture->GetDataHeight(), 8);
        // The whole buffer is compared byte for byte, so size, channel order and rounding must all
        // agree with the twin.
        EXPECT_EQ(texture->GetBakedData(), Twin(texture->GetStableID(), green)) << texture->GetName();
    }
    EXPECT_EQ(material->GetGeneratedTexture("gradient"), outputs[1]);
}

TEST_F(SubstanceSystemTest, AColourSetAndRebuiltReachesOnlyTheTexturesItAlters)
{
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* material = MakeMoss(&outputs);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(material);
    // The placeholders and the first generation have been recorded by now. Clearing them leaves
    // the uploads of the rebuilds to be counted.
    device->calls.clear();

    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    material->SetProceduralVector("colour", colour);
    material->RebuildTextures();
    Settle(material);
    EXPECT_EQ(outputs[0]->GetBakedData(), Twin(30, colour));
    // A readable material regenerates every output.
    EXPECT_EQ(TakeUploads().size(), 2u);

    // Without readability there are no kept texels to compare for this step, so the recorded
    // uploads tell which texture was computed: one of them, output 30, the only one colour alters.
    material->SetReadable(false);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    material->SetProceduralVector("colour", red);
    material->RebuildTextures();
    Settle(material);
    const auto uploads = TakeUploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The first recorded argument is the texture ID, stored as a double like the other arguments.
    EXPECT_EQ(uploads[0][0], double(outputs[0]->GetTextureID()));
}

TEST_F(SubstanceSystemTest, AnInputSetWithoutARebuildWaitsForTheNextOne)
{
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* material = MakeMoss(&outputs);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(material);

    const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    material->SetProceduralVector("colour", colour);
    // Five frames pass with the new colour set. The green texels checked next show that Update
    // doesn't start the work by itself.
    for (int frame = 0; frame < 5; ++frame)
        GetSubstanceSystem()->Update(0);
    const float green[4] = {0, 1, 0, 1};
    EXPECT_EQ(outputs[0]->GetBakedData(), Twin(30, green));
    // Loading waits for nothing while the change only waits for a rebuild.
    EXPECT_TRUE(GetSubstanceSystem()->IsGenerationComplete());
    material->RebuildTextures();
    Settle(material);
    EXPECT_EQ(outputs[0]->GetBakedData(), Twin(30, colour));
}

TEST_F(SubstanceSystemTest, OnePrototypeTwiceInABatchSharesOneHandle)
{
    ProceduralMaterial* first = MakeMoss();
    ProceduralMaterial* second = MakeMoss();
    // Both materials are awake before the first Update runs, so they are taken in one batch.
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(first);
    Settle(second);
    ASSERT_NE(first->GetLinkedData(), nullptr);
    EXPECT_EQ(first->GetLinkedData(), second->GetLinkedData());
    // The handle counts its users, here one for each material.
    EXPECT_EQ(first->GetLinkedData()->count, 2u);
    for (ProceduralTexture* texture : second->GetTextures())
        EXPECT_TRUE(texture->HasBeenGenerated());
}

TEST_F(SubstanceSystemTest, AKeptLinkReusesTheArchivesBinary)
{
    ProceduralMaterial* material = MakeMoss();
    // The flag is added before AwakeFromLoad because linking follows from that call. The other
    // flags are kept.
    material->SetFlags(material->GetFlags() | kProceduralKeepLinkedData);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(material);
    ASSERT_TRUE(archive->HasLinkedBinary("Moss"));
    // The archive holds the linked binary and owns its memory; the material's linked data just
    // points at it.
    EXPECT_TRUE(material->GetLinkedData()->ownedByArchive);

    // The next link of the prototype takes the stored binary: a failing link step is never reached.
    ProceduralMaterial* again = MakeMoss();
    again->SetFlags(again->GetFlags() | kProceduralKeepLinkedData);
    substanceKitInjectFailure("substanceLinkerHandleLink");
    again->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(again);
    // The injected failure stays on until it is cleared. It is cleared before the checks because a
    // failed ASSERT would leave the test with it still on, and the tests that follow would inherit
    // it.
    substanceKitInjectFailure(nullptr);
    EXPECT_FALSE(again->IsBroken());
    ASSERT_NE(again->GetLinkedData(), nullptr);
    // The pointers are compared, not the bytes: the second material uses the archive's own memory,
    // not an equal copy.
    EXPECT_EQ(again->GetLinkedData()->binary, archive->GetLinkedBinary("Moss", nullptr));
}

TEST_F(SubstanceSystemTest, EachFailedLinkStepBreaksTheMaterial)
{
    // The names are kit calls of the link, from creating the linker context to initialising the
    // handle.
    const char* const steps[] = {"substanceLinkerContextInit",        "substanceLinkerHandlePushAssemblyMemory",
                                 "substanceLinkerHandleCreateOutput", "substanceLinkerHandleSelectOutputs",
                                 "substanceLinkerHandleLink",         "substanceHandleInit"};
    for (const char* step : steps)
    {
        // Each step gets a fresh material, so an earlier failure can't be what marks it broken.
        ProceduralMaterial* material = MakeMoss();
        substanceKitInjectFailure(step);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        Settle(material);
        // Cleared within the loop, so each material meets exactly one failing step.
        substanceKitInjectFailure(nullptr);
        EXPECT_TRUE(material->IsBroken()) << step;
        EXPECT_EQ(material->GetLinkedData(), nullptr) << step;
    }
}

TEST_F(SubstanceSystemTest, AnUnknownInputBreaksOnlyItsMaterial)
{
    ProceduralMaterial* good = MakeMoss();
    ProceduralMaterial* bad = MakeMoss();
    // The extra input is added before AwakeFromLoad, so the bad material goes into the same batch
    // as the good one with an identifier the package doesn't know.
    bad->GetInputs().push_back(Input("missing", 999, 0, {}));
    good->AwakeFromLoad(kDefaultAwakeFromLoad);
    bad->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(good);
    Settle(bad);
    EXPECT_TRUE(bad->IsBroken());
    EXPECT_EQ(bad->GetLinkedData(), nullptr);
    ASSERT_NE(good->GetLinkedData(), nullptr);
    // Two good materials of one prototype would count 2. The 1 shows that the broken one holds no
    // share of the handle.
    EXPECT_EQ(good->GetLinkedData()->count, 1u);
}

TEST_F(SubstanceSystemTest, TimeUpdatesOnlyPastTheRate)
{
    ProceduralMaterial* material = MakeMoss();
    struct Step
    {
        float time;
        bool updates;
    };
    // Rate 42 ms after an update at 0: 0.03 is too early, 0.05 is not; going back always updates.
    const Step steps[] = {{0.0f, false}, {0.03f, false}, {0.05f, true}, {0.01f, true}};
    for (const Step& step : steps)
    {
        // An update is recognised by a change of the stored time. That time carries over from step
        // to step: after the update at 0.05, the step to 0.01 is a step back.
        const float before = material->GetLastAnimationTime();
        UpdateAnimation(*material, step.time);
        EXPECT_EQ(material->GetLastAnimationTime() != before, step.updates) << step.time;
        if (step.updates)
        {
            EXPECT_EQ(material->GetProceduralFloat("$time"), step.time);
        }
    }
}

namespace
{
// The cache file of a stable ID in the folder of a hash, under the test's Library folder.
std::string CacheFile(const std::string& hashFolder, uint32_t stableID)
{
    // The search goes through the whole tree, so the test doesn't depend on how deep the hash
    // folder lies. Only the folder is looked for: the returned path may name a file that doesn't
    // exist, and an empty string means there is no such folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder() + "/library"))
        if (entry.is_directory() && entry.path().filename() == hashFolder)
            return (entry.path() / (std::to_string(stableID) + ".cache")).string();
    return "";
}

class SubstanceCacheTest : public SubstanceSystemTest
{
protected:
    ProceduralMaterial* MakeCachedMoss(std::vector<ProceduralTexture*>* outputs)
    {
        ProceduralMaterial* material = MakeMoss(outputs);
        material->SetLoadingBehavior(4);
        // The hash is fixed, so a second material made here looks in the folder that the first one
        // filled.
        const uint8_t hash[16] = {1, 0, 255, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB};
        material->SetHash(hash);
        return material;
    }
    // The hash as lower-case hex with two digits a byte: 1 gives 01, 0 gives 00, 255 gives ff, 16
    // gives 10 and the last byte gives ab. Zeros must be padded or the name comes out short.
    static constexpr const char* kHashFolder = "0100ff100000000000000000000000ab";
};
}

TEST_F(SubstanceCacheTest, OutputsAreCachedAndARerunTakesThemInsteadOfComputing)
{
    // The tests of a process share the folder and the hash, so files left by an earlier one would
    // be taken as this one's.
    std::filesystem::remove_all(Folder() + "/library");
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* first = MakeCachedMoss(&outputs);
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(first);
    ASSERT_TRUE(outputs[0]->HasBeenGenerated());
    EXPECT_TRUE(IsCachedDataAvailable(*first));
    for (uint32_t id : {30u, 40u})
    {
        const std::string path = CacheFile(kHashFolder, id);
        ASSERT_FALSE(path.empty()) << id;
        // 256 bytes of texels behind a 16-byte header make 272.
        EXPECT_EQ(std::filesystem::file_size(path), 8u * 8u * 4u + 16u) << id;
    }

    // Bytes the kit would never make: a rerun that shows them read the cache.
    const std::string path = CacheFile(kHashFolder, 30);
    std::vector<uint8_t> bytes = ReadFile(path);
    // The header stays as written, so the file still passes as valid. The product wraps at 256:
    // byte 16 becomes 112 and byte 37 becomes 3.
    for (size_t i = 16; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    // The temporary stream closes at the end of this statement, so the new bytes are on disk
    // before the second material looks for them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::vector<ProceduralTexture*> again;
    ProceduralMaterial* second = MakeCachedMoss(&again);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(second);
    ASSERT_TRUE(again[0]->HasBeenGenerated());
    EXPECT_EQ(again[0]->GetBakedData(), std::vector<uint8_t>(bytes.begin() + 16, bytes.end()));
    const float green[4] = {0, 1, 0, 1};
    EXPECT_EQ(again[1]->GetBakedData(), Twin(40, green));
}

TEST_F(SubstanceCacheTest, AFileOneByteShortIsDeletedAndItsTextureComputed)
{
    std::filesystem::remove_all(Folder() + "/library");
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* first = MakeCachedMoss(&outputs);
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(first);
    const std::string path = CacheFile(kHashFolder, 30);
    ASSERT_FALSE(path.empty());
    // The file shrinks from 272 to 271 bytes. One bad file is enough to make the data unavailable
    // for the whole material, though the file of output 40 is still whole.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    EXPECT_FALSE(IsCachedDataAvailable(*first));

    std::vector<ProceduralTexture*> again;
    ProceduralMaterial* second = MakeCachedMoss(&again);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(second);
    const float green[4] = {0, 1, 0, 1};
    EXPECT_EQ(again[0]->GetBakedData(), Twin(30, green));
    // Computed again, the file is whole again.
    EXPECT_EQ(std::filesystem::file_size(path), 8u * 8u * 4u + 16u);
}

TEST_F(SubstanceCacheTest, AHeaderWhoseSizeDisagreesWithItsMipChainIsNotUsed)
{
    std::filesystem::remove_all(Folder() + "/library");
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* first = MakeCachedMoss(&outputs);
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(first);
    // A header claiming a 16 x 8 image over a file as long as its declared size.
    const std::string path = CacheFile(kHashFolder, 30);
    std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 272u);
    // The width in the header goes from 8 to 16. A 16 x 8 image needs 512 bytes while the header
    // still declares 256, and the file length is unchanged, so comparing lengths alone would not
    // notice.
    bytes[4] = 16;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_FALSE(IsCachedDataAvailable(*first));
}

TEST_F(SubstanceCacheTest, AFolderThatCannotBeMadeTurnsCachingOff)
{
    // The Library folder would have to be made inside a plain file.
    const std::string blocker = Folder() + "/blocker";
    std::ofstream(blocker) << "not a folder";
    // The variable changes while the engine is running, so this relies on the path being read
    // again when the cache is used.
    setenv("NORVA_LIBRARY_PATH", (blocker + "/library").c_str(), 1);
    std::vector<ProceduralTexture*> outputs;
    ProceduralMaterial* material = MakeCachedMoss(&outputs);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Settle(material);
    EXPECT_FALSE(IsCachedDataAvailable(*material));
    // Restored after the availability check, which has to see the unusable path, and before the
    // comparisons, so later tests find their own folder again.
    setenv("NORVA_LIBRARY_PATH", (Folder() + "/library").c_str(), 1);
    // Generated all the same, with nothing written or deleted anywhere.
    const float green[4] = {0, 1, 0, 1};
    EXPECT_TRUE(outputs[0]->HasBeenGenerated());
    EXPECT_EQ(outputs[0]->GetBakedData(), Twin(30, green));
    // The flag that records a written cache must stay off, since there was nowhere to write.
    EXPECT_EQ(material->GetFlags() & kProceduralCacheWritten, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}
