// Optimising an animated character: its bone game objects that hold nothing
// but a transform are removed and the animator animates its avatar skeleton
// internally, keeping a flat list of exposed transforms; deoptimising rebuilds
// the bone hierarchy from the avatar's paths and default pose.
#pragma once

#include <string>
#include <vector>

class GameObject;
class Transform;

// Exposed names: paths relative to the game object, looked up after flattening.
void OptimizeTransformHierarchy(GameObject& gameObject, const std::vector<std::string>& exposedNames);
void DeoptimizeTransformHierarchy(GameObject& gameObject);
// Destroys every game object of the hierarchy that holds only its transform
// and is neither exposed nor an ancestor of a kept one.
void RemoveUnnecessaryTransforms(GameObject& gameObject, const std::vector<std::string>& exposedNames);
// Every descendant of the transform becomes a direct child of newParent, its
// world pose unchanged.
void FlattenTransformHierarchy(Transform& transform, Transform& newParent);
