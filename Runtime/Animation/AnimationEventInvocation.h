// The call of one animation event: the method of the event's name on every script
// component of the target's game object, with at most one argument.
#pragma once

struct AnimationEvent;
class AnimationState;
class Object;

// False when the target's game object is missing or inactive (nothing called).
// The target is the component whose game object receives the call.
bool InvokeAnimationEvent(AnimationEvent& event, AnimationState* state, Object& target);

// Where fired events go; null restores the script call. Tests install their own
// to observe the firing order without scripts.
typedef bool (*AnimationEventInvoker)(AnimationEvent& event, AnimationState* state, Object& target);
void SetAnimationEventInvoker(AnimationEventInvoker invoker);
