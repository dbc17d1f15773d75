// Wind zones: wind along a zone's forward axis everywhere (directional) or away
// from its position within a radius (spherical), with a strength that pulses
// over time and slowly over space. Enabled zones sit in one list whose summed
// wind trees and particles read.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Camera/IntrusiveList.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Scene/Behaviour.h"

enum WindZoneMode
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

class WindZone : public Behaviour
{
    DECLARE_ENGINE_CLASS(WindZone, Behaviour)

public:
    WindZone(MemLabelId label, ObjectCreationMode mode);
    ~WindZone() override;
    DECLARE_OBJECT_SERIALIZE()

    void AddToManager() override;
    void RemoveFromManager() override;

    // The zone's wind on the box at the time: direction times main strength in
    // xyz, turbulence in w, all scaled by the pulse (and the radius fade).
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    IntrusiveListLink<WindZone> m_ListLink;
    typedef IntrusiveList<WindZone, &WindZone::m_ListLink> List;

private:
    int m_Mode = kWindZoneDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
};

// The enabled zones, in the order they became active.
WindZone::List& GetWindZones();
// The summed wind of every active zone on the box; time is the time since the
// level was loaded.
Vector4f ComputeWindForceAt(const AABB& bounds, float time);
