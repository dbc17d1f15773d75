// The camera rendering tests' fixture.
#include "tests/Runtime/Camera/CameraRenderSupport.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

// Installs a recording device and a 256 by 256 window around each test and takes them down again.
// The fixture owns the renderers it makes, while the scene knows them by the handle kept in
// sceneHandle, so TearDown unregisters them before freeing them. The device goes last, once the
// global pointer to it is cleared.
void CameraRenderTest::SetUp()
{
    CameraTest::SetUp();
    m_Device.reset(new RecordingGfxDevice());
    SetGfxDevice(m_Device.get());
    SetWindow(256.0f, 256.0f);
}

void CameraRenderTest::TearDown()
{
    for (auto& renderer : m_Renderers)
        RemoveSceneRenderer(*renderer);
    GetRendererScene().EndCameraRender();
    m_Renderers.clear();
    CameraTest::TearDown();
    // Visibility bytes of a later test's nodes start clean.
    GetRendererScene().NotifyInvisible();
    GetRendererScene().NotifyInvisible();
    SetGfxDevice(nullptr);
    m_Device.reset();
}

Camera& CameraRenderTest::MakeCamera(const char* name, float depth)
{
    GameObject& gameObject = MakeGameObject(name, {"Transform", "Camera"});
    Camera& camera = *static_cast<Camera*>(gameObject.QueryComponentImplementation(kClassCamera));
    camera.SetDepth(depth);
    return camera;
}

CountingRenderer& CameraRenderTest::AddSceneRenderer(const AABB& bounds, int layer)
{
    m_Renderers.emplace_back(new CountingRenderer(bounds, layer));
    CountingRenderer& renderer = *m_Renderers.back();
    renderer.sceneHandle = GetRendererScene().AddRenderer(renderer);
    return renderer;
}

void CameraRenderTest::RemoveSceneRenderer(CountingRenderer& renderer)
{
    // A handle of -1 means the renderer is not registered, so a test may remove a renderer itself
    // and TearDown's loop then skips it.
    if (renderer.sceneHandle < 0)
        return;
    GetRendererScene().RemoveRenderer(renderer.sceneHandle);
    renderer.sceneHandle = -1;
}

void CameraRenderTest::SetWindow(float width, float height)
{
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, width, height));
}
