// The fixed human model: names of the body bones and muscles, fingers,
// phalanges and finger muscles, the maps between bones and muscles, the
// required bones, the default axes of every bone, the default bone masses,
// the orientation offsets of the four IK goals and the names of a clip's 134
// human curve slots.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/Xform.h"

namespace kinemo
{
struct Human;

// One bone's default axes: pre-rotation, main axis, limits in degrees, signs,
// type and axis code.
struct DefaultAxes
{
    float preQ[4];
    float mainAxis[4];
    float lowerLimit[4];
    float upperLimit[4];
    float signs[4];
    int32_t type;
    int32_t axisCode;
};

namespace human
{
const uint32_t kRequiredBoneMask = 0x7E4FF;

const char* BoneName(uint32_t bone);
const char* MuscleName(uint32_t muscle);
// -1 for a bone above 23, a DoF above 2 (both unsigned) or a DoF without muscle.
int32_t MuscleFromBone(uint32_t bone, uint32_t dof);
int32_t BoneFromMuscle(uint32_t muscle);
bool RequiredBone(uint32_t bone);
const DefaultAxes& BoneDefaultAxes(uint32_t bone);
// Relative masses per body bone, in bone order.
const float* DefaultBoneMasses();
void GetGoalOrientationOffset(uint32_t goal, float4& offset);
// Length of the axes of the skeleton node the foot maps to.
float GetFootLength(const Human& human, bool left);
// The binding name of a clip's human curve slot 0-133 (null past them).
const char* ClipSlotName(uint32_t slot);
}

namespace hand
{
const char* FingerName(uint32_t finger);
const char* PhalangeName(uint32_t phalanx);
const char* FingerMuscleName(uint32_t muscle);
int32_t MuscleFromBone(uint32_t bone, uint32_t dof);
int32_t BoneFromMuscle(uint32_t muscle);
const DefaultAxes& BoneDefaultAxes(uint32_t bone);
}
}
