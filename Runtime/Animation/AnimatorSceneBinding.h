// Tying an animator's binding set to the scene under its root: transform
// channels, float and object-reference bindings and skeleton nodes bound to
// transforms and fields, defaults read from the scene, evaluated values written
// back with deferred notifications, and targets unbound when destroyed.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"

class Transform;

struct TransformPathEntry
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    int32_t skeletonIndex = -1;
};

enum TransformPathMode
{
    kPathsByNameIDs = 0,  // index: position in the avatar's skeleton name IDs
    kPathsBySkeleton = 1, // index: the skeleton node with the path's hash
};

struct BoundBindingSet
{
    AnimationArray<BoundBinding> transformBindings; // kind = channel, target object = the transform
    AnimationArray<BoundBinding> floatBindings;
    AnimationArray<BoundBinding> objectReferenceBindings;
    uint32_t transformChangeMask = 0;
    bool hasUITransform = false;
    // The animated values' layout and defaults, the skeleton's value bindings
    // (one per avatar skeleton node) and the layers' root-motion flags.
    kinemo::EvaluationConstantSet* evaluationData = nullptr;
    uint32_t transformValueBindingCount = 0;
    bool constantsMatchScene = false;
    int32_t rootPositionSlot = -1;
    int32_t rootRotationSlot = -1;
    int32_t rootScaleSlot = -1;
    // Objects the destroy listener was added to, to remove it again.
    AnimationArray<Object*> watched;
};

struct SkeletonTransformBindings
{
    struct Exposed
    {
        Transform* transform = nullptr;
        int32_t skeletonIndex = -1;
        int32_t poseIndex = -1;
    };
    AnimationArray<Transform*> nodes; // one per skeleton node
    uint32_t changeBits = 0;
    AnimationArray<Exposed> exposed;
    AnimationArray<Object*> watched;
};

void CollectTransformPaths(Transform& root, std::vector<TransformPathEntry>& entries, const kinemo::AvatarConstant& avatar,
                           TransformPathMode mode);

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const kinemo::AvatarConstant& avatar);
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const kinemo::AvatarConstant& avatar);
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings);

BoundBindingSet* BindAnimatorHierarchy(const AnimationSetBindings& set, Transform& root, const kinemo::AvatarConstant& avatar,
                                       const kinemo::ControllerConstant& controller, bool allowTrim);
BoundBindingSet* BindAnimatorOptimized(const AnimationSetBindings& set, Transform& root, const kinemo::AvatarConstant& avatar,
                                       const kinemo::ControllerConstant& controller, bool allowTrim);
void DestroyBoundBindingSet(BoundBindingSet* set);

// Inside the evaluation jobs: fields written, pending bits set, nothing sent.
void WriteSkeletonLocalPose(SkeletonTransformBindings& bindings, const kinemo::SkeletonPose& localPose);
void WriteTransformBindings(BoundBindingSet& set, const kinemo::ValueArray& values, Transform* skip);
// On the main thread.
bool HasRootTransformBinding(const BoundBindingSet& set);
void WriteRootTransformBindings(BoundBindingSet& set, const kinemo::ValueArray& values, Transform& root);
void WriteExposedTransforms(SkeletonTransformBindings& bindings, const kinemo::SkeletonPose& globalPose);
void SendBoundTransformChanges(Transform& root, const BoundBindingSet& set, const SkeletonTransformBindings* skeleton);
void WriteFloatBindings(BoundBindingSet& set, const kinemo::ValueArray& values);
void WriteObjectReferenceBindings(BoundBindingSet& set, const kinemo::ValueArray& values);
