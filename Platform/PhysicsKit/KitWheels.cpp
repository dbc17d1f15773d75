// Wheels: a ray-cast suspension along the wheel shape's negative Y axis, a
// spring-damper pushing the body up at the contact, and tire forces from the
// extremum/asymptote curves of the longitudinal and lateral slip. The wheel
// spins about its X axis from motor and brake torque and the road's reaction.
#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
// Runs one step of wheel physics for the actor's body. Each wheel shape casts a ray down its
// steered frame, turns the nearest hit into a suspension load and two tire forces, then integrates
// its own axle speed. The forces only accumulate on the Bullet body, while axle speed and
// compression persist per shape in m_Wheels and feed the next step's slip and damper terms. Both
// rates and force limits divide by dt, so a step of zero or less is turned away at once.
void Actor::SimulateWheels(float dt)
{
    if (m_WheelCount == 0 || !IsSimulated() || dt <= 0.0f)
        return;
    int wheelCount = 0;
    for (ShapeState* shape : m_Shapes)
        wheelCount += shape->self->is(NX_SHAPE_WHEEL) ? 1 : 0;
    if (wheelCount == 0)
        return;
    // Each wheel answers for an equal part of the body: 1000 mass units on four wheels give 250
    // each. The count must be complete before the main loop, and the return above keeps it from
    // being zero.
    const float massShare = m_Mass / float(wheelCount);

    for (ShapeState* shape : m_Shapes)
    {
        NxWheelShape* wheel = shape->self->isWheel();
        if (wheel == nullptr)
            continue;
        NxWheelShapeDesc values;
        wheel->saveToDesc(values);
        WheelRuntime& state = m_Wheels[shape];

        // The wheel frame, turned by the steer angle about its up axis.
        NxMat34 pose = shape->GetGlobalPose();
        Matrix3x3f steer;
        steer.SetAxisAngle(Vector3f(0.0f, 1.0f, 0.0f), values.steerAngle);
        // Multiplying on the right steers about the wheel's own Y axis, so a tilted body tilts the
        // steering axis with it.
        pose.M *= steer;
        const btVector3 up = ToBt(pose.M.GetColumn(1));
        const btVector3 axle = ToBt(pose.M.GetColumn(0));
        const btVector3 centre = ToBt(pose.t);
        const float reach = values.suspensionTravel + values.radius;

        NxRaycastHit best;
        bool grounded = false;
        if (reach > 0.0f)
        {
            std::vector<ShapeState*> candidates;
            const btVector3 end = centre - up * reach;
            btVector3 lo = centre, hi = centre;
            lo.setMin(end);
            hi.setMax(end);
            // The box around the ray only gathers candidates; the exact ray test below decides.
            m_Scene.CollectShapes(lo, hi, NX_ALL_SHAPES, 0xFFFFFFFFu, true, candidates);
            for (ShapeState* candidate : candidates)
            {
                // The ray starts at the wheel's centre, where the body's own shapes could
                // otherwise be taken for ground.
                if (candidate->actor == this || candidate->IsTrigger() || !m_Scene.ShapesCollide(*shape, *candidate))
                    continue;
                NxRaycastHit hit;
                if (m_Scene.RayCastShape(*candidate, centre, end, hit) && (!grounded || hit.distance < best.distance))
                {
                    best = hit;
                    grounded = true;
                }
            }
        }

        float driveForce = 0.0f;
        state.hasContact = grounded;
        state.contactShape = grounded ? best.shape : nullptr;
        if (grounded)
        {
            // With travel 0.3 and radius 0.4 the reach is 0.7: a hit at 0.5 compresses by 0.2, one
            // at 0.35 is capped at 0.3.
            const float compression = std::clamp(reach - best.distance, 0.0f, values.suspensionTravel);
            const float compressionSpeed = (compression - state.previousCompression) / dt;
            state.previousCompression = compression;
            const NxSpringDesc& spring = values.suspension;
            // targetValue is a fraction of the travel. The floor at zero lets the suspension push
            // but never pull the body to the ground.
            const float load = std::max(0.0f, spring.spring * (compression - spring.targetValue * values.suspensionTravel) +
                                                  spring.damper * compressionSpeed);
            const btVector3 contact = ToBt(best.worldImpact);
            const btVector3 normal = ToBt(best.worldNormal);
            // Bullet takes both the force point and the velocity point as world-axis offsets from
            // the centre of mass.
            const btVector3 relative = contact - m_Body->getCenterOfMassPosition();
            m_Body->applyForce(up * load, relative);

            // Tire directions on the ground plane.
            btVector3 lateral = axle - normal * axle.dot(normal);
            lateral = lateral.length2() > SIMD_EPSILON ? lateral.normalized() : axle;
            // This cross order makes forward +Z for an upright, unsteered wheel, the way a
            // positive axle speed rolls it.
            const btVector3 forward = lateral.cross(normal).normalized();
            const btVector3 velocity = m_Body->getVelocityInLocalPoint(relative);
            const float longitudinalSpeed = velocity.dot(forward);
            const float lateralSpeed = velocity.dot(lateral);
            // At 10 rad/s, radius 0.5 and road speed 4, the slip velocity is 1, or 0.25 as a
            // ratio. The 0.1 floor keeps the ratio finite at standstill.
            float longitudinalSlip = state.axleSpeed * values.radius - longitudinalSpeed;
            float lateralSlip = -lateralSpeed;
            if ((values.wheelFlags & NX_WF_INPUT_LNG_SLIPVELOCITY) == 0)
                longitudinalSlip /= std::max(std::fabs(longitudinalSpeed), 0.1f);
            if ((values.wheelFlags & NX_WF_INPUT_LAT_SLIPVELOCITY) == 0)
                lateralSlip = std::atan2(lateralSlip, std::max(std::fabs(longitudinalSpeed), 0.1f));

            // Forces from the curves, never more than what stops the slip within the step.
            const float stopLongitudinal = massShare * std::fabs(state.axleSpeed * values.radius - longitudinalSpeed) / dt;
            const float stopLateral = massShare * std::fabs(lateralSpeed) / dt;
            float longitudinalForce = values.longitudalTireForceFunction.hermiteEval(longitudinalSlip);
            float lateralForce = values.lateralTireForceFunction.hermiteEval(lateralSlip);
            longitudinalForce = std::clamp(longitudinalForce, -stopLongitudinal, stopLongitudinal);
            lateralForce = std::clamp(lateralForce, -stopLateral, stopLateral);
            m_Body->applyForce(forward * longitudinalForce + lateral * lateralForce, relative);
            driveForce = longitudinalForce;

            state.contact.contactPoint = best.worldImpact;
            state.contact.contactNormal = best.worldNormal;
            state.contact.longitudalDirection = FromBt(forward);
            state.contact.lateralDirection = FromBt(lateral);
            state.contact.contactForce = load;
            state.contact.longitudalSlip = longitudinalSlip;
            state.contact.lateralSlip = lateralSlip;
            state.contact.longitudalImpulse = longitudinalForce * dt;
            state.contact.lateralImpulse = lateralForce * dt;
            state.contact.otherShapeMaterialIndex = best.materialIndex;
            state.contact.contactPosition = best.distance - values.radius;
        }
        else
        {
            // In the air only the compression is reset, so landing damps from zero; the contact
            // record keeps its last values, and hasContact tells whether they are current.
            state.previousCompression = 0.0f;
        }

        // Spin: motor drives, the road reacts, brakes hold without reversing.
        const float inverseInertia = values.inverseWheelMass / std::max(values.radius * values.radius, 1e-6f);
        float spin = state.axleSpeed + dt * inverseInertia * (values.motorTorque - driveForce * values.radius);
        const float brake = dt * inverseInertia * values.brakeTorque;
        // Braking comes after motor and road torque and stops at zero: a spin of 2 with a brake
        // step of 3 ends at 0, not -1.
        spin = spin > 0.0f ? std::max(0.0f, spin - brake) : std::min(0.0f, spin + brake);
        state.axleSpeed = spin;
        if (values.motorTorque != 0.0f)
            m_Body->activate(true);
    }
}
}
