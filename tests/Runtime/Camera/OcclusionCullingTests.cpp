// Cameras culling through a level's occlusion data: the two-room tome the tests'
// baker writes (room A z -10..0, room B z 0.5..10, a wall at z 0..0.5 with one
// door), its static renderers and the door's portal, over the recording device.
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <gtest/gtest.h>
#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneNodeCulling.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
std::vector<uint8_t> TwoRoomsTome()
{
    std::ifstream file(std::string(NORVA_OCCLUSION_TOMES) + "/TwoRooms.tome", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class OcclusionCullingTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        m_SavedSettings = GetManagerFromContext(kSceneSettings);
        m_Settings = static_cast<SceneSettings*>(ProduceObject(kClassSceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        SetManagerInContext(kSceneSettings, m_Settings);
        // The static objects of the tome, by user index: one in room A, two in room B.
        const Vector3f centers[3] = {{0.0f, 1.0f, -2.0f}, {0.0f, 1.0f, 5.0f}, {9.4f, 1.0f, 8.5f}};
        for (int i = 0; i < 3; ++i)
        {
            m_Static[i] = &MakeRenderer("Static", true);
            TransformOf(*m_Static[i]).SetPosition(centers[i]);
        }
        GameObject& door = MakeGameObject("Door", {"Transform", "OcclusionPortal"});
        m_Door = static_cast<OcclusionPortal*>(door.QueryComponentImplementation(kClassOcclusionPortal));
        m_Door->SetOpen(false);
        m_Camera = &MakeCamera("Viewer");
        TransformOf(*m_Camera).SetPosition(Vector3f(0.0f, 1.5f, -5.0f));
    }
    void TearDown() override
    {
        if (m_Settings != nullptr)
            DestroyObject(m_Settings);
        SetManagerInContext(kSceneSettings, m_SavedSettings);
        GetRendererScene().BeginCameraRender();
        CameraRenderTest::TearDown();
    }

    // The level's data, then the scene rebuilt as the next camera render does.
    void LoadData(const std::vector<uint8_t>& bytes, bool withPortal = true)
    {
        std::vector<PPtr<Renderer>> objects;
        for (MeshRenderer* renderer : m_Static)
            objects.push_back(PPtr<Renderer>(renderer));
        std::vector<PPtr<OcclusionPortal>> portals;
        if (withPortal)
            portals.push_back(PPtr<OcclusionPortal>(m_Door));
        m_Settings->SetOcclusionData(bytes, objects, portals);
        UpdateAllRenderers();
        GetRendererScene().BeginCameraRender();
    }

    std::vector<BaseRenderer*> Visible(CullResults& results)
    {
        m_Camera->Cull(results);
        std::vector<BaseRenderer*> visible;
        for (const VisibleNode& node : results.nodes)
            visible.push_back(node.renderer);
        return visible;
    }
    std::vector<BaseRenderer*> Visible()
    {
        CullResults results;
        return Visible(results);
    }
    std::vector<BaseRenderer*> Expect(std::initializer_list<int> indices)
    {
        std::vector<BaseRenderer*> expected;
        for (int index : indices)
            expected.push_back(m_Static[index]);
        return expected;
    }

    Object* m_SavedSettings = nullptr;
    SceneSettings* m_Settings = nullptr;
    MeshRenderer* m_Static[3] = {};
    OcclusionPortal* m_Door = nullptr;
    Camera* m_Camera = nullptr;
};
}

TEST_F(OcclusionCullingTest, TheClosedDoorHidesRoomB)
{
    LoadData(TwoRoomsTome());
    RendererScene& scene = GetRendererScene();
    ASSERT_NE(scene.GetOcclusionQuery(), nullptr);
    // The static objects are the first nodes, in the data's order.
    ASSERT_EQ(scene.GetStaticObjectCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(scene.GetNode(i).renderer, m_Static[i]);
        EXPECT_EQ(m_Static[i]->GetSceneHandle(), i);
        EXPECT_EQ(scene.GetNode(i).staticOcclusionIndex, i);
    }
    EXPECT_EQ(m_Door->GetPortalIndex(), 0);
    EXPECT_EQ(Visible(), Expect({0}));
    // Open, room B shows; its far corner (x 9..9.8) stays outside the 60 degree view.
    m_Door->SetOpen(true);
    EXPECT_EQ(Visible(), Expect({0, 1}));
    // Without occlusion culling the camera sees through the wall.
    m_Door->SetOpen(false);
    m_Camera->SetUseOcclusionCulling(false);
    EXPECT_EQ(Visible(), Expect({0, 1}));
}

TEST_F(OcclusionCullingTest, AClosedPortalOnAnInactiveObjectCountsOpen)
{
    LoadData(TwoRoomsTome());
    m_Door->GetGameObject().SetActive(false);
    EXPECT_TRUE(m_Door->IsOpenForCulling());
    EXPECT_FALSE(m_Door->GetOpen());
    EXPECT_EQ(Visible(), Expect({0, 1}));
    // Setting it closed while inactive leaves the gate open.
    m_Door->SetOpen(false);
    EXPECT_EQ(Visible(), Expect({0, 1}));
    // Active again, its next report closes the gate.
    m_Door->GetGameObject().SetActive(true);
    EXPECT_FALSE(m_Door->IsOpenForCulling());
    EXPECT_EQ(Visible(), Expect({0}));
}

TEST_F(OcclusionCullingTest, MovingRenderersAreTestedAgainstTheSeenCells)
{
    LoadData(TwoRoomsTome());
    CountingRenderer& inB = AddSceneRenderer(AABB(Vector3f(0.0f, 1.0f, 6.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    CountingRenderer& beyond = AddSceneRenderer(AABB(Vector3f(0.0f, 1.0f, 20.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    CountingRenderer& behind = AddSceneRenderer(AABB(Vector3f(0.0f, 1.0f, -9.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    std::vector<BaseRenderer*> visible = Visible();
    EXPECT_EQ(std::count(visible.begin(), visible.end(), &inB), 0);
    // Outside every cell nothing hides it; behind the camera the frustum does.
    EXPECT_EQ(std::count(visible.begin(), visible.end(), &beyond), 1);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), &behind), 0);
    m_Door->SetOpen(true);
    visible = Visible();
    EXPECT_EQ(std::count(visible.begin(), visible.end(), &inB), 1);
}

TEST_F(OcclusionCullingTest, AQueryErrorFallsBackToFrustumCulling)
{
    LoadData(TwoRoomsTome());
    // A view the query refuses (the camera's position is not a number) with a
    // finite frustum: the frustum alone decides, and occlusion is off for the cull.
    const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
    m_Camera->SetWorldToCameraMatrix(view);
    TransformOf(*m_Camera).SetPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 1.5f, -5.0f));
    CullResults results;
    EXPECT_EQ(Visible(results), Expect({0, 1}));
    EXPECT_FALSE(results.sceneCullParameters.useOcclusionCulling);
    EXPECT_FALSE(results.occlusion.IsValid());
}

TEST_F(OcclusionCullingTest, LightsBehindTheClosedDoorAreNotActive)
{
    LoadData(TwoRoomsTome());
    GameObject& lamp = MakeGameObject("Lamp", {"Transform", "Light"});
    Light& light = *static_cast<Light*>(lamp.QueryComponentImplementation(kClassLight));
    light.SetType(kLightTypePoint);
    light.SetRange(1.0f);
    TransformOf(light).SetPosition(Vector3f(0.0f, 1.0f, 5.0f));
    CullResults closed;
    Visible(closed);
    EXPECT_TRUE(closed.activeLights.lights.empty());
    m_Door->SetOpen(true);
    CullResults open;
    Visible(open);
    ASSERT_EQ(open.activeLights.lights.size(), 1u);
    EXPECT_EQ(open.activeLights.lights[0].light, &light);
}

TEST_F(OcclusionCullingTest, ForeignAndDamagedDataCullByTheFrustumOnly)
{
    LogCapture log;
    std::vector<uint8_t> damaged = TwoRoomsTome();
    damaged[24 + 4 * 28 + 24 + 12] = 1; // room A's link names gate 1 of 1
    std::vector<uint8_t> fewerRenderers = TwoRoomsTome();
    fewerRenderers[24 + 2 * 28] = 7; // object 2's renderer is entry 7 of 3
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool withPortal;
        LogType type;
        const char* message;
    } cases[] = {
        {"another format", std::vector<uint8_t>{'P', 'V', 'S', 0, 1, 2, 3, 4}, true, kLogTypeWarning,
         kDeprecatedOcclusionMessage},
        {"a gate index past the gates", damaged, true, kLogTypeError, kDamagedOcclusionMessage},
        {"an object past the renderers", fewerRenderers, true, kLogTypeError, kDamagedOcclusionMessage},
        {"a gate past the portals", TwoRoomsTome(), false, kLogTypeError, kDamagedOcclusionMessage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.Clear();
        LoadData(c.bytes, c.withPortal);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.message);
        EXPECT_EQ(log.Entries()[0].type, c.type);
        EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);
        EXPECT_EQ(GetRendererScene().GetOcclusionQuery(), nullptr);
        EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 0);
        EXPECT_EQ(Visible(), Expect({0, 1}));
    }
    // No bytes at all: no message, every renderer a dynamic node.
    log.Clear();
    LoadData({});
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 0);
}

TEST_F(OcclusionCullingTest, UnloadingTheDataFallsBackToFrustumCulling)
{
    LoadData(TwoRoomsTome());
    const int nodes = GetRendererScene().GetNodeCount();
    // A destroyed static renderer leaves an empty node until the data goes.
    DestroyObjectHighLevel(&m_Static[0]->GetGameObject(), true);
    m_Static[0] = nullptr;
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes);
    EXPECT_EQ(GetRendererScene().GetNode(0).renderer, nullptr);
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 3);
    EXPECT_EQ(Visible(), std::vector<BaseRenderer*>{});

    DestroyObject(m_Settings);
    m_Settings = nullptr;
    EXPECT_EQ(GetRendererScene().GetOcclusionQuery(), nullptr);
    EXPECT_EQ(GetRendererScene().GetStaticObjectCount(), 0);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes - 1);
    EXPECT_EQ(m_Door->GetPortalIndex(), -1);
    GetRendererScene().BeginCameraRender();
    const std::vector<BaseRenderer*> visible = Visible();
    EXPECT_EQ(visible, (std::vector<BaseRenderer*>{m_Static[1]}));
}

TEST_F(OcclusionCullingTest, PortalReportsNeedAGateTheDataKnows)
{
    LogCapture log;
    // Before the data is loaded the portal has no gate and reports nothing.
    m_Door->SetOpen(true);
    m_Door->SetOpen(false);
    EXPECT_TRUE(log.Entries().empty());
    LoadData(TwoRoomsTome());
    GetRendererScene().SetPortalState(1, true);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Invalid portal index");
    EXPECT_EQ(Visible(), Expect({0}));
    // A portal the data does not know stores its flag only.
    GameObject& other = MakeGameObject("Other", {"Transform", "OcclusionPortal"});
    OcclusionPortal& stray = *static_cast<OcclusionPortal*>(other.QueryComponentImplementation(kClassOcclusionPortal));
    EXPECT_EQ(stray.GetPortalIndex(), -1);
    stray.SetOpen(false);
    EXPECT_FALSE(stray.GetOpen());
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(OcclusionCullingTest, StoredFormsKeepTheDataAndTheBoxes)
{
    LoadData(TwoRoomsTome());
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(*m_Settings, bytes, 0);
    SceneSettings& copy =
        *static_cast<SceneSettings*>(ProduceObject(kClassSceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    DeserializeObjectFromBytes(copy, bytes, 0);
    ASSERT_NE(copy.GetOcclusionData(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(copy.GetOcclusionData()->GetData(),
                                   copy.GetOcclusionData()->GetData() + copy.GetOcclusionData()->GetSize()),
              TwoRoomsTome());
    EXPECT_EQ(copy.GetPVSObjectsArray(), m_Settings->GetPVSObjectsArray());
    EXPECT_EQ(copy.GetPVSPortalsArray(), m_Settings->GetPVSPortalsArray());
    DestroyObject(&copy);
    // Without a tome the bytes are empty.
    SceneSettings& empty =
        *static_cast<SceneSettings*>(ProduceObject(kClassSceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<uint8_t> none;
    SerializeObjectToBytes(empty, none, 0);
    EXPECT_EQ(none, (std::vector<uint8_t>(12, 0)));
    DestroyObject(&empty);

    GameObject& holder = MakeGameObject("Area", {"Transform", "OcclusionArea"});
    OcclusionArea& area = *static_cast<OcclusionArea*>(holder.QueryComponentImplementation(kClassOcclusionArea));
    EXPECT_EQ(area.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(area.IsViewVolume());
    area.SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    area.SetSize(Vector3f(4.0f, 5.0f, 6.0f));
    std::vector<uint8_t> areaBytes;
    SerializeObjectToBytes(area, areaBytes, 0);
    OcclusionArea& areaCopy =
        *static_cast<OcclusionArea*>(ProduceObject(kClassOcclusionArea, 0, kMemBaseObject, kCreateObjectDefault));
    DeserializeObjectFromBytes(areaCopy, areaBytes, 0);
    EXPECT_EQ(areaCopy.GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(areaCopy.GetSize(), Vector3f(4.0f, 5.0f, 6.0f));
    DestroyObject(&areaCopy);
}

// A sun straight overhead throws room B's shadows on room B's floor only: with
// the door closed the camera in room A needs none of room B's casters.
TEST_F(OcclusionCullingTest, ShadowCastersBehindTheClosedDoorAreCulled)
{
    auto* quality = static_cast<QualitySettings*>(ProduceObject(kClassQualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    Object* savedQuality = GetManagerFromContext(kQualitySettings);
    SetManagerInContext(kQualitySettings, quality);
    quality->SetShadowDistance(50.0f);
    LoadData(TwoRoomsTome());
    CountingRenderer& movingInB = AddSceneRenderer(AABB(Vector3f(0.0f, 1.0f, 7.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    CountingRenderer& movingInA = AddSceneRenderer(AABB(Vector3f(0.0f, 1.0f, -3.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    GameObject& sunObject = MakeGameObject("Sun", {"Transform", "Light"});
    Light& sun = *static_cast<Light*>(sunObject.QueryComponentImplementation(kClassLight));
    sun.SetType(kLightTypeDirectional);
    sun.SetShadows(kShadowHard);
    TransformOf(sun).SetRotation(EulerToQuaternion(Vector3f(0.5f * 3.14159265f, 0.0f, 0.0f)));
    ASSERT_NEAR(sun.GetWorldForward().y, -1.0f, 1e-5f);

    const auto casters = [&] {
        CullResults results;
        m_Camera->Cull(results);
        std::vector<int> visible[kShadowCullingListCount];
        CullShadowCasters(sun, results.shadowCullData, visible);
        std::vector<BaseRenderer*> renderers;
        for (int list : {kStaticRenderers, kDynamicRenderers})
            for (int index : visible[list])
                renderers.push_back(GetRendererScene().GetNode(results.sceneCullParameters.listStart[list] + index).renderer);
        return renderers;
    };
    const std::vector<BaseRenderer*> frontRoom{m_Static[0], &movingInA};
    EXPECT_EQ(casters(), frontRoom);
    // Open: room B's casters show; the far corner's (x 9..9.8) shadow stays out of view.
    m_Door->SetOpen(true);
    EXPECT_EQ(casters(), (std::vector<BaseRenderer*>{m_Static[0], m_Static[1], &movingInB, &movingInA}));
    m_Door->SetOpen(false);
    // Without occlusion culling the frustum alone keeps room B's casters.
    m_Camera->SetUseOcclusionCulling(false);
    const std::vector<BaseRenderer*> byFrustum = casters();
    for (BaseRenderer* renderer : std::vector<BaseRenderer*>{m_Static[0], m_Static[1], &movingInB, &movingInA})
        EXPECT_EQ(std::count(byFrustum.begin(), byFrustum.end(), renderer), 1);
    m_Camera->SetUseOcclusionCulling(true);
    // A light direction the kit refuses: the frustum decides instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TransformOf(sun).SetRotationRaw(Quaternionf(nan, nan, nan, nan));
    const std::vector<BaseRenderer*> fallback = casters();
    CullResults results;
    m_Camera->Cull(results);
    ASSERT_TRUE(results.occlusion.IsValid());
    m_Camera->SetUseOcclusionCulling(false);
    EXPECT_EQ(fallback, casters());
    EXPECT_EQ(std::count(fallback.begin(), fallback.end(), m_Static[1]), 1);

    SetManagerInContext(kQualitySettings, savedQuality);
    DestroyObject(quality);
}

// The kit answers the moving lists as one range: an answer at the base of list 3
// (after an empty list 2) is list 3's first node.
TEST_F(OcclusionCullingTest, CombinedCasterIndicesReturnToTheirLists)
{
    LoadData(TwoRoomsTome());
    CullResults results;
    m_Camera->Cull(results);
    ASSERT_TRUE(results.occlusion.IsValid());
    // Beyond every cell (z 20), and in room B behind the closed door.
    CountingRenderer beyond(AABB(Vector3f(0.0f, 1.0f, 20.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    CountingRenderer inB(AABB(Vector3f(0.0f, 1.0f, 7.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    SceneNode nodes[3];
    AABB bounds[3];
    BaseRenderer* order[3] = {&inB, &beyond, &beyond};
    for (int i = 0; i < 3; ++i)
    {
        nodes[i].renderer = order[i];
        order[i]->GetWorldAABB(bounds[i]);
    }
    SceneCullingParameters parameters = results.sceneCullParameters;
    parameters.lightDirection = Vector3f(0.0f, 1.0f, 0.0f);
    CullingNodeList lists[kCullingListCount];
    lists[kDynamicRenderers] = {nodes, bounds, 1};
    lists[kCameraIntermediate] = {nodes + 1, bounds + 1, 2};
    std::vector<int> visible[kCullingListCount];
    ASSERT_TRUE(OcclusionCullShadowCasters(parameters, results.occlusion, lists, visible));
    EXPECT_TRUE(visible[kStaticRenderers].empty());
    EXPECT_TRUE(visible[kDynamicRenderers].empty());
    EXPECT_TRUE(visible[kSceneIntermediate].empty());
    EXPECT_EQ(visible[kCameraIntermediate], (std::vector<int>{0, 1}));
    EXPECT_TRUE(visible[kTreeRenderers].empty());
}
