// The canvas runtime on the recording device with the real engine modules: rect
// transform layout, canvases and the canvas manager, canvas groups, renderer
// syncs, the batcher and the batch meshes, and the stencil copies of masks.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/EngineOnce.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingGfxDevice.h"
#include "tests/Support/StandInGpuProgram.h"

namespace
{
// Every test runs against a fresh recording device on a 640 by 960 screen, with the engine itself
// started once and shared. Whatever a test creates has its instance ID noted in m_Made, and
// TearDown destroys those objects while the device is still set. Objects created without Make or
// UIMaterial must be added to m_Made by the test.
class CanvasTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngineOnce(EngineOptions())); }

    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        // GLES texts become programs without a GL context.
        SetGpuProgramBuilder(kGpuProgramGLES, &BuildStandInGpuProgram);
        // The screen manager outlives a single test, so it is created only when there is none. The
        // size is set again each time, because the overlay tests compute their expected numbers
        // from 640 by 960.
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetSizeFromFloats(640.0f, 960.0f);
    }
    void TearDown() override
    {
        // Going backwards destroys children before the parents they were made under. Looking each
        // ID up again, instead of keeping pointers, skips objects that are already gone, such as a
        // camera the test destroyed itself.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = FindObjectByInstanceID(*it))
                DestroyObjectHighLevel(object, true);
        m_Made.clear();
        // The colour space override is not part of the fixture, so a value set by the vertex
        // colour test would otherwise carry over into the next test.
        SetActiveColorSpaceOverride(-2);
        SetGpuProgramBuilder(kGpuProgramGLES, nullptr);
        // The device is a member of the fixture and dies with it, so the global pointer has to be
        // dropped here, after the objects are destroyed.
        SetGfxDevice(nullptr);
    }

    // Creates a game object from component class names and notes it for TearDown. A parented
    // object needs a transform in its list, since TransformOf dereferences the result unchecked.
    GameObject& Make(const char* name, const std::vector<const char*>& components, GameObject* parent = nullptr)
    {
        GameObject& go = *CreateGameObject(name, components);
        m_Made.push_back(go.GetInstanceID());
        if (parent != nullptr)
            TransformOf(go).SetParent(&TransformOf(*parent), kLocalPositionStays);
        return go;
    }
    static Transform& TransformOf(GameObject& go) { return *static_cast<Transform*>(go.QueryTransform()); }
    // The cast is unchecked: use it only on objects made with a "RectTransform", not on those made
    // with a plain "Transform".
    static RectTransform& RectOf(GameObject& go) { return *static_cast<RectTransform*>(go.QueryTransform()); }
    // Fetches a component by its class ID. The component must be there, because the result is
    // dereferenced without a null test.
    template<class T>
    static T& Get(GameObject& go)
    {
        return *static_cast<T*>(go.QueryComponentImplementation(T::GetClassIDStatic()));
    }

    // A material of the canvas shader parsed from the tree's source.
    Material& UIMaterial()
    {
        // The macro is a string literal that the compiler joins with the file name. Binary mode
        // keeps the line ends of the shader source as they are.
        std::ifstream in(NORVA_BUILTIN_SHADERS "/UI-Default.shader", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each call parses the source anew and yields a separate material with its own shader. A
        // test that needs the same material twice has to keep the reference.
        Material* material = Material::CreateMaterialFromText(text, 0);
        m_Made.push_back(material->GetInstanceID());
        // The shader is an object of its own beside the material, so it is noted separately.
        m_Made.push_back(material->GetShader()->GetInstanceID());
        return *material;
    }

    // The corners run from (x, y) up the left side, across the top and down the right side. Index
    // 2 is therefore the corner opposite the origin: Quad(0, 0, 10, 10)[2] lies at (10, 10). The
    // vertex lifetime test relies on that index.
    static std::vector<UIVertex> Quad(float x, float y, float w, float h, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        std::vector<UIVertex> quad(4);
        const Vector3f corners[4] = {Vector3f(x, y, 0), Vector3f(x, y + h, 0), Vector3f(x + w, y + h, 0), Vector3f(x + w, y, 0)};
        for (int i = 0; i < 4; ++i)
        {
            quad[size_t(i)].position = corners[i];
            quad[size_t(i)].normal = Vector3f(0, 0, -1);
            quad[size_t(i)].color = color;
            quad[size_t(i)].tangent = Vector4f(1, 0, 0, -1);
        }
        return quad;
    }

    RecordingGfxDevice m_Device;
    std::vector<InstanceID> m_Made;
};

// An element whose rect, material and texture are given.
CanvasElement Element(float x, float y, float w, float h, int material, int texture = 0, int vertexCount = 4)
{
    // The vertex pointer is not set here. Tests that build meshes must point it at an array of at
    // least vertexCount vertices that lives until the build is done.
    CanvasElement e;
    e.canvasRect = Rectf(x, y, w, h);
    e.material = material;
    e.texture = texture;
    e.vertexCount = vertexCount;
    return e;
}

std::vector<int> Depths(const std::vector<CanvasElement>& elements)
{
    // The keys are written through a raw pointer, so the array needs one entry per element before
    // the call. The depths are then read back in key order.
    std::vector<CanvasElementSortKey> keys(elements.size());
    AssignCanvasElementDepths(elements.data(), int(elements.size()), keys.data());
    std::vector<int> depths;
    for (const CanvasElementSortKey& key : keys)
        depths.push_back(key.depth);
    return depths;
}

std::vector<uint16_t> SubMeshIndices(const Mesh& mesh, int subMesh)
{
    const SubMesh& sub = mesh.GetSubMeshFast(uint32_t(subMesh));
    // firstByte is an offset in bytes, so it is added before the cast to 16-bit indices, while
    // indexCount counts indices. The copy stays valid after the mesh is released.
    const uint16_t* data = reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data() + sub.firstByte);
    return std::vector<uint16_t>(data, data + sub.indexCount);
}
}

// ---- Rect transforms ----

TEST_F(CanvasTest, DefaultRectUnderAPlainTransformLaysOutAgainstAZeroParent)
{
    // A plain transform has no rect to anchor to, so the child sees a parent of size zero and only
    // its own default size counts. That is 100 by 100 centred on the origin, which puts the lower
    // left corner at -50, -50.
    GameObject& parent = Make("Parent", {"Transform"});
    GameObject& child = Make("Child", {"RectTransform"}, &parent);
    RectTransform& rect = RectOf(child);
    const Rectf r = rect.GetRect();
    EXPECT_EQ(r.x, -50.0f);
    EXPECT_EQ(r.y, -50.0f);
    EXPECT_EQ(r.width, 100.0f);
    EXPECT_EQ(r.height, 100.0f);
    EXPECT_EQ(rect.GetLocalPosition().x, 0.0f);
    EXPECT_EQ(rect.GetLocalPosition().y, 0.0f);
}

TEST_F(CanvasTest, StretchedAnchorsTakeTheParentRect)
{
    GameObject& parent = Make("Parent", {"RectTransform"});
    // With no parent of its own, this rect gets its whole size from the size delta: 400 by 200,
    // reaching from -200, -100 to 200, 100.
    RectOf(parent).SetSizeDelta(Vector2f(400.0f, 200.0f));
    GameObject& child = Make("Child", {"RectTransform"}, &parent);
    RectTransform& rect = RectOf(child);
    rect.SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect.SetAnchorMax(Vector2f(1.0f, 1.0f));
    // The size is the anchor span plus the size delta. Anchors from 0 to 1 span the full 400 by
    // 200, so a delta of zero makes the child match its parent exactly, while any other delta
    // would grow or shrink it.
    rect.SetSizeDelta(Vector2f(0.0f, 0.0f));
    const Rectf r = rect.GetRect();
    EXPECT_EQ(r.x, -200.0f);
    EXPECT_EQ(r.y, -100.0f);
    EXPECT_EQ(r.width, 400.0f);
    EXPECT_EQ(r.height, 200.0f);
    EXPECT_EQ(rect.GetLocalPosition().x, 0.0f);
    EXPECT_EQ(rect.GetLocalPosition().y, 0.0f);
}

TEST_F(CanvasTest, LayoutSettersIgnoreChangesBelowTheTolerance)
{
    GameObject& go = Make("Rect", {"RectTransform"});
    RectTransform& rect = RectOf(go);
    struct Case
    {
        float delta;
        bool stored;
    };
    // The two deltas lie on either side of the tolerance: 0.00005 is dropped and 0.001 is stored.
    for (const Case& c : {Case{5e-5f, false}, Case{1e-3f, true}})
    {
        // Read again on each pass, so the second delta is measured from the value that is really
        // stored.
        const Vector2f before = rect.GetAnchoredPosition();
        rect.SetAnchoredPosition(Vector2f(before.x + c.delta, before.y));
        EXPECT_EQ(rect.GetAnchoredPosition().x != before.x, c.stored) << c.delta;
        // The rect has no parent, so its local x equals its anchored x and can be compared with
        // the same starting value. A dropped change must leave both of them alone.
        EXPECT_EQ(rect.GetLocalPosition().x != before.x, c.stored) << c.delta;
    }
}

TEST_F(CanvasTest, MovingTheLocalPositionFromOutsideMovesTheAnchoredPosition)
{
    GameObject& go = Make("Rect", {"RectTransform"});
    RectTransform& rect = RectOf(go);
    // Setting the local position works the layout backwards: without a parent, the anchored
    // position becomes its x and y. The z of 5 has no anchored counterpart and must survive the
    // layout.
    rect.SetLocalPosition(Vector3f(12.0f, -3.0f, 5.0f));
    EXPECT_EQ(rect.GetAnchoredPosition().x, 12.0f);
    EXPECT_EQ(rect.GetAnchoredPosition().y, -3.0f);
    EXPECT_EQ(rect.GetLocalPosition().z, 5.0f);
}

TEST_F(CanvasTest, RectangleContainsScreenPointWithoutARectTransformIsFalse)
{
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2f(0, 0), nullptr));
    GameObject& go = Make("Rect", {"RectTransform"});
    RectTransform& rect = RectOf(go);
    // The default 100 by 100 rect now covers x from 150 to 250 and y from 250 to 350. No camera is
    // passed, so the screen points are compared with these numbers directly.
    rect.SetAnchoredPosition(Vector2f(200.0f, 300.0f));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(&rect, Vector2f(200.0f, 300.0f), nullptr));
    // On the edge counts as inside; beyond it not.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(&rect, Vector2f(250.0f, 300.0f), nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(&rect, Vector2f(250.5f, 300.0f), nullptr));
}

TEST_F(CanvasTest, PixelAdjustPointOnAWorldCanvasKeepsThePoint)
{
    GameObject& go = Make("Canvas", {"RectTransform", "Canvas"});
    Canvas& canvas = Get<Canvas>(go);
    const Vector2f p(10.3f, 4.7f);
    // The canvas is still in the mode it was created with, where one unit need not be one pixel,
    // so the point comes back exactly as given.
    const Vector2f q = RectTransformUtility::PixelAdjustPoint(p, &RectOf(go), &canvas);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
    canvas.SetRenderMode(kRenderModeOverlay);
    // On an overlay canvas the point snaps to the nearest pixel: 10.3 goes down to 10 and 4.7 goes
    // up to 5. The second value tells rounding from cutting off the fraction.
    const Vector2f snapped = RectTransformUtility::PixelAdjustPoint(p, &RectOf(go), &canvas);
    EXPECT_EQ(snapped.x, 10.0f);
    EXPECT_EQ(snapped.y, 5.0f);
}

// ---- Canvases ----

TEST_F(CanvasTest, OverlayCanvasFollowsTheScreenAndTheScaleFactor)
{
    GameObject& go = Make("Canvas", {"RectTransform", "Canvas"});
    Canvas& canvas = Get<Canvas>(go);
    canvas.SetRenderMode(kRenderModeOverlay);
    canvas.SetScaleFactor(2.0f);
    RectTransform& rect = RectOf(go);
    // The size is the screen divided by the scale factor: 640 / 2 = 320 and 960 / 2 = 480. Scaled
    // up by 2, the canvas covers the screen again.
    EXPECT_EQ(rect.GetSizeDelta().x, 320.0f);
    EXPECT_EQ(rect.GetSizeDelta().y, 480.0f);
    EXPECT_EQ(rect.GetLocalScale().x, 2.0f);
    EXPECT_EQ(rect.GetLocalScale().y, 2.0f);
    EXPECT_EQ(rect.GetLocalScale().z, 2.0f);
    // The position is the middle of the screen in pixels. It equals the size above only because
    // the factor is 2; a factor of 4 would give a size of 160 by 240 at the same position.
    EXPECT_EQ(rect.GetAnchoredPosition().x, 320.0f);
    EXPECT_EQ(rect.GetAnchoredPosition().y, 480.0f);
    // A factor of zero is raised to 0.0001, which keeps the division of the screen size by the
    // factor finite.
    canvas.SetScaleFactor(0.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 1e-4f);
}

TEST_F(CanvasTest, OverlayCanvasesKeepTheirOrderOfAdditionWithinASortingOrder)
{
    CanvasManager& manager = *GetCanvasManager();
    // Other canvases may already be listed, so the test looks only at what is added after this
    // count.
    const size_t before = manager.GetCanvases().size();
    std::vector<Canvas*> made;
    for (int order : {5, 5, 3})
    {
        GameObject& go = Make("Canvas", {"RectTransform"});
        // The object is inactive while the canvas gets its mode and sorting order. Activating it
        // then adds the canvas with its final values, so the order of activation is the order of
        // addition.
        go.Deactivate(0);
        Canvas& canvas = *static_cast<Canvas*>(AddComponent(go, kClassCanvas, nullptr, nullptr));
        canvas.SetRenderMode(kRenderModeOverlay);
        canvas.SetSortingOrder(order);
        go.Activate();
        made.push_back(&canvas);
    }
    // This slice expects canvases listed earlier to stay in front of the three new ones.
    std::vector<Canvas*> listed(manager.GetCanvases().begin() + long(before), manager.GetCanvases().end());
    ASSERT_EQ(listed.size(), 3u);
    // The canvas with order 3 comes first although it was added last. The two with order 5 follow
    // in the order they were added, so the sort has to be stable.
    EXPECT_EQ(listed[0], made[2]);
    EXPECT_EQ(listed[1], made[0]);
    EXPECT_EQ(listed[2], made[1]);
    // The sorting order is kept in 16 bits, so 70000 wraps around to 70000 - 65536 = 4464.
    made[0]->SetSortingOrder(70000);
    EXPECT_EQ(made[0]->GetSortingOrder(), 4464);
}

TEST_F(CanvasTest, NestedCanvasJoinsItsParentAndReportsTheListLength)
{
    GameObject& root = Make("Root", {"RectTransform", "Canvas"});
    GameObject& child = Make("Child", {"RectTransform"}, &root);
    // The canvas is added after the child has been parented, so it can find the root canvas above
    // it at once.
    Canvas& nested = *static_cast<Canvas*>(AddComponent(child, kClassCanvas, nullptr, nullptr));
    EXPECT_EQ(nested.GetParentCanvas(), &Get<Canvas>(root));
    const std::vector<Canvas*>& list = Get<Canvas>(root).GetNestedCanvases();
    EXPECT_NE(std::find(list.begin(), list.end(), &nested), list.end());
    // A nested canvas is not in the manager's own list, and the search for it ends at the list
    // length. Callers must not use that result as an index.
    EXPECT_EQ(GetCanvasManager()->GetRenderOrder(nested), int(GetCanvasManager()->GetCanvases().size()));
    // Overriding the sorting puts the nested canvas into the manager's list, so its render order
    // becomes a real index below the length.
    nested.SetOverrideSorting(true);
    EXPECT_LT(GetCanvasManager()->GetRenderOrder(nested), int(GetCanvasManager()->GetCanvases().size()));
}

TEST_F(CanvasTest, CameraCanvasWithoutItsCameraDrawsAsOverlay)
{
    GameObject& cameraObject = Make("Camera", {"Transform", "Camera"});
    GameObject& go = Make("Canvas", {"RectTransform", "Canvas"});
    Canvas& canvas = Get<Canvas>(go);
    canvas.SetRenderMode(kRenderModeCamera);
    // The canvas is given the camera's instance ID and not a pointer. Once the camera is destroyed
    // the ID finds nothing, and GetRenderMode answers overlay although nobody set that mode.
    canvas.SetCamera(Get<Camera>(cameraObject).GetInstanceID());
    EXPECT_EQ(canvas.GetRenderMode(), kRenderModeCamera);
    GameObject& image = Make("Image", {"RectTransform", "CanvasRenderer"}, &go);
    CanvasRenderer& renderer = Get<CanvasRenderer>(image);
    const std::vector<UIVertex> quad = Quad(0, 0, 10, 10);
    renderer.SetVertices(quad.data(), 4);
    renderer.SetMaterial(&UIMaterial(), nullptr);
    DestroyObjectHighLevel(&cameraObject, true);
    EXPECT_EQ(canvas.GetRenderMode(), kRenderModeOverlay);
    // Calls recorded during the setup are dropped, so the count below covers the overlay hook
    // alone.
    m_Device.calls.clear();
    // Drawing goes through the hook table of the player loop and not through the canvas, which
    // also shows that the manager treats this canvas as an overlay.
    CanvasLoopHooksSlot().Table().renderOverlay();
    EXPECT_GE(m_Device.Count("DrawVBO"), 1);
}

TEST_F(CanvasTest, CanvasGroupAlphaIsClampedOnLoadAndUnchangedValuesSendNothing)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    GameObject& go = Make("Group", {"RectTransform", "CanvasGroup", "CanvasRenderer"}, &canvasObject);
    CanvasGroup& group = Get<CanvasGroup>(go);
    CanvasRenderer& renderer = Get<CanvasRenderer>(go);
    // Updating the batches clears the dirty flags of the renderer, so a flag seen later was raised
    // by the group.
    Get<Canvas>(canvasObject).UpdateBatches();
    ASSERT_EQ(renderer.GetDirtyFlags(), 0);
    // The alpha is 1 already, so nothing is sent. The next call changes it to 0.5 and raises the
    // alpha flag and no other.
    group.SetAlpha(1.0f);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    group.SetAlpha(0.5f);
    EXPECT_EQ(renderer.GetDirtyFlags(), CanvasRenderer::kDirtyAlpha);
    for (float loaded : {1.5f, -0.2f})
    {
        group.SetAlpha(loaded);
        // The consistency check brings the alpha into the range 0 to 1, as it must for loaded
        // values: 1.5 becomes 1 and -0.2 becomes 0.
        group.CheckConsistency();
        EXPECT_EQ(group.GetAlpha(), loaded > 1.0f ? 1.0f : 0.0f);
    }
}

TEST_F(CanvasTest, ADisabledGroupDoesNotDim)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    GameObject& go = Make("Group", {"RectTransform", "CanvasGroup"}, &canvasObject);
    GameObject& leaf = Make("Leaf", {"RectTransform"}, &go);
    CanvasGroup& group = Get<CanvasGroup>(go);
    group.SetAlpha(0.25f);
    // The leaf has no group of its own, so the 0.25 is found by walking up to the group on its
    // parent. A disabled group on the way is passed over and leaves the alpha at 1.
    EXPECT_EQ(CalculateCanvasGroupAlpha(&TransformOf(leaf), nullptr, 1.0f), 0.25f);
    group.SetEnabled(false);
    EXPECT_EQ(CalculateCanvasGroupAlpha(&TransformOf(leaf), nullptr, 1.0f), 1.0f);
}

// ---- Renderers ----

TEST_F(CanvasTest, RendererDepthsAreUnsetUntilTheCanvasPlacesThem)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    GameObject& a = Make("A", {"RectTransform", "CanvasRenderer"}, &canvasObject);
    GameObject& b = Make("B", {"RectTransform", "CanvasRenderer"}, &canvasObject);
    // A depth of -1 marks a renderer that has not been placed yet. UpdateBatches then numbers the
    // renderers in sibling order from 0, even those without vertices or a material, as here.
    EXPECT_EQ(Get<CanvasRenderer>(a).GetRelativeDepth(), -1);
    EXPECT_EQ(Get<CanvasRenderer>(a).GetAbsoluteDepth(), -1);
    Get<Canvas>(canvasObject).UpdateBatches();
    EXPECT_EQ(Get<CanvasRenderer>(a).GetRelativeDepth(), 0);
    EXPECT_EQ(Get<CanvasRenderer>(b).GetRelativeDepth(), 1);
    EXPECT_EQ(Get<CanvasRenderer>(b).GetAbsoluteDepth(), 1);
}

// A renderer whose game object is inactive holds its sync back; its element keeps
// naming a live array through a replacement of the vertices.
TEST_F(CanvasTest, AnElementNeverNamesAReleasedVertexArray)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    GameObject& go = Make("Image", {"RectTransform", "CanvasRenderer"}, &canvasObject);
    CanvasRenderer& renderer = Get<CanvasRenderer>(go);
    Canvas& canvas = Get<Canvas>(canvasObject);
    std::vector<UIVertex> quad = Quad(0, 0, 10, 10);
    renderer.SetVertices(quad.data(), 4);
    renderer.SetMaterial(&UIMaterial(), nullptr);
    // This first update places the element and makes it point at the renderer's four vertices. It
    // has to happen before the object is deactivated.
    canvas.UpdateBatches();
    go.Deactivate(0);
    // The first quad here has x = 20 at index 2, while the small quad has 10. The value read at
    // the end therefore also shows that the element is not left on the larger array.
    std::vector<UIVertex> eight = Quad(0, 0, 20, 20);
    eight.insert(eight.end(), quad.begin(), quad.end());
    // Going from four vertices to eight and back replaces the array twice, so a pointer kept from
    // the first update would be stale.
    renderer.SetVertices(eight.data(), 8);
    renderer.SetVertices(quad.data(), 4);
    // The flush passes over the renderer because its object is inactive. Its flags stay raised, as
    // checked at the end, so that the sync can happen later.
    GetCanvasManager()->FlushDirtyRenderers(&canvas);
    const CanvasElement& element = canvas.GetElementContainer().elements[0];
    ASSERT_EQ(element.vertexCount, 4);
    // Read through the pointer: the sanitizer build stops here if it was released.
    EXPECT_EQ(element.vertices[2].position.x, 10.0f);
    EXPECT_NE(renderer.GetDirtyFlags(), 0);
}

TEST_F(CanvasTest, SetMaterialRaisesOnlyForAChange)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    GameObject& go = Make("Image", {"RectTransform", "CanvasRenderer"}, &canvasObject);
    CanvasRenderer& renderer = Get<CanvasRenderer>(go);
    Material& material = UIMaterial();
    renderer.SetMaterial(&material, nullptr);
    Get<Canvas>(canvasObject).UpdateBatches();
    // Neither the material nor the texture differs from the last call, so no flag is raised and
    // the canvas has no work to do.
    renderer.SetMaterial(&material, nullptr);
    EXPECT_EQ(renderer.GetDirtyFlags(), 0);
    // Becoming a mask creates two copies of the material, one for the mask itself and one for the
    // closing draw after its children. That extra draw changes the list of elements, so the
    // hierarchy is marked dirty.
    renderer.SetIsMask(true);
    const int maskMaterial = renderer.GetMaskMaterialID();
    EXPECT_NE(maskMaterial, 0);
    EXPECT_NE(renderer.GetMaskClosingMaterialID(), 0);
    EXPECT_TRUE(Get<Canvas>(canvasObject).GetElementContainer().hierarchyDirty);
    Texture* texture = static_cast<Texture*>(ProduceObject(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(texture->GetInstanceID());
    // Only the texture changes here. The stencil copy belongs to the material, so it is kept and
    // its ID stays the same.
    renderer.SetMaterial(&material, texture);
    EXPECT_EQ(renderer.GetMaskMaterialID(), maskMaterial);
    renderer.SetIsMask(false);
    EXPECT_EQ(renderer.GetMaskMaterialID(), 0);
    EXPECT_EQ(renderer.GetMaskClosingMaterialID(), 0);
    // Clearing the ID on the renderer is not enough: the copy itself has to be destroyed, or one
    // would be left behind each time a mask is switched off. The ID was saved earlier for this
    // check.
    EXPECT_EQ(FindObjectByInstanceID(maskMaterial), nullptr);
}

// ---- Masks ----

TEST_F(CanvasTest, MaskMaterialsTakeTheirStencilValuesFromTheSource)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    GameObject& go = Make("Mask", {"RectTransform", "CanvasRenderer"}, &canvasObject);
    CanvasRenderer& renderer = Get<CanvasRenderer>(go);
    Material& source = UIMaterial();
    const int stencil = GetFastPropertyNameID("_Stencil");
    // The value has a fraction on purpose, so that the test can tell a value cut to a whole number
    // from one that is passed on unchanged.
    source.SetFloat(stencil, 2.7f);
    renderer.SetMaterial(&source, nullptr);
    renderer.SetIsMask(true);
    Material& mask = *static_cast<Material*>(FindObjectByInstanceID(renderer.GetMaskMaterialID()));
    Material& closing = *static_cast<Material*>(FindObjectByInstanceID(renderer.GetMaskClosingMaterialID()));
    // The source value 2.7 counts as 2 in the reference, and the mask adds the bit 4 to it, giving
    // 2 + 4 = 6. Only the added bit is written, so the write mask is 4 and the bits of outer masks
    // stay untouched. The read mask keeps the plain 2.7.
    EXPECT_EQ(mask.GetFloat(stencil), 6.0f);
    EXPECT_EQ(mask.GetFloat(GetFastPropertyNameID("_StencilWriteMask")), 4.0f);
    EXPECT_FLOAT_EQ(mask.GetFloat(GetFastPropertyNameID("_StencilReadMask")), 2.7f);
    EXPECT_EQ(mask.GetFloat(GetFastPropertyNameID("_StencilOp")), 2.0f);
    EXPECT_EQ(closing.GetFloat(stencil), 6.0f);
    // The closing draw compares all the bits of the reference, the outer 2 and the mask's own 4,
    // which makes 6. Its colour mask of 0 keeps it from drawing anything visible.
    EXPECT_EQ(closing.GetFloat(GetFastPropertyNameID("_StencilReadMask")), 6.0f);
    EXPECT_EQ(closing.GetFloat(GetFastPropertyNameID("_StencilOp")), 1.0f);
    EXPECT_EQ(closing.GetFloat(GetFastPropertyNameID("_ColorMask")), 0.0f);
    EXPECT_EQ(mask.GetHideFlags(), 13);
}

// The mask, its child and the closing draw reach the device with the stencil
// reference each material asks for.
TEST_F(CanvasTest, MaskDrawsSetTheStencilStateTheirMaterialsAskFor)
{
    GameObject& canvasObject = Make("Canvas", {"RectTransform", "Canvas"});
    Canvas& canvas = Get<Canvas>(canvasObject);
    canvas.SetRenderMode(kRenderModeOverlay);
    GameObject& maskObject = Make("Mask", {"RectTransform", "CanvasRenderer"}, &canvasObject);
    GameObject& childObject = Make("Child", {"RectTransform", "CanvasRenderer"}, &maskObject);
    CanvasRenderer& mask = Get<CanvasRenderer>(maskObject);
    CanvasRenderer& child = Get<CanvasRenderer>(childObject);
    const std::vector<UIVertex> quad = Quad(0, 0, 100, 100);
    mask.SetVertices(quad.data(), 4);
    mask.SetMaterial(&UIMaterial(), nullptr);
    mask.SetIsMask(true);
    // The child covers 50 to 150 and so overlaps the mask, which covers 0 to 100. With different
    // materials the two cannot share a depth, and the child has to be drawn after the mask.
    const std::vector<UIVertex> childQuad = Quad(50, 50, 100, 100, ColorRGBA32(255, 0, 0, 255));
    child.SetVertices(childQuad.data(), 4);
    Material& clipped = UIMaterial();
    // The source of the mask has no stencil value set by the test, and its mask copy ends up with
    // the reference 1. The child names the same bit as its reference and its read mask.
    clipped.SetFloat(GetFastPropertyNameID("_Stencil"), 1.0f);
    clipped.SetFloat(GetFastPropertyNameID("_StencilComp"), 3.0f);
    clipped.SetFloat(GetFastPropertyNameID("_StencilReadMask"), 1.0f);
    child.SetMaterial(&clipped, nullptr);

    ASSERT_TRUE(canvas.UpdateBatches());
    const CanvasBatch& batch = canvas.GetBatches().at(0);
    ASSERT_EQ(batch.materials.size(), 3u);
    // The order matters: the mask writes its stencil bit, the child is drawn against it, and the
    // closing draw comes last. A child drawn outside this pair would not be clipped.
    EXPECT_EQ(batch.materials[0], mask.GetMaskMaterialID());
    EXPECT_EQ(batch.materials[1], clipped.GetInstanceID());
    EXPECT_EQ(batch.materials[2], mask.GetMaskClosingMaterialID());

    m_Device.calls.clear();
    // All three draws ask for the same reference, so with filtering on the repeated states would
    // be missing from the record.
    m_Device.filterRedundantState = false;
    canvas.RenderOverlay();
    std::vector<double> references;
    // The first argument of a recorded stencil call is the reference value.
    for (const RecordedCall& call : m_Device.calls)
        if (call.name == "SetStencilState")
            references.push_back(call.args[0]);
    EXPECT_EQ(references, (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(m_Device.Count("DrawVBO"), 3);
}

// ---- Batching ----

TEST_F(CanvasTest, OverlapDepthsStepOnlyBetweenDifferentMaterials)
{
    // A (M1), B (M2 over A), D (M1 over B).
    EXPECT_EQ(Depths({Element(0, 0, 10, 10, 1), Element(5, 5, 10, 10, 2), Element(12, 12, 10, 10, 1)}),
              (std::vector<int>{0, 1, 2}));
    // Touching rectangles overlap; apart ones do not.
    EXPECT_EQ(Depths({Element(0, 0, 10, 10, 1), Element(10, 0, 10, 10, 2)}), (std::vector<int>{0, 1}));
    // A gap of half a unit is enough to keep the two apart, so both stay at depth 0 although their
    // materials differ.
    EXPECT_EQ(Depths({Element(0, 0, 10, 10, 1), Element(10.5f, 0, 10, 10, 2)}), (std::vector<int>{0, 0}));
    // The same material on top keeps the depth; an element without material takes no part.
    EXPECT_EQ(Depths({Element(0, 0, 10, 10, 1), Element(0, 0, 10, 10, 1), Element(0, 0, 10, 10, 0)}),
              (std::vector<int>{0, 0, -1}));
    // The seventeenth element, in block 1, sees block 0 only through its union.
    std::vector<CanvasElement> many;
    // These sixteen elements fill block 0. They stand 20 apart without touching, and their union
    // reaches from 0 to 310 in x and from 0 to 10 in y.
    for (int i = 0; i < 16; ++i)
        many.push_back(Element(float(i) * 20.0f, 0, 10, 10, 1));
    // This one lies far outside that union, so the whole block can be skipped and the depth stays
    // 0.
    many.push_back(Element(500, 500, 10, 10, 2));
    // This one lies inside the union and covers the last element of the block, at 15 * 20 = 300.
    // The materials differ, so its depth is 0 + 1 = 1. Skipping the block here would give 0.
    many.push_back(Element(300, 0, 10, 10, 2));
    const std::vector<int> depths = Depths(many);
    EXPECT_EQ(depths[16], 0);
    EXPECT_EQ(depths[17], 1);
}

TEST_F(CanvasTest, BatchMeshIndicesFollowTheRuns)
{
    std::vector<UIVertex> vertices = Quad(0, 0, 1, 1);
    const std::vector<UIVertex> more = Quad(2, 2, 1, 1);
    vertices.insert(vertices.end(), more.begin(), more.end());
    // Eight vertices in one element stand for two quads, which tests that the index pattern
    // repeats inside an element.
    CanvasElement first = Element(0, 0, 1, 1, 7, 0, 8);
    first.vertices = vertices.data();
    CanvasElement second = Element(0, 0, 1, 1, 8, 0, 4);
    second.vertices = vertices.data();
    CanvasDrawRun runs[2];
    // A run covers a half-open range of elements, so one past the element makes a run of exactly
    // one.
    MakeCanvasDrawRun(&first, &first + 1, runs[0]);
    MakeCanvasDrawRun(&second, &second + 1, runs[1]);
    CanvasBatch batch;
    // The mesh has to exist before the build, which fills the mesh of the batch it is given.
    GetOrCreateBatchedMesh(batch);
    BuildCanvasBatchMesh(runs, 2, batch, 1.0f);
    // Every four vertices become two triangles with the pattern 0, 1, 2, 2, 3, 0. The second quad
    // adds 4 to each index. The second run starts at 8, because both runs share one vertex buffer
    // and the first one put eight vertices there.
    EXPECT_EQ(SubMeshIndices(*batch.mesh, 0), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(SubMeshIndices(*batch.mesh, 1), (std::vector<uint16_t>{8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(batch.materials, (std::vector<int>{7, 8}));
    EXPECT_EQ(batch.mesh->GetName(), std::string("BatchedMesh"));
    CanvasBatchMap map;
    // The map entry holds the same mesh pointer as the local batch. It is put there only so that
    // ClearCanvasBatches can release the mesh, after which the local batch must not be used.
    map[0] = batch;
    ClearCanvasBatches(map);
}

TEST_F(CanvasTest, RunsOverTheVertexLimitSplitBetweenRuns)
{
    std::vector<UIVertex> vertices(40000, Quad(0, 0, 1, 1)[0]);
    // The two elements have different materials and so form two runs. Together they have 70000
    // vertices, more than 16-bit indices can reach, so the second run starts a new mesh instead of
    // being cut in the middle.
    CanvasElement a = Element(0, 0, 1, 1, 1, 0, 40000);
    a.vertices = vertices.data();
    CanvasElement b = Element(0, 0, 1, 1, 2, 0, 30000);
    b.vertices = vertices.data();
    const CanvasElement elements[] = {a, b};
    CanvasBatchMap batches;
    BuildCanvasBatches(elements, 2, 1.0f, batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].mesh->GetVertexCount(), 40000u);
    EXPECT_EQ(batches[1].mesh->GetVertexCount(), 30000u);
    ClearCanvasBatches(batches);
}

TEST_F(CanvasTest, ARunOverTheLimitIsRefusedWithNoDraws)
{
    std::vector<UIVertex> vertices(65536, Quad(0, 0, 1, 1)[0]);
    // The counts are the largest one allowed and the first one too many. A single run cannot be
    // split, so the larger one has to be refused.
    for (int count : {65535, 65536})
    {
        CanvasElement a = Element(0, 0, 1, 1, 1, 0, count);
        a.vertices = vertices.data();
        CanvasBatchMap batches;
        // Created inside the loop, so the message of one count cannot be taken for that of the
        // other.
        LogCapture log;
        BuildCanvasBatches(&a, 1, 1.0f, batches);
        const bool refused = count > 65535;
        // The highest key is the batch written last. A refused run still leaves a batch with a
        // mesh there, but with no materials and no vertices, so it draws nothing.
        const CanvasBatch& last = batches.rbegin()->second;
        EXPECT_EQ(last.materials.empty(), refused) << count;
        EXPECT_EQ(last.mesh->GetVertexCount(), refused ? 0u : 65535u) << count;
        EXPECT_EQ(log.Contains("Canvas element contains more than 65535 vertices. This is not supported"), refused) << count;
        ClearCanvasBatches(batches);
    }
}

TEST_F(CanvasTest, VertexColoursTakeCanvasAlphaAndTheColourSpace)
{
    struct Case
    {
        int colorSpace;
        float canvasAlpha;
        ColorRGBA32 in;
        ColorRGBA32 out;
    };
    // In the first case 255 * 0.5 = 127.5 is rounded to 128, and only the alpha is dimmed. The
    // second passes its colour through. In the third, the sRGB value 128 becomes 55 in linear
    // space, while the alpha of 255 is not converted.
    const Case cases[] = {
        {0, 0.5f, ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 128)},
        {0, 1.0f, ColorRGBA32(128, 128, 128, 255), ColorRGBA32(128, 128, 128, 255)},
        {1, 1.0f, ColorRGBA32(128, 128, 128, 255), ColorRGBA32(55, 55, 55, 255)},
    };
    for (const Case& c : cases)
    {
        // The colours are converted while the mesh is built, so the colour space has to be set
        // before BuildCanvasBatches.
        SetActiveColorSpaceOverride(c.colorSpace);
        std::vector<UIVertex> quad = Quad(0, 0, 1, 1, c.in);
        CanvasElement e = Element(0, 0, 1, 1, 1, 0, 4);
        e.vertices = quad.data();
        CanvasBatchMap batches;
        BuildCanvasBatches(&e, 1, c.canvasAlpha, batches);
        // GetColors32 fills a plain array with one entry per vertex, so its size must match the
        // four vertices of the quad.
        ColorRGBA32 got[4];
        ASSERT_TRUE(batches[0].mesh->GetColors32(got));
        EXPECT_EQ(got[0].GetPacked(), c.out.GetPacked()) << int(got[0].r) << " " << int(got[0].a);
        ClearCanvasBatches(batches);
    }
}

// A camera rendered on its own gets the world canvases and its own camera
// canvases as renderers for it alone, sorted by the sorting order of the canvas.
TEST_F(CanvasTest, AStandaloneCameraGetsItsCanvases)
{
    GameObject& cameraObject = Make("Camera", {"Transform", "Camera"});
    Camera& camera = Get<Camera>(cameraObject);
    GameObject& other = Make("Other", {"Transform", "Camera"});
    const std::vector<UIVertex> quad = Quad(-1, -1, 2, 2);
    // Builds a canvas with one visible quad below it. A canvas without an owner gets no camera,
    // and each canvas gets a material of its own.
    auto canvasWithQuad = [&](const char* name, int mode, Camera* owner) -> Canvas& {
        GameObject& go = Make(name, {"RectTransform", "Canvas"});
        Canvas& canvas = Get<Canvas>(go);
        canvas.SetRenderMode(mode);
        if (owner != nullptr)
            canvas.SetCamera(owner->GetInstanceID());
        CanvasRenderer& renderer = Get<CanvasRenderer>(Make("Quad", {"RectTransform", "CanvasRenderer"}, &go));
        renderer.SetVertices(quad.data(), 4);
        renderer.SetMaterial(&UIMaterial(), nullptr);
        return canvas;
    };
    Canvas& world = canvasWithQuad("World", kRenderModeWorld, nullptr);
    world.SetSortingOrder(3);
    canvasWithQuad("Mine", kRenderModeCamera, &camera);
    canvasWithQuad("Theirs", kRenderModeCamera, &Get<Camera>(other));
    IntermediateRenderers& renderers = camera.GetIntermediateRenderers();
    const size_t before = renderers.GetRendererCount();
    CameraCanvasHooksSlot().Table().submitCanvases(camera);
    // The world canvas and the one bound to this camera are added. The canvas of the other camera
    // is not, which makes two instead of three.
    ASSERT_EQ(renderers.GetRendererCount(), before + 2);
    const BaseRenderer& first = *renderers.GetSceneNodes()[before].renderer;
    // The sorting order sits in the upper 16 bits of the word. Only the world canvas was given an
    // order, 3, so this also shows which canvas the first added renderer belongs to.
    EXPECT_EQ(first.GetSortingWord(), 3u << 16);
    renderers.Clear(before);
}
