// The tree imposter: the texture layout, the turn test and the redraw of every
// kind through the hidden camera.
#include "Runtime/Terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/DrawMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/ComponentTransform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/RuntimeShader.h"

namespace
{
// Draws every tree kind of the database into its own strip of one texture, so that distant trees
// can be shown as flat pictures. The constructor fixes the strips, the texture and a disabled
// camera; UpdateImposter then turns that camera like the viewing one, clears the whole texture and
// has RenderPrototype fill the strips one by one. NeedsRedraw holds the angles of the last
// picture, and the pitch values and m_CameraToWorld also describe that picture rather than the
// current view. Areas and prototypes are matched by index.
const int kHideAndDontSave = 13;
const float kRedrawAngle = 0.0017453292f;
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;
const uint32_t kImposterRenderFlags = kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState;

bool ActiveColorSpaceIsLinear() { return GetActiveColorSpace() == 1; }

}

// Each kind asks for 256 texels times its aspect ratio, capped at 1, plus one texel, and the sum
// is rounded to the nearest power of two, a tie going up. One kind of ratio 1 sums to 257, which
// lies nearer 256 than 512. Ratios 0.5 and 1 sum to 386 and get 512.
TreeImposterLayout LayoutTreeImposter(const std::vector<float>& aspectRatios)
{
    TreeImposterLayout layout;
    if (aspectRatios.empty())
        return layout;
    std::vector<float> shares(aspectRatios.size());
    float sum = 0.0f;
    for (size_t i = 0; i < shares.size(); ++i)
    {
        shares[i] = float(TreeImposter::kTextureHeight) * std::min(aspectRatios[i], 1.0f);
        sum += shares[i] + 1.0f;
    }
    const int c = int(sum + 0.5f);
    int p = 1;
    while (p < c && p < (1 << 30))
        p <<= 1;
    const int width = std::min(c - p / 2 < p - c ? p / 2 : p, TreeImposter::kMaximumTextureWidth);
    layout.width = std::max(width, 1);
    layout.areas.resize(shares.size());
    float offset = 0.0f;
    for (size_t i = 0; i < shares.size(); ++i)
    {
        TreeImposterArea& area = layout.areas[i];
        // Areas are fractions of the texture, inset by one texel on both sides so that filtering
        // does not pick up the neighbour. With ratios 0.5 and 1, the first starts at 1/512 and is
        // 128/386 - 2/512 wide.
        area.x = offset + 1.0f / float(layout.width);
        area.y = 0.0f;
        area.width = shares[i] / sum - 2.0f / float(layout.width);
        area.height = 1.0f;
        offset += shares[i] / sum;
    }
    return layout;
}

float WrapAngleDifference(float d)
{
    // Taking off whole turns gives 0 to 2 pi, and the upper half then moves below zero: 6.2
    // becomes about -0.083, so angles on either side of the wrap count as close.
    float wrapped = d - std::floor(d / kTwoPi) * kTwoPi;
    if (wrapped > kPi)
        wrapped -= kTwoPi;
    return wrapped;
}

void TreeBillboardPitchValues(float pitch, float& first, float& second)
{
    float b = pitch * 0.5f / kPi * 360.0f;
    // Upward pitches may arrive as nearly a full turn: 350 degrees becomes -10.
    if (b > 90.0f)
        b -= 360.0f;
    // Zero for a level view and 1 for one straight up or down.
    first = 1.0f - std::cos(b / 360.0f * kTwoPi);
    float f = 0.0f;
    if (std::fabs(b) >= 40.0f)
    {
        const float x = std::clamp((std::fabs(b) - 40.0f) / 50.0f, 0.0f, 1.0f);
        // Smooth step from 40 to 90 degrees: 65 degrees gives x = 0.5 and f = 0.5. The floor of
        // 0.1 below holds until a little under 50 degrees.
        f = 3.0f * x * x - 2.0f * x * x * x;
    }
    second = std::max(0.1f, f);
}

// The caller owns the texture and must destroy it. The colour space is read once here, which is
// why UpdateImposter makes a new texture when it changes.
RenderTexture* CreateTreeImposterTexture(int width, int height)
{
    RenderTexture* texture = static_cast<RenderTexture*>(NewObjectForFactory<RenderTexture>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(4);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    texture->SetSRGB(ActiveColorSpaceIsLinear());
    texture->SetName("Tree Imposter Texture");
    const int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    texture->SetMipMap(renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES30);
    texture->GetSettings().m_MipBias = -1.0f;
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

TreeImposter::TreeImposter(const TreeDatabase& database)
    : m_Database(&database)
    , m_LastPitch(std::numeric_limits<float>::infinity())
    , m_LastYaw(std::numeric_limits<float>::infinity())
{
    if (!RenderTexture::IsEnabled())
        return;
    // Set before the check for kinds, so a supported imposter can still have no texture; users
    // must test both.
    m_Supported = true;
    std::vector<float> aspects;
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        aspects.push_back(prototype.treeAspectRatio);
    TreeImposterLayout layout = LayoutTreeImposter(aspects);
    // Without kinds there is nothing to picture: no texture, no camera.
    if (layout.areas.empty())
        return;
    m_Areas = std::move(layout.areas);
    m_Texture = CreateTreeImposterTexture(layout.width, kTextureHeight);
    GameObject* object = CreateGameObject("Imposter Camera", {"Transform", "Camera"});
    object->SetHideFlags(kHideAndDontSave);
    m_Camera = static_cast<Camera*>(object->QueryComponentExactType(kClassCamera));
    m_Camera->SetTargetTexture(m_Texture);
    m_Camera->SetClearFlags(2);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // With an empty culling mask and the camera disabled, it renders only when told to and draws
    // no scene objects; RenderPrototype issues the tree meshes itself.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

TreeImposter::~TreeImposter()
{
    // The constructor made a whole game object, so that goes, not just the camera, and it goes
    // before the texture it targets.
    if (m_Camera != nullptr)
        DestroyObjectHighLevel(m_Camera->GetGameObjectPtr(), true);
    if (m_Texture != nullptr)
        DestroyObject(m_Texture);
}

// The angles are stored only when the answer is true, so small turns add up: at 0.04 degrees a
// frame the third frame redraws. The infinite starting angles force the first redraw, and so does
// a texture whose surface is not created.
bool TreeImposter::NeedsRedraw(float pitch, float yaw)
{
    const bool current = m_Texture != nullptr && m_Texture->IsCreated() && std::isfinite(m_LastPitch) &&
                         std::isfinite(m_LastYaw) && std::fabs(WrapAngleDifference(pitch - m_LastPitch)) < kRedrawAngle &&
                         std::fabs(WrapAngleDifference(yaw - m_LastYaw)) < kRedrawAngle;
    if (current)
        return false;
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    return true;
}

bool TreeImposter::UpdateImposter(Camera& camera)
{
    if (m_Texture == nullptr || m_Camera == nullptr)
        return false;
    bool replaced = false;
    if (m_Texture->GetSRGB() != ActiveColorSpaceIsLinear())
    {
        RenderTexture* next = CreateTreeImposterTexture(m_Texture->GetWidth(), m_Texture->GetHeight());
        // The camera is pointed at the new texture before the old one is destroyed, so it never
        // targets a dead object.
        m_Camera->SetTargetTexture(next);
        DestroyObject(m_Texture);
        m_Texture = next;
        replaced = true;
    }
    Transform& view = ComponentTransform(camera);
    const Vector3f euler = QuaternionToEuler(view.GetRotation());
    if (!NeedsRedraw(euler.x, euler.y))
        return replaced;
    Transform& own = ComponentTransform(*m_Camera);
    // The Euler angles are in radians and the setter takes degrees. Roll is dropped, so the
    // pictures stay upright.
    own.SetLocalEulerAngles(Vector3f(euler.x * 57.295776f, euler.y * 57.295776f, 0.0f));
    // Kept only on a redraw, so the billboards' axes match the picture they show.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    Camera* previous = GetRenderManager().GetCurrentCamera();
    // RenderPrototype leaves the last kind's rectangle and clear flags on the camera; without this
    // reset the clear would not cover the whole texture.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(2);
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, std::string());
    const std::vector<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    // The areas date from construction, so kinds beyond them are left out.
    for (size_t i = 0; i < prototypes.size() && i < m_Areas.size(); ++i)
        RenderPrototype(m_Areas[i], prototypes[i]);
    // The render flags leave the render state unrestored, so the camera that was current is set up
    // again.
    if (previous != nullptr)
        previous->StandaloneSetup();
    return replaced;
}

void TreeImposter::RenderPrototype(const TreeImposterArea& area, const TreeDatabase::Prototype& prototype)
{
    Mesh* mesh = prototype.mesh.Resolve();
    if (prototype.billboardMaterials.empty() || mesh == nullptr)
        return;
    const float h = prototype.treeHeight, v = prototype.treeVisibleHeight, w = prototype.treeWidth;
    Transform& own = ComponentTransform(*m_Camera);
    const Vector3f forward = own.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    // Aims at the middle of the tree and backs off along the view: height 10, visible height 9 and
    // width 4 give a centre at y = 4, a distance of 28 and a half size of 5.
    own.SetPosition(Vector3f(0.0f, v - h * 0.5f, 0.0f) + forward * (-2.0f * (h + w)));
    m_Camera->SetClearFlags(4);
    m_Camera->SetNormalizedViewportRect(Rectf(area.x, area.y, area.width, area.height));
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    m_Camera->SetOrthographicSize(std::max(h, w) * 0.5f);
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, std::string());

    static const int colorID = GetFastPropertyNameID("_Color");
    static const int cutoffID = GetFastPropertyNameID("_HalfOverCutoff");
    static const int bendID = GetFastPropertyNameID("_TerrainEngineBendTree");
    const Matrix4x4f identity;
    for (size_t i = 0; i < prototype.billboardMaterials.size(); ++i)
    {
        Material* material = prototype.billboardMaterials[i];
        if (material == nullptr)
            continue;
        if (i < prototype.colors.size())
            material->SetColor(colorID, prototype.colors[i]);
        if (i < prototype.inverseAlphaCutoffs.size())
            material->SetFloat(cutoffID, prototype.inverseAlphaCutoffs[i]);
        // The picture shows the tree unbent, whatever matrix the material held before.
        material->SetMatrix(bendID, identity);
        Shader* shader = material->GetShader();
        Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // Only the first subshader is drawn, and a missing shader gives zero passes. Material i
        // draws submesh i.
        const int passes = runtime != nullptr && runtime->GetSubShaderCount() > 0
                               ? std::min(runtime->GetSubShader(0).validPassCount, runtime->GetSubShader(0).GetPassCount())
                               : 0;
        for (int pass = 0; pass < passes; ++pass)
            if (const ChannelAssigns* channels = material->SetPass(pass, 0))
                DrawMeshWithPositionRotation(*channels, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), int(i));
    }
}
