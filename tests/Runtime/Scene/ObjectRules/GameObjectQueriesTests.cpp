// Scene-wide queries: the broadcast of engine messages, tags and the main
// camera, object descriptions and the component searches.
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/GameObjectQueries.h"
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

using ::testing::ElementsAre;

namespace
{
// Checks the scene-wide message broadcast, the tag and camera lookups, the object descriptions and
// the component searches on small hierarchies built with the fixture's Make. The broadcast is
// watched through PauseMessageHook, while the other tests compare returned pointers or strings.
// Names turns a search result into "object:class" strings, so one comparison covers owner, class
// and order. The base fixture destroys the objects and empties the hooks after each test, but the
// script services are global and are put back by the test that changes them.
class GameObjectQueriesTest : public ObjectRulesTest
{
protected:
    std::vector<std::string> Names(const std::vector<Component*>& components)
    {
        std::vector<std::string> names;
        for (Component* component : components)
            names.push_back(std::string(component->GetGameObject().GetName()) + ":" + component->GetClassName());
        return names;
    }
};

TEST_F(GameObjectQueriesTest, BroadcastGoesToActiveObjectsInIDOrderSkippingWhatAnEarlierDeliveryChanged)
{
    // Run-time IDs go down: the newest game object is delivered to first.
    Make("First", {kClassMeshFilter});
    GameObject& doomed = Make("Doomed", {kClassMeshFilter});
    GameObject& sleeper = Make("Sleeper", {kClassMeshFilter});
    Make("Off", {kClassMeshFilter}, nullptr, false);
    Make("Last", {kClassMeshFilter});
    static GameObject* s_Doomed;
    static GameObject* s_Sleeper;
    // Assigned on every run instead of at the declaration, because a static initializer runs once
    // and a repeated test would keep pointers to the first run's objects.
    s_Doomed = &doomed;
    s_Sleeper = &sleeper;
    std::vector<std::string> received;
    // The hook refers to the local vector, so no pause message may be sent between the end of the
    // test body and the point in TearDown where the hook is emptied.
    PauseMessageHook() = [&received](Component& component, MessageArgs& args) {
        const std::string name = component.GetGameObject().GetName();
        received.push_back(name + ":" + std::to_string((int)args.data));
        // Last is the newest object and receives first, so both changes happen before Sleeper and
        // Doomed have had their turn.
        if (name == "Last")
        {
            s_Sleeper->Deactivate(0);
            DestroyObjectHighLevel(s_Doomed, false);
        }
    };
    MessageArgs args = MessageArgs::Bool(true);
    SendMessageToAllGameObjects(kOnApplicationPause, args);
    // Off was never active, Sleeper has gone inactive and Doomed is destroyed, which leaves two of
    // the five. The 1 is the bool argument read back through args.data.
    EXPECT_THAT(received, ElementsAre("Last:1", "First:1"));
}

TEST_F(GameObjectQueriesTest, TagsAndTheMainCamera)
{
    GameObject& disabled = Make("Disabled", {kClassCamera});
    GameObject& enabled = Make("Enabled", {kClassCamera});
    GameObject& inactive = Make("Inactive", {kClassCamera}, nullptr, false);
    GameObject& untagged = Make("Untagged", {kClassCamera});
    for (GameObject* go : {&disabled, &enabled, &inactive})
        go->SetTag(5);
    // Only the component is disabled. The game object stays active, so the tag search still finds
    // it while the camera search passes over it.
    Get<TestCamera>(disabled).SetEnabled(false);

    EXPECT_EQ(FindMainCamera(), &Get<TestCamera>(enabled));
    EXPECT_EQ(FindGameObjectWithTag(5), &disabled);
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    EXPECT_THAT(tagged, ElementsAre(&disabled, &enabled));
    // Untagged had no SetTag call, yet a search for 0 gives null instead of that object.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    (void)untagged;

    // Untagged still has an enabled camera on an active object, so null here shows that there is
    // no fallback to a camera without the tag.
    Get<TestCamera>(enabled).SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
}

TEST_F(GameObjectQueriesTest, Descriptions)
{
    TestTexture& texture = MakeAsset<TestTexture>("Grass");
    EXPECT_EQ(GetObjectDescription(&texture), "Grass (NorvaEngine.Texture2D)");
    EXPECT_EQ(GetObjectDescription(nullptr), "null");

    GameObject& hero = Make("Hero", {kClassMonoBehaviour});
    // The services are shared by the whole process, so the copy is restored at the end to keep the
    // replaced name lookup out of later tests.
    const ScriptComponentServices saved = GetScriptComponentServices();
    GetScriptComponentServices().getScriptFullClassName = [](Component*) { return std::string("Game.Player"); };
    EXPECT_EQ(GetObjectDescription(hero.QueryComponentExactType(kClassMonoBehaviour)), "Hero (Game.Player)");
    EXPECT_EQ(GetObjectDescription(&hero), "Hero (NorvaEngine.GameObject)");
    GetScriptComponentServices() = saved;
}

TEST_F(GameObjectQueriesTest, ComponentSearches)
{
    GameObject& root = Make("Root", {kClassMeshRenderer});
    // Deep is activated by Make but lies below the inactive Off, so it counts as inactive in the
    // search that leaves inactive objects out.
    GameObject& off = Make("Off", {kClassMeshRenderer, kClassCamera}, &root, false);
    GameObject& deep = Make("Deep", {kClassMeshRenderer}, &off);
    GameObject& on = Make("On", {kClassMeshFilter}, &root);

    std::vector<Component*> found;
    GetComponentsInChildren(root, false, kClassRenderer, found);
    EXPECT_THAT(Names(found), ElementsAre("Root:MeshRenderer"));
    found.clear();
    GetComponentsInChildren(root, true, kClassRenderer, found);
    EXPECT_THAT(Names(found), ElementsAre("Root:MeshRenderer", "Off:MeshRenderer", "Deep:MeshRenderer"));
    found.clear();
    GetExactComponentsInChildren(root, kClassMeshRenderer, found);
    EXPECT_THAT(Names(found), ElementsAre("Root:MeshRenderer", "Off:MeshRenderer", "Deep:MeshRenderer"));
    found.clear();
    // The exact search compares the class itself, so the base class Renderer matches none of the
    // three MeshRenderers that the search by kClassRenderer above returned.
    GetExactComponentsInChildren(root, kClassRenderer, found);
    EXPECT_TRUE(found.empty());

    EXPECT_EQ(FindExactComponentInParents(deep, kClassCamera), off.QueryComponentExactType(kClassCamera));
    // The search starts at the object itself: Off and Root have a MeshRenderer too, but Deep's own
    // is returned.
    EXPECT_EQ(FindExactComponentInParents(deep, kClassMeshRenderer), deep.QueryComponentExactType(kClassMeshRenderer));
    EXPECT_EQ(FindExactComponentInParents(on, kClassCamera), nullptr);
    // Every component matches the base class, so the first one wins, and Make attaches the
    // transform first.
    EXPECT_EQ(FindComponentOfClass(on, kClassComponent, nullptr), on.QueryTransform());
    EXPECT_EQ(FindComponentOfClass(root, kClassMonoBehaviour, nullptr), nullptr);
}

TEST_F(GameObjectQueriesTest, OpeningTheConsoleFileIsNotSupported)
{
    OpenConsoleFile();
    std::vector<CapturedLogEntry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Opening Console File is not supported on this platform.");
    EXPECT_EQ(entries[0].mode, LogMode::Error);
    EXPECT_EQ(entries[0].context, 0);
}
}
