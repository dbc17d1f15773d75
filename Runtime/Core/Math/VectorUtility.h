// Vector helpers built on the rotation math: perpendiculars, orthonormalisation,
// stepping and turning towards targets, vector slerp and robust normalisation.
#pragma once

#include "Runtime/Core/Math/Vector3.h"

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// a normalised (x axis when too short); b made perpendicular to a and normalised.
void OrthoNormalize(Vector3f* a, Vector3f* b);
// Steps current towards target by at most maxDelta.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);
// Turns current towards target by at most maxRadiansDelta and steps its length by at most maxMagnitudeDelta.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
// Spherical interpolation of directions with linearly interpolated lengths; t unclamped.
Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t);
// Normalisation that survives huge and tiny components; k and m give 1/|v| = k/m.
Vector3f NormalizeRobust(const Vector3f& v, float& k, float& m);
Vector3f NormalizeRobustInvLength(const Vector3f& v, float& invLength);
