// The resource manager read from a data folder: path lookups, folder selection,
// dependency walks with cycles, and the background resource load.
#include <set>
#include <string>
#include <gtest/gtest.h>
#include "Runtime/Loading/PreloadLevelOperation.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "tests/Runtime/Loading/LoadingTestSupport.h"

namespace
{
class ResourceManagerTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        std::string resources = "file resources.assets\n";
        for (int i = 1; i <= 7; ++i)
            resources += SampleAssetLines(i, std::string(1, 'r').append(std::to_string(i)), i);
        // Keys out of order and one key twice: equal keys keep the file's order.
        Write(
            "file mainData\nobject 1 ResourceManager\ncount 6\n"
            "string ui/icon\npptr resources.assets 5\n"
            "string ab\npptr resources.assets 1\n"
            "string UI/Icon\npptr resources.assets 4\n"
            "string abc/x\npptr resources.assets 3\n"
            "string ab/x\npptr resources.assets 2\n"
            "string ui/icon\npptr resources.assets 6\n"
            "count 2\n"
            "pptr resources.assets 7\ncount 1\npptr resources.assets 5\n"
            "pptr resources.assets 5\ncount 2\npptr resources.assets 7\npptr resources.assets 5\n" +
            resources);
        m_Manager = dynamic_cast<ResourceManager*>(DereferencePPtr(ID("mainData", 1)));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerInContext(kResourceManager, m_Manager);
    }

    InstanceID ID(const std::string& path, int32_t pathID)
    {
        return GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, pathID);
    }
    std::vector<InstanceID> Range(const std::string& path)
    {
        std::vector<InstanceID> ids;
        ResourceManager::range found = m_Manager->GetPathRange(path);
        for (ResourceManager::iterator it = found.first; it != found.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }

    ResourceManager* m_Manager = nullptr;
};
}

TEST_F(ResourceManagerTest, PathLookupLowersCapitalsAndKeepsFileOrder)
{
    const std::vector<InstanceID> icons = {ID("resources.assets", 5), ID("resources.assets", 6)};
    EXPECT_EQ(Range("UI/Icon"), icons);
    EXPECT_EQ(Range("ui/icon"), icons);
    EXPECT_TRUE(Range("ui/icon/").empty());
    EXPECT_TRUE(Range("ui").empty());
    // A key stored with capitals is never found by a single-path lookup.
    for (const auto& entry : m_Manager->GetContainer())
    {
        if (entry.first == "UI/Icon")
        {
            EXPECT_EQ(entry.second.GetInstanceID(), ID("resources.assets", 4));
        }
    }
    // The whole container in byte order of its keys.
    std::vector<std::string> keys;
    ResourceManager::range all = m_Manager->GetAll();
    for (ResourceManager::iterator it = all.first; it != all.second; ++it)
        keys.push_back(it->first);
    EXPECT_EQ(keys, (std::vector<std::string>{"UI/Icon", "ab", "ab/x", "abc/x", "ui/icon", "ui/icon"}));
}

TEST(ResourceFolderTest, FolderSelection)
{
    struct Case
    {
        const char* key;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"ab", "ab", true},       {"ab/x", "ab", true},        {"abc/x", "ab", false},  {"ab/x", "ab/", true},
        {"ab", "ab/", false},     {"anything", "", true},      {"UI/Icon", "ui", true}, {"ui/icon", "UI", true},
        {"items", "items", true}, {"itemset", "items", false}, {"a", "ab", false},      {"items/a/b", "items/a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsResourceInFolder(c.key, c.folder), c.inside) << c.key << " in " << c.folder;
}

TEST_F(ResourceManagerTest, DependencyWalksVisitEachAssetOnceThroughCycles)
{
    const InstanceID five = ID("resources.assets", 5);
    const InstanceID seven = ID("resources.assets", 7);
    std::set<InstanceID> collected;
    m_Manager->CollectDependencies(five, collected);
    EXPECT_EQ(collected, (std::set<InstanceID>{five, seven}));
    EXPECT_EQ(FindObjectByInstanceID(seven), nullptr);

    m_Manager->PreloadDependencies(five);
    EXPECT_NE(FindObjectByInstanceID(seven), nullptr);
    EXPECT_NE(FindObjectByInstanceID(five), nullptr);
    // An asset without a record has no dependencies.
    std::set<InstanceID> single;
    m_Manager->CollectDependencies(ID("resources.assets", 1), single);
    EXPECT_EQ(single.size(), 1u);
}

TEST_F(ResourceManagerTest, BackgroundLoadOfUnknownPathIsDoneAtOnce)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadResourcesAsync("nothing/here");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    operation->Release();
}

TEST_F(ResourceManagerTest, BackgroundLoadReadsResourcesAndDependenciesInIDOrder)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadResourcesAsync("UI/Icon");
    const std::set<InstanceID> expected = {ID("resources.assets", 5), ID("resources.assets", 6), ID("resources.assets", 7)};
    EXPECT_EQ(operation->GetPreloadList(), std::vector<InstanceID>(expected.begin(), expected.end()));
    EXPECT_EQ(operation->GetMode(), kLoadResources);
    ASSERT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    for (InstanceID id : expected)
        EXPECT_NE(FindObjectByInstanceID(id), nullptr) << id;
    EXPECT_EQ(FindObjectByInstanceID(ID("resources.assets", 4)), nullptr);
    operation->Release();
}
