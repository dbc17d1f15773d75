// The operations every kind of kit shape shares, over its state, for the
// kit's .cpp files that define shape kinds.
#pragma once

#include <algorithm>
#include "Platform/PhysicsKit/internal/KitObjects.h"

namespace kit
{
// Joins a public shape interface to the ShapeState fields, so these overrides are written once for
// every Interface type. Pose changes call GeometryChanged, while group and material changes are
// only stored.
template<class Interface>
class ShapeImpl : public Interface, public ShapeState
{
public:
    NxActor& getActor() const override { return *actor; }
    // Only the low five bits are kept, so groups run from 0 to 31 and 33 is stored as 1.
    void setGroup(uint16_t value) override { group = value & 31; }
    uint16_t getGroup() const override { return group; }
    void setFlag(NxShapeFlag flag, bool value) override
    {
        const uint32_t before = flags;
        flags = value ? (flags | flag) : (flags & ~uint32_t(flag));
        // Geometry is refreshed only when the trigger bits go from none set to some set, or back;
        // changing one while another stays set does not count.
        if (((before ^ flags) & NX_TRIGGER_ENABLE) != 0 &&
            ((before & NX_TRIGGER_ENABLE) == 0) != ((flags & NX_TRIGGER_ENABLE) == 0))
            GeometryChanged();
    }
    // A flag made of several bits counts as set only when all of them are.
    bool getFlag(NxShapeFlag flag) const override { return (flags & flag) == uint32_t(flag); }
    uint32_t getFlags() const override { return flags; }
    void setLocalPose(const NxMat34& pose) override
    {
        if (!pose.IsFinite())
            return;
        localPose = pose;
        GeometryChanged();
    }
    NxMat34 getLocalPose() const override { return localPose; }
    void setGlobalPose(const NxMat34& pose) override
    {
        if (!pose.IsFinite())
            return;
        // Kept relative to the actor, so the actor's pose times localPose gives back the requested
        // world pose.
        localPose = actor->getGlobalPose().GetInverseRT() * pose;
        GeometryChanged();
    }
    NxMat34 getGlobalPose() const override { return ShapeState::GetGlobalPose(); }
    void getWorldBounds(NxBounds3& bounds) const override
    {
        bounds.setEmpty();
        const NxMat34 pose = ShapeState::GetGlobalPose();
        // Without a Bullet shape the bounds shrink to the single point at the shape's origin.
        if (btShape == nullptr)
        {
            bounds.include(pose.t);
            return;
        }
        btVector3 minimum, maximum;
        btShape->getAabb(GetWorldTransform(), minimum, maximum);
        bounds.min = FromBt(minimum);
        bounds.max = FromBt(maximum);
    }
    void setMaterial(NxMaterialIndex index) override { material = index; }
    NxMaterialIndex getMaterial() const override { return material; }
    bool raycast(const NxRay& worldRay, float maxDist, uint32_t, NxRaycastHit& hit, bool) const override
    {
        // Written as a negation so that a NaN distance is refused along with zero and negative
        // ones.
        if (btShape == nullptr || !(maxDist > 0.0f))
            return false;
        actor->GetScene().Prepare();
        // The cap keeps the end point finite when a caller passes the largest float as its range.
        const float distance = std::min(maxDist, 1e18f);
        const btVector3 from = ToBt(worldRay.orig);
        const btVector3 to = from + ToBt(worldRay.dir) * distance;
        return actor->GetScene().RayCastShape(*this, from, to, hit);
    }
    NxCCDSkeleton* getCCDSkeleton() const override { return ccdSkeleton; }
    void setCCDSkeleton(NxCCDSkeleton* skeleton) override
    {
        ccdSkeleton = skeleton;
        actor->MarkDirty();
    }
};
}
