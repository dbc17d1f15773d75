// Screen-space GUI components: GUIElement (class 133), the abstract base of
// GUIText and GUITexture, placed by its transform in fractions of a camera's
// view; the process-wide register of enabled elements; and GUILayer (class
// 92), through which a camera draws the registered elements after its scene
// and answers which element lies under a screen point.
#pragma once

#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"

class Camera;

class GUIElement : public Behaviour
{
    DECLARE_ENGINE_CLASS(GUIElement, Behaviour)

public:
    GUIElement(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }

    // Joining and leaving only queue: the register changes when a GUI layer draws.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element for a camera rectangle (pixels, y upward, origin 0).
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Left and bottom edges inside, right and top edges outside; NaN never hits.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};

// The instance IDs of the registered elements and the changes queued since
// they were last applied.
class GUIElementManager
{
public:
    struct Change
    {
        uint8_t add;
        int32_t instanceID;
    };

    void QueueChange(bool add, int32_t instanceID) { m_Pending.push_back({uint8_t(add ? 1 : 0), instanceID}); }
    void ApplyPendingChanges();
    const std::set<int32_t>& GetElements() const { return m_Elements; }
    const std::vector<Change>& GetPending() const { return m_Pending; }

private:
    std::set<int32_t> m_Elements;
    std::vector<Change> m_Pending;
};

// Exists from GUILayer's class initialisation to its clean-up; null otherwise.
GUIElementManager* GetGUIElementManager();

class GUILayer : public Behaviour
{
    DECLARE_ENGINE_CLASS(GUILayer, Behaviour)

public:
    GUILayer(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }

    // A GUI layer joins no manager: its camera looks it up.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    static void InitializeClass();
    static void CleanupClass();

    // Applies the queued changes, then draws the elements the camera's culling
    // mask sees, smallest local z first.
    void RenderGUILayer();
    // The element under the screen point with the largest local z, or null.
    GUIElement* HitTest(const Vector2f& screenPoint);
};

// The camera rectangle elements are placed in: the camera's pixel rectangle
// without the window origin.
Rectf GetGUICameraRect(const Camera& camera);

// What cameras call after their scene: the game object's GUI layer, when it
// has an enabled one, draws.
void RenderCameraGUILayer(Camera& camera);
