// Culling over the renderer scene: frustum and layer distances, visibility
// notices across cameras and frames, removals during callbacks; and the render
// manager's camera order and delayed list changes.
#include <gtest/gtest.h>
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Camera/CameraRenderSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Renderers go into the shared renderer scene and cameras into the shared render manager; a test
// then runs Camera::Cull alone or RenderCameras for the whole loop. Results are read from the
// CullResults nodes and from the counters that CountingRenderer keeps. NotifyInvisible plays the
// start of a frame and EndCameraRender the end of one camera's render. Changes made inside
// callbacks are held back: removed renderers stay nodes until EndCameraRender, and the camera
// lists keep their contents until the loop ends.
class CameraCullingTest : public CameraRenderTest
{
protected:
    // The last argument is half the edge length, so the default is a cube of edge 1 around the
    // given centre.
    static AABB Box(float x, float y, float z, float half = 0.5f) { return AABB(Vector3f(x, y, z), Vector3f(half, half, half)); }

    // Keeps the order of the nodes and hands out the renderers' own pointers, so Contains can
    // compare by identity.
    static std::vector<BaseRenderer*> Visible(const CullResults& results)
    {
        std::vector<BaseRenderer*> out;
        for (const VisibleNode& node : results.nodes)
            out.push_back(node.renderer);
        return out;
    }

    static bool Contains(const std::vector<BaseRenderer*>& list, BaseRenderer* renderer)
    {
        return std::find(list.begin(), list.end(), renderer) != list.end();
    }
};
}

// The expected count is worked out from the same geometry the camera uses: a 60 degree field of
// view and as much width as height.
TEST_F(CameraCullingTest, FrustumKeepsWhatTheCameraSees)
{
    Camera& camera = MakeCamera("Cam");
    // A 10 x 10 grid at z = 20: columns with |x| > tan(30) * 20 = 11.5 lie outside.
    int inside = 0;
    std::vector<CountingRenderer*> renderers;
    for (int i = 0; i < 10; ++i)
    {
        for (int j = 0; j < 10; ++j)
        {
            // Odd rows are shifted by 1. Even rows keep x = -12, -6, 0, 6 and 12, odd rows -11,
            // -5, 1 and 7, which makes 5 * 5 + 5 * 4 = 45 boxes inside.
            const float x = -30.0f + 6.0f * float(i) + (j % 2 == 0 ? 0.0f : 1.0f);
            renderers.push_back(&AddSceneRenderer(Box(x, float(j) - 4.5f, 20.0f)));
            // A box counts as soon as its inner side reaches the frustum: at x = 12 that side is
            // at 11.5, within 11.547, while at x = 13 it is at 12.5 and out.
            if (std::fabs(x) - 0.5f <= 20.0f * std::tan(30.0f * 3.14159265f / 180.0f))
                ++inside;
        }
    }
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    EXPECT_EQ(int(results.nodes.size()), inside);
    const std::vector<BaseRenderer*> visible = Visible(results);
    // The notice must go to exactly the renderers in the results, each told once by this first
    // cull.
    for (CountingRenderer* renderer : renderers)
        EXPECT_EQ(Contains(visible, renderer), renderer->becameVisible == 1);

    // Behind the camera and past the far plane nothing is seen.
    CountingRenderer& behind = AddSceneRenderer(Box(0.0f, 0.0f, -5.0f));
    // The grid's nearest faces are at z = 19.5, so a far plane at 15 cuts off all of it and leaves
    // only the box behind the camera to be wrongly seen.
    camera.SetFar(15.0f);
    CullResults again;
    camera.Cull(again);
    EXPECT_TRUE(again.nodes.empty());
    EXPECT_EQ(behind.becameVisible, 0);
}

TEST_F(CameraCullingTest, LayerMaskAndDistances)
{
    Camera& camera = MakeCamera("Cam");
    CountingRenderer& near3 = AddSceneRenderer(Box(0.0f, 0.0f, 5.0f), 3);
    CountingRenderer& far3 = AddSceneRenderer(Box(0.0f, 0.0f, 50.0f), 3);
    CountingRenderer& far4 = AddSceneRenderer(Box(0.0f, 0.0f, 50.0f), 4);
    // This box tells the two distance modes apart. It is 30 in front, where the frustum is 17.3
    // wide to each side, so x = 15 is in view; but its straight distance is sqrt(15 * 15 + 30 *
    // 30) = 33.5. A limit of 32 keeps it when planar and drops it when spherical.
    CountingRenderer& side4 = AddSceneRenderer(Box(15.0f, 0.0f, 30.0f), 4);
    // One entry per layer, indexed by layer number; entries left at 0 set no limit of their own.
    float distances[32] = {};
    distances[3] = 20.0f;
    camera.SetLayerCullDistances(distances);
    {
        // Planar: layer 3 ends 20 in front; layer 4's 0 uses the far plane.
        CullResults results;
        camera.Cull(results);
        const std::vector<BaseRenderer*> visible = Visible(results);
        EXPECT_TRUE(Contains(visible, &near3));
        EXPECT_FALSE(Contains(visible, &far3));
        EXPECT_TRUE(Contains(visible, &far4));
        EXPECT_TRUE(Contains(visible, &side4));
    }
    {
        // Spherical: distance from the camera; 0 does not limit.
        distances[4] = 32.0f;
        camera.SetLayerCullDistances(distances);
        camera.SetLayerCullSpherical(true);
        CullResults results;
        camera.Cull(results);
        const std::vector<BaseRenderer*> visible = Visible(results);
        EXPECT_TRUE(Contains(visible, &near3));
        EXPECT_FALSE(Contains(visible, &far3));
        EXPECT_FALSE(Contains(visible, &far4));
        // 33.5 from the camera.
        EXPECT_FALSE(Contains(visible, &side4));
    }
    {
        // Planar again, layer 4 now ending 32 in front; only layer 4 drawn.
        camera.SetLayerCullSpherical(false);
        // The near box of layer 3 is still within its limit of 20 and disappears through the mask
        // alone, while the box at 50 fails the limit of 32.
        camera.SetCullingMask(1u << 4);
        CullResults results;
        camera.Cull(results);
        const std::vector<BaseRenderer*> visible = Visible(results);
        EXPECT_FALSE(Contains(visible, &near3));
        EXPECT_FALSE(Contains(visible, &far4));
        EXPECT_TRUE(Contains(visible, &side4));
    }
}

// Notices follow the frame and not the camera: a renderer seen by two cameras is told once, and
// losing sight of it is reported only when the next frame starts.
TEST_F(CameraCullingTest, BecameVisibleOnceOverTwoCamerasAndInvisibleNextFrame)
{
    MakeCamera("A");
    MakeCamera("B", 1.0f);
    CountingRenderer& seen = AddSceneRenderer(Box(0.0f, 0.0f, 10.0f));
    GetRenderManager().RenderCameras();
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_EQ(seen.renders, 0); // no material: nothing drawn
    // Next frame: still visible, no new notice.
    GetRendererScene().NotifyInvisible();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_EQ(seen.becameInvisible, 0);
    // Out of view for a frame: told once at the following frame start.
    GetRendererScene().NotifyInvisible();
    // The cameras face +z, so moving them to z = 20 puts the box at z = 10 behind both. The list
    // holds instance IDs, which have to be resolved to cameras first.
    for (InstanceID id : GetRenderManager().GetOnscreenCameras())
        TransformOf(*PPtr<Camera>(id).Resolve()).SetPosition(Vector3f(0.0f, 0.0f, 20.0f));
    GetRenderManager().RenderCameras();
    GetRendererScene().NotifyInvisible();
    EXPECT_EQ(seen.becameInvisible, 1);
    // A frame with no render at all must not repeat the notice, since the renderer was already
    // told.
    GetRendererScene().NotifyInvisible();
    EXPECT_EQ(seen.becameInvisible, 1);
}

TEST_F(CameraCullingTest, RendererRemovedInWillRenderObjectLeavesAfterTheCameraRender)
{
    MakeCamera("Cam");
    CountingRenderer& doomed = AddSceneRenderer(Box(0.0f, 0.0f, 10.0f));
    CountingRenderer& other = AddSceneRenderer(Box(1.0f, 0.0f, 10.0f));
    // Only flagged nodes are expected to get the callback during culling; the test sets the flag
    // by hand on the nodes it watches.
    GetRendererScene().GetNode(doomed.sceneHandle).needsWillRenderObject = 1;
    GetRendererScene().GetNode(other.sceneHandle).needsWillRenderObject = 1;
    int nodesDuringRender = -1;
    doomed.onWillRender = [this, &nodesDuringRender](CountingRenderer& self) {
        // The removal happens while Cull is still walking the scene, so the node has to outlive
        // the call; the count read right after it shows that it does.
        RemoveSceneRenderer(self);
        nodesDuringRender = GetRendererScene().GetNodeCount();
    };
    const int before = GetRendererScene().GetNodeCount();
    Camera& camera = *PPtr<Camera>(GetRenderManager().GetOnscreenCameras().front()).Resolve();
    CullResults results;
    camera.Cull(results);
    // Still a node while the camera renders, but not among the visible records.
    EXPECT_EQ(nodesDuringRender, before);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), before);
    EXPECT_EQ(results.nodes.size(), 1u);
    EXPECT_EQ(results.nodes[0].renderer, &other);
    EXPECT_EQ(other.willRender, 1);
    // Ending the camera's render carries out the removal that was held back.
    GetRendererScene().EndCameraRender();
    EXPECT_EQ(GetRendererScene().GetNodeCount(), before - 1);
    // The surviving renderer's handle must still lead to its own node once the other node is gone;
    // a stale handle would find another renderer or none.
    EXPECT_EQ(GetRendererScene().GetNode(other.sceneHandle).renderer, &other);
}

TEST_F(CameraCullingTest, PendingRenderersJoinTheSceneThroughTheFrameAndLoneRenders)
{
    Camera& camera = MakeCamera("Cam");
    MeshRenderer& first = MakeRenderer("First", true);
    TransformOf(first).SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    // A new renderer waits in a pending state and has no place in the scene yet, which is why the
    // first cull misses it.
    ASSERT_TRUE(first.IsPendingUpdate());
    CullResults before;
    camera.Cull(before);
    EXPECT_FALSE(Contains(Visible(before), &first));
    GetRendererScene().EndCameraRender();

    // The frame's step brings it in before any camera culls.
    const RenderingLoopHooks& hooks = RenderingLoopHooksSlot().Table();
    // The hook is a pointer in a table and is called next, so the test has to stop here if it is
    // null.
    ASSERT_NE(hooks.updateAllRenderers, nullptr);
    hooks.updateAllRenderers();
    EXPECT_FALSE(first.IsPendingUpdate());
    CullResults after;
    camera.Cull(after);
    EXPECT_TRUE(Contains(Visible(after), &first));
    GetRendererScene().EndCameraRender();

    // A camera rendered on its own, outside the frame, does the same first.
    MeshRenderer& second = MakeRenderer("Second", true);
    TransformOf(second).SetPosition(Vector3f(1.0f, 0.0f, 10.0f));
    ASSERT_TRUE(second.IsPendingUpdate());
    // No hook is called by hand this time, so it is the lone render that brings the pending
    // renderer in before it culls.
    camera.StandaloneRender(0, nullptr, "");
    EXPECT_FALSE(second.IsPendingUpdate());
    EXPECT_TRUE(second.IsVisibleInScene());
}

TEST_F(CameraCullingTest, SceneRefusesBadHandlesAndAdditionsDuringCallbacks)
{
    CountingRenderer& renderer = AddSceneRenderer(Box(0.0f, 0.0f, 10.0f));
    {
        LogCapture log;
        // Handles run from 0 to the node count - 1, so the count itself is the first one out of
        // range.
        EXPECT_EQ(GetRendererScene().RemoveRenderer(GetRendererScene().GetNodeCount()), nullptr);
        EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
    }
    GetRendererScene().BeginCallbacks();
    CountingRenderer late(Box(0.0f, 0.0f, 5.0f));
    // Additions between BeginCallbacks and EndCallbacks return -1. The scene then keeps no pointer
    // to this local renderer, which is gone at the end of the test.
    EXPECT_EQ(GetRendererScene().AddRenderer(late), -1);
    GetRendererScene().EndCallbacks();
    // Moved bounds reach culling through the dirty list.
    ASSERT_GE(renderer.sceneHandle, 0);
    // GetBounds gives a writable reference, and -10 is a deliberately wrong centre. Recalculating
    // the dirty node fetches the bounds from the renderer again and brings back 10.
    GetRendererScene().GetBounds(renderer.sceneHandle) = Box(0.0f, 0.0f, -10.0f);
    GetRendererScene().MarkNodeDirty(renderer.sceneHandle);
    GetRendererScene().RecalculateDirtyBounds();
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds(renderer.sceneHandle).m_Center.z, 10.0f);
}

// The inner cull starts from a callback of the outer one on the same camera. It must fail with a
// message and leave its own results invalid, without spoiling the outer results.
TEST_F(CameraCullingTest, RecursiveCullingIsRefused)
{
    Camera& camera = MakeCamera("Cam");
    CountingRenderer& renderer = AddSceneRenderer(Box(0.0f, 0.0f, 10.0f));
    GetRendererScene().GetNode(renderer.sceneHandle).needsWillRenderObject = 1;
    bool refused = false;
    renderer.onWillRender = [&camera, &refused](CountingRenderer&) {
        LogCapture log;
        CullResults inner;
        camera.Cull(inner);
        refused = log.Contains("Recursive culling with the same camera is not possible.") && !inner.isValid;
    };
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(results.isValid);
}

// ---- Render manager ----

namespace
{
// Copies the list in its own order, so a comparison checks the order as well as the members.
std::vector<InstanceID> ListOf(const RenderManager::CameraList& list) { return {list.begin(), list.end()}; }
}

// C comes first with depth -1; A, B and D share depth 0 and keep the order in which they were
// made.
TEST_F(CameraCullingTest, CamerasAreOrderedByDepthThenByAddition)
{
    Camera& a = MakeCamera("A", 0.0f);
    Camera& b = MakeCamera("B", 0.0f);
    Camera& c = MakeCamera("C", -1.0f);
    Camera& d = MakeCamera("D", 0.0f);
    EXPECT_EQ(ListOf(GetRenderManager().GetOnscreenCameras()),
              (std::vector<InstanceID>{c.GetInstanceID(), a.GetInstanceID(), b.GetInstanceID(), d.GetInstanceID()}));
    // A new depth re-sorts.
    a.SetDepth(5.0f);
    EXPECT_EQ(GetRenderManager().GetOnscreenCameras().back(), a.GetInstanceID());

    // Removing the current camera makes the first on-screen camera current.
    GetRenderManager().SetCurrentCamera(&b);
    // Disabling takes B out of the list. With A now at depth 5 the list is C, D, A, so C becomes
    // current.
    b.SetEnabled(false);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &c);
}

TEST_F(CameraCullingTest, CamerasWithATargetTextureRenderOffScreenFirst)
{
    Camera& screen = MakeCamera("Screen", -10.0f);
    Camera& target = MakeCamera("Target", 10.0f);
    RenderTexture* texture =
        static_cast<RenderTexture*>(ProduceObject(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->SetWidth(64);
    texture->SetHeight(32);
    // Width and height are set before this call, so the texture awakes with its final 64 x 32
    // size.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Made.push_back(texture->GetInstanceID());
    // Setting a target moves the camera from one list to the other, whatever its depth; clearing
    // it empties the off-screen list again.
    target.SetTargetTexture(texture);
    EXPECT_EQ(ListOf(GetRenderManager().GetOffscreenCameras()), std::vector<InstanceID>{target.GetInstanceID()});
    EXPECT_EQ(ListOf(GetRenderManager().GetOnscreenCameras()), std::vector<InstanceID>{screen.GetInstanceID()});
    // Its pixel rect and aspect come from the texture.
    EXPECT_FLOAT_EQ(target.GetPixelRect().width, 64.0f);
    EXPECT_FLOAT_EQ(target.GetAspect(), 2.0f);
    target.SetTargetTexture(nullptr);
    EXPECT_TRUE(GetRenderManager().GetOffscreenCameras().empty());
}

TEST_F(CameraCullingTest, CameraChangesDuringTheLoopWaitUntilItEnds)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    CountingRenderer& renderer = AddSceneRenderer(Box(0.0f, 0.0f, 10.0f));
    GetRendererScene().GetNode(renderer.sceneHandle).needsWillRenderObject = 1;
    Camera* added = nullptr;
    int calls = 0;
    renderer.onWillRender = [&](CountingRenderer&) {
        // The counter lets the changes happen once, and its final value shows how many cameras
        // culled the box.
        if (calls++ == 0)
        {
            second.SetEnabled(false);
            added = &MakeCamera("Added", -5.0f);
            EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 2u);
        }
    };
    GetRenderManager().RenderCameras();
    // The disabled camera still came up in the loop but did not cull (it was
    // disabled); the added one joins after.
    EXPECT_EQ(calls, 1);
    // Both changes take effect together after the loop: Second is gone, and Added, with depth -5,
    // stands before First at 0.
    EXPECT_EQ(ListOf(GetRenderManager().GetOnscreenCameras()),
              (std::vector<InstanceID>{added->GetInstanceID(), first.GetInstanceID()}));
}

namespace
{
// Writes its id to a log shared by all instances, so the log shows the order of drawing. The log
// is held by reference and must outlive the renderable.
struct OrderRenderable : Renderable
{
    OrderRenderable(std::vector<int>& log, int id)
        : log(log)
        , id(id)
    {
    }
    void RenderRenderable(const CullResults&) override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

// The list calls a node through its invoke pointer, which the test sets to a function that casts
// back to this type and runs call.
struct CallbackNode : RenderObjectCallbackNode
{
    std::function<void()> call;
};
}

TEST_F(CameraCullingTest, RenderablesKeepQueueThenRegistrationOrder)
{
    std::vector<int> log;
    OrderRenderable late(log, 1), first(log, 2), second(log, 3), overlay(log, 4);
    RenderManager& manager = GetRenderManager();
    manager.AddCameraRenderable(&late, 3000);
    manager.AddCameraRenderable(&first, 2000);
    manager.AddCameraRenderable(&second, 2000);
    manager.AddCameraRenderable(&overlay, 4000);
    // The list is sorted by queue, and equal queues keep the order of registration: the two at
    // 2000 come first as 2 and 3, then 1 at 3000 and 4 at 4000.
    std::vector<int> order;
    for (const auto& entry : manager.GetRenderables())
        order.push_back(static_cast<OrderRenderable*>(entry.second)->id);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4}));

    // Drawn by the loops inside their queue ranges: opaque up to 2500, then the rest.
    MakeCamera("Cam");
    manager.RenderCameras();
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1, 4}));
    // The manager holds plain pointers to these local objects, so they have to be taken out before
    // the test returns.
    for (Renderable* renderable : std::vector<Renderable*>{&late, &first, &second, &overlay})
        manager.RemoveCameraRenderable(renderable);
    EXPECT_TRUE(manager.GetRenderables().empty());
}

// Callbacks may unlink themselves or others and add new nodes while the pass is running, and the
// pass must neither skip nor repeat the rest.
TEST_F(CameraCullingTest, OnRenderObjectPassSurvivesListChanges)
{
    RenderManager& manager = GetRenderManager();
    std::vector<int> calls;
    CallbackNode a, b, c, d;
    auto invoke = [](RenderObjectCallbackNode& node) { static_cast<CallbackNode&>(node).call(); };
    for (CallbackNode* node : {&a, &b, &c, &d})
        node->invoke = invoke;
    a.call = [&] {
        calls.push_back(1);
        a.Unlink(); // removes itself
        b.Unlink(); // removed before its turn
        manager.AddOnRenderObject(d);
    };
    b.call = [&] { calls.push_back(2); };
    c.call = [&] { calls.push_back(3); };
    d.call = [&] { calls.push_back(4); };
    manager.AddOnRenderObject(a);
    manager.AddOnRenderObject(b);
    manager.AddOnRenderObject(c);
    manager.InvokeOnRenderObjectCallbacks();
    // Node b was unlinked before its turn, and d, added during the pass, has to wait for the next
    // one; otherwise a 2 or a 4 would appear.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    calls.clear();
    manager.InvokeOnRenderObjectCallbacks();
    // The component added during the pass went back first; the others follow in call order.
    EXPECT_EQ(calls, (std::vector<int>{4, 3}));
    // Nodes a and b are already unlinked; c and d are local too and must leave the manager's list
    // before they are destroyed.
    c.Unlink();
    d.Unlink();
}
