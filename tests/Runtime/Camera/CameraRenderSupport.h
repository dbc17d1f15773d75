// Support of the camera rendering tests: cameras on game objects over the
// recording device, and scene renderers with fixed world bounds that count the
// calls culling makes on them.
#pragma once

#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Support/RecordingGfxDevice.h"

// A renderer outside the object model: fixed bounds, layer and materials, and
// counters of the visibility calls.
class CountingRenderer : public BaseRenderer
{
public:
    explicit CountingRenderer(const AABB& bounds, int layer = 0)
        : BaseRenderer(kRendererMesh)
        , m_Layer(layer)
    {
        m_TransformInfo.worldAABB = bounds;
        m_TransformInfo.localAABB = bounds;
        m_TransformInfo.worldMatrix.SetTranslate(bounds.m_Center);
    }

    void Render(int, const ChannelAssigns&) override
    {
        ++renders;
        if (drawLog != nullptr)
            drawLog->push_back(this);
    }
    void UpdateTransformInfo() override {}
    void RendererBecameVisible() override
    {
        BaseRenderer::RendererBecameVisible();
        ++becameVisible;
    }
    void RendererBecameInvisible() override
    {
        BaseRenderer::RendererBecameInvisible();
        ++becameInvisible;
    }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return int(materials.size()); }
    int32_t GetMaterial(int index) const override { return materials[size_t(index)]; }
    void SetSceneHandle(int index) override { sceneHandle = index; }
    void SendWillRenderObject() override
    {
        ++willRender;
        if (onWillRender)
            onWillRender(*this);
    }

    std::vector<int32_t> materials;
    std::function<void(CountingRenderer&)> onWillRender;
    // Each draw appends the renderer here when set.
    std::vector<const CountingRenderer*>* drawLog = nullptr;
    int sceneHandle = -1;
    int renders = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
    int willRender = 0;

private:
    int m_Layer;
};

class CameraRenderTest : public CameraTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A camera on its own game object (with a transform) at the origin facing +z.
    Camera& MakeCamera(const char* name, float depth = 0.0f);
    // A renderer in the scene with the given world bounds; removed at the end.
    CountingRenderer& AddSceneRenderer(const AABB& bounds, int layer = 0);
    void RemoveSceneRenderer(CountingRenderer& renderer);
    // The render manager's window, as the screen would set it.
    void SetWindow(float width, float height);

    std::unique_ptr<RecordingGfxDevice> m_Device;
    std::vector<std::unique_ptr<CountingRenderer>> m_Renderers;
};
