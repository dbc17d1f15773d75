// The pictures distant trees show: every tree kind of a terrain drawn side by
// side into one render texture by a hidden orthographic camera, seen at the
// drawing camera's pitch and yaw, redrawn when that camera turns by a tenth of
// a degree or more.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Terrain/TreeBinaryTree.h"

class Camera;
class RenderTexture;

// The texture width and each kind's area for kinds of the aspect ratios
// (0 wide and no areas without kinds).
struct TreeImposterLayout
{
    int width = 0;
    std::vector<TreeImposterArea> areas;
};
TreeImposterLayout LayoutTreeImposter(const std::vector<float>& aspectRatios);

// The angle difference in -pi..pi.
float WrapAngleDifference(float radians);

// The billboards' pitch values from the last redraw's pitch (radians): how far
// the camera looks down, and how much near trees squash towards the camera.
void TreeBillboardPitchValues(float pitch, float& first, float& second);

class TreeImposter
{
public:
    static constexpr int kTextureHeight = 256;
    static constexpr int kMaximumTextureWidth = 2048;

    explicit TreeImposter(const TreeDatabase& database);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // Redraws when the camera turned; true when the texture object changed.
    bool UpdateImposter(Camera& camera);
    // Whether the camera's turn asks for a redraw (and remembers its angles).
    bool NeedsRedraw(float pitch, float yaw);
    void GetPitchValues(float& first, float& second) const { TreeBillboardPitchValues(m_LastPitch, first, second); }

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const { return m_Texture; }
    const std::vector<TreeImposterArea>& GetAreas() const { return m_Areas; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    Camera* GetCamera() const { return m_Camera; }

private:
    void RenderPrototype(const TreeImposterArea& area, const TreeDatabase::Prototype& prototype);

    const TreeDatabase* m_Database;
    std::vector<TreeImposterArea> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    bool m_Supported = false;
    float m_LastPitch;
    float m_LastYaw;
    Matrix4x4f m_CameraToWorld;
};

// The imposter's render texture: 16-bit depth, sRGB in linear colour space,
// mipmapped except on the GLES devices.
RenderTexture* CreateTreeImposterTexture(int width, int height);
