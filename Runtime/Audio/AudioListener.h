// AudioListener (class 81): the ears of the scene. Every frame (or fixed step)
// it hands its position, velocity and orientation to the kit as listener 0, and
// it carries the filters that act on everything routed through the listener
// effects branch ("FX_IgnoreVol") of the channel-group tree.
#pragma once

#include <cstdint>
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialization/TransferBase.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_ENGINE_CLASS(AudioListener, AudioBehaviour)

public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();

    // The game object's filter units join "FX_IgnoreVol" in component order.
    void ApplyFilters();
    // Audio shutdown: the built-in filters release their units.
    void Cleanup();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

private:
    void DoUpdate();
    void ResolveVelocityUpdateMode();

    Vector3f m_LastPosition;
    int32_t m_VelocityUpdateMode;
};
