// Finding transforms by name: "/"-separated paths below a transform or from the
// scene's active game objects, a depth-first name search, and the reverse (the
// path of a transform below a root).
#pragma once

#include <string>

class GameObject;
class Transform;

// Names separated by "/" below the transform; ".." moves to the parent, a leading "/"
// searches from the scene's root objects. Inactive children are found too.
Transform* FindRelativeTransformWithPath(Transform& transform, const char* path);
// From any active game object of the scene (tagged ones first), or only from root
// objects for a path with a leading "/". Only active objects are returned.
Transform* FindActiveTransformWithPath(const char* path);
// The game object's name equals the path's first component and the rest resolves below
// it; for an absolute path the object must be a root. Only active objects count.
Transform* MatchRootTransformPath(const char* path, GameObject& gameObject, bool absolute);
// Depth first, the transform itself first, children in sibling order.
Transform* FindTransformByNameRecursive(Transform& transform, const char* name);
// Names from just below root down to the transform, joined by "/"; empty for null or root.
std::string CalculateTransformPath(const Transform* transform, const Transform* root);
// Appends "/" and the name, or assigns the name to an empty path.
void AppendTransformPath(std::string& path, const char* name);
