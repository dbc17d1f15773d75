// One frame of target matching: bends the frame's root delta so that the
// matched body part moves the given share of the way to the requested
// position and rotation.
#pragma once

#include "Runtime/Animation/Kinemo/Xform.h"

struct TargetMatchRequest
{
    kinemo::float4 position;       // world, w 0
    kinemo::float4 rotation;       // world
    kinemo::float4 positionWeight; // per axis, in the frame of the root after the frame
    float rotationWeight = 0.0f;
};

// avatar: the root before the frame; delta: the frame's root delta, changed in
// place; part: the matched part relative to the root after the frame (its
// translation already in the human scale); weight: the share of the remaining
// error this frame removes (1 lands on the target).
void ApplyTargetMatch(const kinemo::xform& avatar, const kinemo::xform& part, const TargetMatchRequest& request, float weight,
                      kinemo::xform& delta);
