// The GUI element base, the element register and the GUI layer's drawing and
// hit test.
#include "Runtime/Text/GUI/GUIElement.h"

#include <algorithm>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Shared by the elements, which queue their changes into it, and the layers, which apply and read
// it. It can be null before class start-up and after clean-up, so each use tests it.
GUIElementManager* g_Manager = nullptr;

// The sort key for drawing and hit testing. An element without a transform counts as z 0.
float LocalZ(GUIElement& element)
{
    GameObject* go = element.GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->QueryTransform()) : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// Without a game object the result is 0, which matches no culling mask: such an element is neither
// drawn nor hit.
uint32_t LayerBit(GUIElement& element)
{
    GameObject* go = element.GetGameObjectPtr();
    return go != nullptr ? go->GetLayerMask() : 0u;
}

Camera* CameraOf(Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Camera*>(go->QueryComponentExactType(kClassCamera)) : nullptr;
}

// Bit 2, value 4. It is removed from the mask for hit tests only, so elements on that layer are
// still drawn.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;
}

// Queues the instance ID, not a pointer, so an element destroyed before the queue is applied
// leaves no dangling address.
void GUIElement::AddToManager()
{
    if (g_Manager != nullptr)
        g_Manager->QueueChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (g_Manager != nullptr)
        g_Manager->QueueChange(false, GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // With half-open edges, two elements that share an edge never both claim a point on it.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElementManager::ApplyPendingChanges()
{
    // Changes run in the order they were queued, so the last one for an ID decides. Adding an ID
    // twice or removing an absent one does no harm in a set.
    for (const Change& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

GUIElementManager* GetGUIElementManager() { return g_Manager; }

void GUILayer::InitializeClass()
{
    if (g_Manager == nullptr)
        g_Manager = new GUIElementManager();
}

void GUILayer::CleanupClass()
{
    delete g_Manager;
    g_Manager = nullptr;
}

Rectf GetGUICameraRect(const Camera& camera) { return camera.GetPixelRect(true); }

void GUILayer::RenderGUILayer()
{
    if (g_Manager == nullptr)
        return;
    // Must come before the register is read. Elements enabled or disabled while drawing only join
    // the queue and wait for the next call.
    g_Manager->ApplyPendingChanges();
    if (g_Manager->GetElements().empty())
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(g_Manager->GetElements().size());
    // IDs that no longer resolve to a GUI element are passed over.
    for (int32_t id : g_Manager->GetElements())
        if (GUIElement* element = CheckedObjectCast<GUIElement>(DereferencePPtr(id)))
            elements.push_back(element);
    // Larger z is drawn later and so on top. The sort is not stable: elements with equal z have no
    // guaranteed order.
    std::sort(elements.begin(), elements.end(), [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    const Rectf cameraRect = GetGUICameraRect(*camera);
    const uint32_t mask = camera->GetCullingMask();
    for (GUIElement* element : elements)
        if ((mask & LayerBit(*element)) != 0)
            element->RenderGUIElement(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || g_Manager == nullptr)
        return nullptr;
    const Rectf cameraRect = GetGUICameraRect(*camera);
    // With a rectangle starting at x 100 and 400 wide, a point at x 300 gives 0.5, which becomes
    // 200 inside the rectangle below.
    const float vx = (screenPoint.x - cameraRect.x) / cameraRect.width;
    const float vy = (screenPoint.y - cameraRect.y) / cameraRect.height;
    // Written as a negation so that NaN, such as 0/0 from an empty rectangle, is rejected too.
    if (!(vx >= 0.0f && vx < 1.0f && vy >= 0.0f && vy < 1.0f))
        return nullptr;
    // The elements' rectangles are in the camera rectangle, as drawn: the
    // viewport point scales by its size, not the window's.
    const Vector2f p(vx * cameraRect.width, vy * cameraRect.height);
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t id : g_Manager->GetElements())
    {
        GUIElement* element = CheckedObjectCast<GUIElement>(DereferencePPtr(id));
        if (element == nullptr || (mask & LayerBit(*element)) == 0 || !element->HitTest(p, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the first of equal z values, which is the lowest instance ID
        // because the set is ordered.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void RenderCameraGUILayer(Camera& camera)
{
    GameObject* go = camera.GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? static_cast<GUILayer*>(go->QueryComponentImplementation(kClassGUILayer)) : nullptr;
    // A disabled layer draws nothing, and queued changes then wait for another layer to draw.
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

IMPLEMENT_ENGINE_CLASS(GUIElement)
IMPLEMENT_ENGINE_CLASS(GUILayer)
