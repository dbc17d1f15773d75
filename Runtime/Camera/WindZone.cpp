// Wind zones and the active-zone list.
#include "Runtime/Camera/WindZone.h"

#include <cmath>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Keeps the active zones in one intrusive list and turns each zone's settings into a force on a
// box. Activation links a zone; deactivation and destruction unlink it. ComputeWindForceAt walks
// the list and adds up what ComputeWindForce returns, so a zone that has no influence answers with
// zeros. The links sit inside the zones themselves, so a zone has to leave the list before its
// memory goes.
WindZone::List s_Zones;

float SquaredDistanceToBox(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // An axis on which the point lies between the two faces adds nothing, so a point inside
        // the box is at distance 0. A point 3 outside on x and 4 outside on y gives 9 + 16 = 25.
        const float low = box.m_Center[i] - box.m_Extent[i], high = box.m_Center[i] + box.m_Extent[i];
        const float outside = point[i] < low ? low - point[i] : point[i] > high ? point[i] - high : 0.0f;
        sum += outside * outside;
    }
    return sum;
}
}

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

WindZone::~WindZone() { s_Zones.Remove(*this); }

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

IMPLEMENT_OBJECT_SERIALIZE(WindZone)
IMPLEMENT_ENGINE_CLASS(WindZone)

void WindZone::AddToManager()
{
    // Re-activation moves the zone to the end.
    s_Zones.Remove(*this);
    s_Zones.PushBack(*this);
}

void WindZone::RemoveFromManager() { s_Zones.Remove(*this); }

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& center = bounds.m_Center;
    // The position shifts the phase, so distant places pulse out of step. At frequency 0.01 the
    // first cosine repeats after 200 seconds.
    const float phase = center.z * 0.1f + center.x * 0.1f + time * 3.1415927f * m_WindPulseFrequency;
    // The averaged cosines stay within about -1 to 1, so a magnitude of 0.5 keeps the pulse near
    // 0.5 to 1.5.
    const float pulse =
        m_WindPulseMagnitude * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f) + 1.0f;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    if (transform == nullptr)
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f d = Normalize(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
        return Vector4f(d.x * m_WindMain * pulse, d.y * m_WindMain * pulse, d.z * m_WindMain * pulse, m_WindTurbulence * pulse);
    }
    const Vector3f position = transform->GetPosition();
    // Distance is taken to the nearest point of the box, not its center: 10 away with radius 20
    // gives 1 - 100 / 400 = 0.75.
    const float fade = 1.0f - SquaredDistanceToBox(position, bounds) / (m_Radius * m_Radius);
    // The negated test also catches NaN, which a radius of 0 gives for a zone inside the box (0 /
    // 0).
    if (!(fade > 0.0f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f toTarget = Vector3f(center.x, center.y + 0.5f * bounds.m_Extent.y, center.z) - position;
    const float length = Magnitude(toTarget);
    // A target at the zone's own position has no direction: only turbulence blows.
    const Vector3f d = length > 0.0f ? toTarget / length : Vector3f(0.0f, 0.0f, 0.0f);
    const float scale = pulse * fade;
    return Vector4f(d.x * m_WindMain * scale, d.y * m_WindMain * scale, d.z * m_WindMain * scale, m_WindTurbulence * scale);
}

WindZone::List& GetWindZones() { return s_Zones; }

Vector4f ComputeWindForceAt(const AABB& bounds, float time)
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const WindZone* zone = s_Zones.GetHead(); zone != nullptr; zone = WindZone::List::GetNext(*zone))
    {
        const Vector4f force = zone->ComputeWindForce(bounds, time);
        sum = Vector4f(sum.x + force.x, sum.y + force.y, sum.z + force.z, sum.w + force.w);
    }
    return sum;
}
