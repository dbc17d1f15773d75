// Key editing shared by clips and scripts: cutting a time range out of curves,
// loop keys, quaternion continuity, smoothed tangents, script key insertion and
// moves, and merging a float curve into one component of a vector curve.
#pragma once

#include "Runtime/Core/Math/AnimationCurve.h"

class AnimationClip;

// Copies the rotation, position, scale and float curves of the source between a
// and b into the destination (times made relative to a), optionally with a loop key.
void CutClipCurves(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopKey);

template<class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float begin, float end);
template<class T>
void AddLoopKey(AnimationCurveTpl<T>& curve, float time);
void MakeLastQuaternionKeyContinuous(AnimationCurveQuat& curve);
// Both slopes of key k from its neighbours, weighted by w.
template<class T>
void SmoothTangents(AnimationCurveTpl<T>& curve, int k, float w);
// The script AddKey: inserts in time order (-1 for a used time) and smooths the neighbours.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
// The script MoveKey: -1 when the key could not be inserted.
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key);

// Component j of the vector curve takes the float curve's keys (times merged).
template<class T>
void SetComponentCurve(const AnimationCurve& floatCurve, int component, AnimationCurveTpl<T>& vectorCurve);
// Removes sign flips (each key against the one before, the first against the
// last) and recomputes every slope.
void MakeQuaternionKeysContinuous(AnimationCurveQuat& curve);
