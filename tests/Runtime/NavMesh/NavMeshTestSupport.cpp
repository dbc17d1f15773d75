// The navigation tests' engine, layers and baked levels.
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"

#include <map>
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Support/EngineOnce.h"
#include "tools/NavMeshBaker/NavMeshBaker.h"

// Bakes test levels and builds the engine objects the navigation tests run on. A level's bytes go
// from the bake cache into a NavMesh asset, and LoadScene also hangs that asset on a settings
// object in the manager table. The Make methods note each new object's instance ID in m_Made or
// m_Objects, from which TearDown destroys them, so an object created in another way has to be
// noted there too. The layers object is not noted: it outlives the test and is reset before the
// next one.
const std::vector<uint8_t>& BakedLevel(const std::string& name)
{
    static std::map<std::string, std::vector<uint8_t>> baked;
    auto found = baked.find(name);
    if (found != baked.end())
        return found->second;
    NavMeshBakeInput input;
    EXPECT_TRUE(MakeNavMeshTestLevel(name, input)) << name;
    std::string error;
    std::vector<uint8_t> blob = BakeNavMeshTileSet(input, &error);
    EXPECT_FALSE(blob.empty()) << name << ": " << error;
    // A failed bake is stored as well, so later calls return the empty tile set without baking
    // again. Inserting into a map does not move its elements, so references handed out earlier
    // stay valid.
    return baked.emplace(name, std::move(blob)).first->second;
}

void NavMeshTest::SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }

NavMeshLayers& NavMeshTest::Layers()
{
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    if (layers == nullptr)
    {
        layers = static_cast<NavMeshLayers*>(ProduceObject(kClassNavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kNavMeshLayers, layers);
    }
    return *layers;
}

void NavMeshTest::SetUp()
{
    Layers().Reset();
    for (int i = 3; i < kNavMeshLayerCount; ++i)
        Layers().SetLayerName(i, "");
}

// Goes newest first, and game objects go before the meshes and settings. The lookup by ID skips an
// object that is already gone.
void NavMeshTest::TearDown()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    {
        if (Object* object = FindObjectByInstanceID(*it))
            DestroyObjectHighLevel(object, true);
    }
    m_Objects.clear();
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        if (Object* object = FindObjectByInstanceID(*it))
            DestroyObjectHighLevel(object, true);
    }
    m_Made.clear();
}

NavMesh& NavMeshTest::MakeNavMesh(const std::vector<uint8_t>& data)
{
    NavMesh* navMesh = static_cast<NavMesh*>(ProduceObject(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(navMesh->GetInstanceID());
    navMesh->SetMeshData(data);
    navMesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *navMesh;
}

NavMeshSettings& NavMeshTest::MakeSettings()
{
    NavMeshSettings* settings =
        static_cast<NavMeshSettings*>(ProduceObject(kClassNavMeshSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(settings->GetInstanceID());
    SetManagerInContext(kNavMeshSettings, settings);
    return *settings;
}

NavMesh& NavMeshTest::LoadScene(const std::string& level)
{
    NavMesh& navMesh = MakeLevel(level);
    NavMeshSettings& settings = MakeSettings();
    // Set before the settings awake, so that they awake with the mesh in place.
    settings.SetNavMesh(PPtr<NavMesh>(&navMesh));
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    return navMesh;
}

Object* NavMeshTest::MakeComponentObject(const char* name, const Vector3f& position, int classID)
{
    GameObject* gameObject = CreateGameObject(name, {"Transform"});
    m_Objects.push_back(gameObject->GetInstanceID());
    // Placed before the component is added, so that the component starts at its final position.
    static_cast<Transform*>(gameObject->QueryTransform())->SetPosition(position);
    AddComponent(*gameObject, classID, nullptr, nullptr);
    return gameObject->QueryComponentImplementation(classID);
}

std::vector<std::string> NavMeshTest::Messages() const
{
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : m_Log.Entries())
        messages.push_back(entry.message);
    return messages;
}
