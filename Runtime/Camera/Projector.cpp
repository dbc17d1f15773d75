// Projector: settings and their repair, the stored form, the queue position and
// the redraw of the objects inside the projector's volume.
#include "Runtime/Camera/Projector.h"

#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceBuiltins.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const uint32_t kHideInDumpMetaFlag = 0x800;

// Wraps the layer mask so it is stored as a nested BitField value with its own m_Bits member,
// rather than as a bare integer under the field's name.
struct StoredBitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};

// Magnitudes below 1e-8 become 1e-8, keeping the sign.
float AwayFromZero(float value)
{
    // Zero has no sign to keep here and becomes +1e-8. NaN fails both comparisons, so it also
    // comes out as +1e-8.
    const float kSmallest = 0.00000001f;
    if (std::fabs(value) >= kSmallest)
        return value;
    return value < 0.0f ? -kSmallest : kSmallest;
}

// Returns a * b. Translations sit in column 3, so b acts on a point first and nested calls read
// from the innermost matrix outwards.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(a, b, result);
    return result;
}

// A null shader gives a null runtime, so callers test one pointer for both cases.
Tintscript::RuntimeShader* RuntimeOf(Shader* shader) { return shader != nullptr ? shader->GetRuntimeShader() : nullptr; }
}

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

Projector::~Projector()
{
    // The manager was given a raw pointer to this object, so a registration still standing must be
    // withdrawn before the memory goes. The manager itself may already be gone, hence the null
    // test.
    if (m_Registered)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
}

void Projector::InitializeClass()
{
    RegisterFieldNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // Orthographic planes may be negative or reversed; only a gap of 0.01 is enforced, on the
        // side where far already lies. Near 5 and far 5 give far 5.01; near 5 and far 4.995 give
        // far 4.99. The projection divides by this gap.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // Near is clamped first because far is measured against the result: near -1 and far 0
        // become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01f);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01f);
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kHideInDumpMetaFlag);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kHideInDumpMetaFlag);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kHideInDumpMetaFlag);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", kHideInDumpMetaFlag);
    // The mask makes a round trip through a local wrapper: writing sends its bits out, reading
    // changes them, and the copy back below is what brings a loaded value into the field.
    StoredBitField ignore{m_IgnoreLayers};
    transfer.Transfer(ignore, "m_IgnoreLayers");
    m_IgnoreLayers = ignore.m_Bits;
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)
IMPLEMENT_ENGINE_CLASS(Projector)

int Projector::GetRenderQueue() const
{
    const Material* material = m_Material.Resolve();
    if (material == nullptr)
        return 2501;
    // Drawn after the opaque and alpha-tested objects of the geometry queue.
    const int queue = material->GetActualRenderQueue();
    // Only a queue of exactly 2000 is moved; 2450 or 3000 is returned unchanged.
    return queue == 2000 ? 2501 : queue;
}

void Projector::AddToManager()
{
    // Removing first keeps a repeated call from listing the projector twice. The queue is computed
    // at this moment and handed over as a number.
    RenderManager& manager = GetRenderManager();
    manager.RemoveCameraRenderable(this);
    manager.AddCameraRenderable(this, GetRenderQueue());
    m_Registered = true;
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
    m_Registered = false;
}

void Projector::GetProjectionMatrix(Matrix4x4f& out) const
{
    if (!m_Orthographic)
    {
        out.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
        return;
    }
    // Maps the box to -1..1 on each axis, looking down negative z. With near 0.1 and far 100,
    // depth is 99.9: z = -0.1 gives (0.2 - 100.1) / 99.9 = -1, and z = -100 gives 1. The size is
    // half the height, so y = 10 at size 10 gives 1.
    const float depth = m_FarClipPlane - m_NearClipPlane;
    out.SetIdentity();
    out.Get(0, 0) = 1.0f / (m_OrthographicSize * m_AspectRatio);
    out.Get(1, 1) = 1.0f / m_OrthographicSize;
    out.Get(2, 2) = -2.0f / depth;
    out.Get(2, 3) = -(m_FarClipPlane + m_NearClipPlane) / depth;
}

void Projector::CalculateMatrices(Matrices& out) const
{
    Matrix4x4f worldToProjector;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)))
        {
            // Only position and rotation are taken, so scaling the transform does not resize the
            // projected volume.
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            worldToProjector.SetTRInverse(position, rotation);
        }
    Matrix4x4f projection;
    GetProjectionMatrix(projection);
    Matrix4x4f flip;
    // The projector looks along its positive z, while the projection expects what is in front at
    // negative z.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f half;
    half.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    Matrix4x4f centre;
    centre.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    // Turns the -1..1 range into 0..1 texture coordinates. At orthographic size 10 and aspect 1, x
    // = 10 is halved to 5, projected to 0.5 and shifted to 1, while x = -10 ends at 0. In
    // perspective the shift is multiplied by w, so it is still 0.5 after the divide.
    out.texture = Multiply(centre, Multiply(projection, Multiply(flip, Multiply(half, worldToProjector))));

    // R takes depth into x.
    Matrix4x4f depthIntoX;
    depthIntoX.Get(0, 0) = 0.0f;
    depthIntoX.Get(0, 2) = 1.0f;
    Matrix4x4f byFar;
    byFar.SetScale(Vector3f(1.0f / m_FarClipPlane, 1.0f / m_FarClipPlane, 1.0f / m_FarClipPlane));
    out.distance = Multiply(depthIntoX, Multiply(byFar, worldToProjector));
    // Depth measured from the near plane: with near 0.1 and far 100, z = 50.05 gives 49.95 / 99.9
    // = 0.5. The distance matrix above divides by far alone, so there near does not map to 0.
    const float range = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    Matrix4x4f byRange;
    byRange.SetScale(Vector3f(range, range, range));
    Matrix4x4f fromNear;
    fromNear.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    out.clip = Multiply(depthIntoX, Multiply(byRange, Multiply(fromNear, worldToProjector)));
    // Leaves out the halving and centring, since plane extraction needs the full -1..1 clip
    // volume.
    out.culling = Multiply(projection, Multiply(flip, worldToProjector));
}

void Projector::RenderRenderable(const CullResults& cullResults)
{
    Material* material = m_Material.Resolve();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Tintscript::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || cullResults.replacementShader != nullptr)
        return;
    // The projector's own layer must be in the camera's culling mask; the layers of the objects it
    // falls on are tested in the loop below.
    Camera* camera = GetRenderManager().GetCurrentCamera();
    GameObject* gameObject = GetGameObjectPtr();
    if (camera == nullptr || gameObject == nullptr || (camera->GetCullingMask() & (1u << (gameObject->GetLayer() & 31))) == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    // Copies of the device matrices, because the per-object setup replaces them; both are put back
    // after the loop. The early returns come before any change.
    const Matrix4x4f view0 = device.GetViewMatrix();
    const Matrix4x4f world0 = device.GetWorldMatrix();
    Matrices matrices;
    CalculateMatrices(matrices);
    Plane planes[6];
    ExtractProjectionPlanes(matrices.culling, planes);
    static const int projectorIndex = BuiltinMatrixIndex("_Projector");
    static const int distanceIndex = BuiltinMatrixIndex("_ProjectorDistance");
    static const int clipIndex = BuiltinMatrixIndex("_ProjectorClip");
    const int subShader = runtime->GetActiveSubShaderIndex();
    const int passCount = runtime->GetActiveSubShader().GetPassCount();

    for (const VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        // The planes come from a world-to-clip matrix, so they are compared with world-space
        // boxes, and 0x3F selects all six. An object on layer 8 is skipped when bit 0x100 of the
        // ignore mask is set.
        if (!IntersectAABBPlaneMask(node.worldAABB, planes, 0x3Fu) || (m_IgnoreLayers & (1u << (renderer->GetLayer() & 31))) != 0)
            continue;
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        const TransformInfo& info = renderer->GetTransformInfo();
        // The object's world matrix acts first, so these three matrices take object-space vertices
        // and must be rebuilt for each renderer.
        BuiltinMatrix(projectorIndex) = Multiply(matrices.texture, info.worldMatrix);
        BuiltinMatrix(distanceIndex) = Multiply(matrices.distance, info.worldMatrix);
        BuiltinMatrix(clipIndex) = Multiply(matrices.clip, info.worldMatrix);
        SetupObjectMatrix(info.worldMatrix, info.transformType);
        for (int pass = 0; pass < passCount; ++pass)
        {
            // The pass comes from the projector's material and is set once for all slots of the
            // object; a pass that yields no channels is skipped.
            const ChannelAssigns* channels = material->SetPassWithShader(pass, shader, subShader);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                // The slot's own material is consulted only for its ignore-projector setting. A
                // slot with no material or shader is still drawn.
                const Material* drawn = PPtr<Material>(renderer->GetMaterial(slot)).Resolve();
                const Tintscript::RuntimeShader* drawnRuntime = drawn != nullptr ? RuntimeOf(drawn->GetShader()) : nullptr;
                if (drawnRuntime != nullptr && drawnRuntime->GetIgnoreProjector())
                    continue;
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
    device.SetViewMatrix(view0);
    device.SetWorldMatrix(world0);
}
