// Asset bundles from memory and from files: the container, the bundle's files in the
// persistent manager, the checks at creation and unloading.
#include <gtest/gtest.h>
#include <cstdlib>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundle.h"
#include "Runtime/Loading/WebStream.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "tests/Runtime/Loading/LoadingTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataWriter/SampleClasses.h"

namespace
{
// A bundle file CAB-hero: the bundle object (ID 1) listing two assets, the assets, and
// a third file that only some bundles pack.
const char kBundleDescription[] = R"(
file CAB-hero
object AssetBundle hero id 1
  m_Container = [{first = hero, second = {preloadIndex = 0, preloadSize = 1, asset = Hero}}, {first = sword, second = {preloadIndex = 1, preloadSize = 0, asset = Sword}}]
  m_PreloadTable = [Shield]
  m_MainAsset = {preloadIndex = 0, preloadSize = 1, asset = Hero}
  m_RuntimeCompatibility = 1
object SampleAsset Hero
  m_Value = 7
  m_Reference = Shield
object SampleAsset Sword
  m_Value = 8
object SampleAsset Shield
  m_Value = 9
file CAB-nobundle
object SampleAsset Lone
file other
object SampleAsset Other
file BuildPlayer-x
object SampleAsset Level
bundle hero.web web CAB-hero
bundle hero.raw raw CAB-hero
bundle nobundle.web web CAB-nobundle
bundle second.raw raw other CAB-hero
bundle second.web web other BuildPlayer-x
)";

// Writes the bundles described above into the test's folder, then loads them by name from disk or
// from memory. All the hero bundles pack the same CAB-hero, so a test must unload one before it
// loads another.
class AssetBundleTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        Write(kBundleDescription);
    }

    // A file that can't be read fails the test but does not stop it; the caller then goes on with
    // whatever was read.
    std::vector<uint8_t> Bytes(const char* name)
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFileToString(text, m_Folder + "/" + name));
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The byte buffer is freed on return, so a bundle used afterwards can't depend on it.
    AssetBundle* FromMemory(const char* name)
    {
        const std::vector<uint8_t> bytes = Bytes(name);
        return CreateAssetBundleFromMemoryImmediate(bytes.data(), bytes.size());
    }

    // The cast is unchecked, so the object must be a SampleAsset. Null gives -1, a value no asset
    // in the description has, so a missing asset shows up as a plain mismatch.
    static int ValueOf(Object* object) { return object != nullptr ? static_cast<SampleAsset*>(object)->m_Value : -1; }

    LogCapture m_Log;
};
}

TEST_F(AssetBundleTest, BundlesFromMemoryAndFilesHoldTheirAssets)
{
    struct Source
    {
        const char* name;
        bool fromFile;
    };
    // The raw container is loaded both ways, the web one from memory only, since loading it from a
    // file is refused (see CreationChecksGiveTheirErrors).
    for (const Source& source : {Source{"hero.raw", true}, Source{"hero.web", false}, Source{"hero.raw", false}})
    {
        SCOPED_TRACE(std::string(source.name) + (source.fromFile ? " file" : " memory"));
        AssetBundle* bundle = source.fromFile ? CreateAssetBundleFromFile(m_Folder + "/" + source.name) : FromMemory(source.name);
        ASSERT_NE(bundle, nullptr) << m_Log.Console();
        // Stored as "hero": Contains ignores case.
        EXPECT_TRUE(bundle->Contains("HERO"));
        EXPECT_TRUE(bundle->Contains("sword"));
        // Shield is packed and preloaded, but the container does not list it, so it can't be asked
        // for by name.
        EXPECT_FALSE(bundle->Contains("shield"));
        EXPECT_EQ(ValueOf(bundle->GetMainAsset()), 7);
        // The container holds a reference to the asset; dereferencing its instance ID yields the
        // object, Sword with value 8.
        EXPECT_EQ(ValueOf(DereferencePPtr(bundle->m_Container.find("sword")->second.asset.GetInstanceID())), 8);
        EXPECT_TRUE(GetPersistentManager().IsFileOpen("CAB-hero"));
        // Unloading has to close CAB-hero, or the next round would be refused as already loaded.
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(GetPersistentManager().IsFileOpen("CAB-hero"));
    }
    // Good bundles load without a single log entry.
    EXPECT_EQ(m_Log.Count(), 0u) << m_Log.Console();
}

TEST_F(AssetBundleTest, TheSameFilesLoadOnceUntilUnloaded)
{
    AssetBundle* first = FromMemory("hero.web");
    ASSERT_NE(first, nullptr);
    // The clash is found by the packed file names, not by the source. Bytes from memory have no
    // path, so the message says '<unknown>'.
    EXPECT_EQ(FromMemory("hero.web"), nullptr);
    EXPECT_TRUE(
        m_Log.Contains("The asset bundle '<unknown>' can't be loaded because another asset bundle with the same files are "
                       "already loaded"));
    // A different container on disk, but it packs CAB-hero as well and is refused for the same
    // reason.
    EXPECT_EQ(CreateAssetBundleFromFile(m_Folder + "/hero.raw"), nullptr);
    EXPECT_TRUE(m_Log.Contains("because another asset bundle with the same files are already loaded."));

    // Without unload-all the loaded asset stays, cut off from its file.
    Object* hero = first->GetMainAsset();
    const InstanceID heroID = hero->GetInstanceID();
    // Closes the file, so the bundle can be loaded again, while the object keeps its ID and its
    // values.
    UnloadAssetBundle(*first, false);
    EXPECT_EQ(FindObjectByInstanceID(heroID), hero);
    EXPECT_EQ(ValueOf(hero), 7);

    AssetBundle* again = FromMemory("hero.web");
    ASSERT_NE(again, nullptr);
    Object* reloaded = again->GetMainAsset();
    // The first hero is still alive but no longer tied to the file, so loading again has to make a
    // second object.
    EXPECT_NE(reloaded, hero);
    EXPECT_EQ(ValueOf(reloaded), 7);
    const InstanceID reloadedID = reloaded->GetInstanceID();
    UnloadAssetBundle(*again, true);
    // With unload-all the asset goes together with its bundle.
    EXPECT_EQ(FindObjectByInstanceID(reloadedID), nullptr);
    // No bundle owns the first hero any more, so the test destroys it.
    DestroyObject(hero);
}

TEST_F(AssetBundleTest, CreationChecksGiveTheirErrors)
{
    struct Case
    {
        const char* name;
        bool fromFile;
        const char* error;
    };
    // In order: a web container opened as a file, a raw bundle whose first file is "other", and a
    // bundle whose file holds no AssetBundle object.
    const Case cases[] = {
        {"hero.web", true,
         "This asset bundle was not created with UncompressedAssetBundle flag, expected id 'NorvaRaw', got "
         "'NorvaWeb'"},
        {"second.raw", true, "The norva3d file is not a valid asset bundle."},
        {"nobundle.web", false, "could not be loaded because it is not compatible with this newer version of the Norva runtime"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Keeps the message of an earlier case from satisfying this one.
        m_Log.Clear();
        AssetBundle* bundle = c.fromFile ? CreateAssetBundleFromFile(m_Folder + "/" + c.name) : FromMemory(c.name);
        EXPECT_EQ(bundle, nullptr);
        EXPECT_TRUE(m_Log.Contains(c.error)) << m_Log.Console();
    }
    // Files registered for a failed bundle are closed again.
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("CAB-nobundle"));

    // The second file's name makes a bundle from memory.
    AssetBundle* second = FromMemory("second.web");
    ASSERT_EQ(second, nullptr);
    EXPECT_TRUE(m_Log.Contains("newer version"));

    // A correct beginning of the signature that stops short: more bytes could still complete it,
    // so it is reported as incomplete. The 'X' below can't begin a signature and is a parse error
    // at once.
    const std::vector<uint8_t> truncated = {'N', 'o', 'r', 'v', 'a'};
    m_Log.Clear();
    EXPECT_EQ(CreateAssetBundleFromMemoryImmediate(truncated.data(), truncated.size()), nullptr);
    EXPECT_TRUE(m_Log.Contains("Asset bundle is incomplete"));
    const std::vector<uint8_t> other = {'X', 0, 0, 0};
    EXPECT_EQ(CreateAssetBundleFromMemoryImmediate(other.data(), other.size()), nullptr);
    EXPECT_TRUE(m_Log.Contains("Error parsing asset bundle"));
    EXPECT_EQ(CreateAssetBundleFromFile(m_Folder + "/missing"), nullptr);
}

TEST_F(AssetBundleTest, ARequestExtractsOnTheMainThread)
{
    const std::vector<uint8_t> bytes = Bytes("nobundle.web");
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes.data(), bytes.size());
    // CAB-nobundle has no AssetBundle object, and the test above shows it refused for that. With
    // the checks off a bundle is made all the same. The call has to come before the steps that do
    // the extraction.
    request->DisableCompatibilityChecks();
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    // The request hands out an instance ID and not a pointer, so the bundle is looked up through
    // the object system.
    AssetBundle* bundle = static_cast<AssetBundle*>(FindObjectByInstanceID(request->GetAssetBundleInstanceID()));
    ASSERT_NE(bundle, nullptr) << m_Log.Console();
    EXPECT_EQ(request->GetProgress(), 1.0f);
    EXPECT_TRUE(GetPersistentManager().IsFileOpen("CAB-nobundle"));
    UnloadAssetBundle(*bundle, true);
    request->Release();

    const uint8_t bad[] = {'Z', 0};
    AssetBundleCreateRequest* failed = AssetBundleCreateRequest::Create(bad, sizeof(bad));
    // Bytes that can't be parsed finish the request inside Create, with no step needed. ID 0 means
    // no bundle, and progress still reads 1 so that a caller waiting on it ends.
    EXPECT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->GetAssetBundleInstanceID(), 0);
    EXPECT_EQ(failed->GetProgress(), 1.0f);
    failed->Release();
}

// The independent packer reads the data writer's bundles, and the engine reads the packer's.
TEST_F(AssetBundleTest, BundlesOfTheIndependentPackerLoadAndTheWritersReadBack)
{
    for (const char* name : {"hero.web", "hero.raw"})
    {
        // The check command gets the bundle and the folder with the data writer's files, and
        // reports its result through the exit code.
        const std::string check =
            std::string("python3 ") + NORVA_BUNDLE_PACKER + " check " + m_Folder + "/" + name + " " + m_Folder;
        EXPECT_EQ(std::system(check.c_str()), 0) << check;
    }
    for (const char* kind : {"web", "raw"})
    {
        SCOPED_TRACE(kind);
        const std::string out = m_Folder + "/packed." + kind;
        // Packs the loose CAB-hero file, so its content is the writer's and only the container
        // around it comes from the packer.
        const std::string pack =
            std::string("python3 ") + NORVA_BUNDLE_PACKER + " pack " + kind + " " + out + " CAB-hero=" + m_Folder + "/CAB-hero";
        // An assertion, because the load below needs the packed file.
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        // Raw goes through the file path and web through memory, the route each kind supports.
        // FromMemory adds the folder itself, hence the bare name.
        AssetBundle* bundle = std::string(kind) == "raw" ? CreateAssetBundleFromFile(out) : FromMemory("packed.web");
        ASSERT_NE(bundle, nullptr) << m_Log.Console();
        EXPECT_EQ(ValueOf(bundle->GetMainAsset()), 7);
        UnloadAssetBundle(*bundle, true);
    }
}
