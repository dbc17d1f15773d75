// Path and name lookups through the transform hierarchy.
#include "Runtime/Scene/TransformPathLookups.h"

#include <cstring>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Deeper nesting is cut off: a path of thousands of ".." steps must not exhaust the stack.
const int kMaxPathNesting = 2000;
// Number of FindRelativeTransformWithPath calls now on the stack, including those entered again
// through FindActiveTransformWithPath.
int g_PathNesting = 0;

// The destructor lowers the count on whichever return ends the call, so it is back to its old
// value once the outermost lookup returns.
struct NestingScope
{
    NestingScope() { g_PathNesting++; }
    ~NestingScope() { g_PathNesting--; }
};

// The game object's name equals the component (bytes [begin, begin + length)) exactly.
bool NameEquals(GameObject* gameObject, const char* component, size_t length)
{
    if (gameObject == nullptr)
        return false;
    const char* name = gameObject->GetName();
    // The lengths are compared first because the component is not terminated at its end: for
    // "Arm/Hand" it is the 3 bytes "Arm", and a name "Army" must not match it.
    return std::strlen(name) == length && std::memcmp(name, component, length) == 0;
}

bool IsActiveTransform(Transform* transform)
{
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActive();
}
}

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path)
{
    // Has to come before the test, so that the call being entered is counted: nesting 2000 still
    // searches, 2001 gives up with null.
    NestingScope nesting;
    if (g_PathNesting > kMaxPathNesting)
        return nullptr;

    // A trailing slash is harmless: "Arm/" matches the child "Arm", then resolves the empty rest
    // to that child itself.
    if (path[0] == '\0')
        return &transform;

    const char* componentEnd = std::strchr(path, '/');
    if (componentEnd == nullptr)
        componentEnd = path + std::strlen(path);

    // Two dots count as a step up only as a whole component; a name such as "..a" goes on to the
    // child search.
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        Transform* parent = transform.GetParent();
        // Going up from a root yields null, whether or not more path follows. Otherwise the rest
        // starts after the two dots and the slash, hence path + 3.
        if (parent == nullptr || path[2] == '\0')
            return parent;
        return FindRelativeTransformWithPath(*parent, path + 3);
    }

    // A slash at the start of the remaining path leaves this hierarchy. That includes a doubled
    // one: the rest of "a//b" after "a" is "/b", which is searched from the scene's roots.
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const size_t length = static_cast<size_t>(componentEnd - path);
    for (int i = 0; i < transform.GetChildrenCount(); i++)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr || !NameEquals(child->GetGameObjectPtr(), path, length))
            continue;
        // For the last component the first child of that name wins, in index order.
        if (*componentEnd == '\0')
            return child;
        // A child of the same name further on may hold the rest of the path.
        if (Transform* found = FindRelativeTransformWithPath(*child, componentEnd + 1))
            return found;
    }
    return nullptr;
}

Transform* MatchRootTransformPath(const char* path, GameObject& gameObject, bool absolute)
{
    const char* componentEnd = std::strchr(path, '/');
    if (componentEnd == nullptr)
        componentEnd = path + std::strlen(path);
    if (!NameEquals(&gameObject, path, static_cast<size_t>(componentEnd - path)))
        return nullptr;

    Component* component = gameObject.QueryTransform();
    if (component == nullptr)
        return nullptr;
    Transform* transform = static_cast<Transform*>(component);
    // In an absolute path the first component has to name an object without a parent.
    if (absolute && transform->GetParent() != nullptr)
        return nullptr;

    if (*componentEnd == '\0')
        return gameObject.IsActive() ? transform : nullptr;
    Transform* found = FindRelativeTransformWithPath(*transform, componentEnd + 1);
    return IsActiveTransform(found) ? found : nullptr;
}

Transform* FindActiveTransformWithPath(const char* path)
{
    bool absolute = false;
    if (path[0] == '/')
    {
        absolute = true;
        path++;
    }
    // Also catches a lone "/", which is empty once the slash is skipped.
    if (path[0] == '\0')
        return nullptr;

    GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // Both lists are circular with the head as a sentinel that owns no object, so an empty list is
    // one whose head points to itself.
    for (GameObjectListNode* head : {&lists->taggedHead, &lists->untaggedHead})
        for (GameObjectListNode* node = head->next; node != head; node = node->next)
            if (Transform* found = MatchRootTransformPath(path, *node->owner, absolute))
                return found;
    return nullptr;
}

Transform* FindTransformByNameRecursive(Transform& transform, const char* name)
{
    Transform* found = nullptr;
    transform.WalkSubtree([&](Transform& level, int) {
        GameObject* gameObject = level.GetGameObjectPtr();
        // Returning 0 lets the walk go on; kStopWalk ends it at the first match.
        if (gameObject == nullptr || std::strcmp(gameObject->GetName(), name) != 0)
            return 0;
        found = &level;
        return int(Transform::kStopWalk);
    });
    return found;
}

void AppendTransformPath(std::string& path, const char* name)
{
    if (path.empty())
        path = name;
    else
    {
        path += '/';
        path += name;
    }
}

std::string CalculateTransformPath(const Transform* transform, const Transform* root)
{
    std::string path;
    if (transform == nullptr || transform == root)
        return path;
    Transform* level = const_cast<Transform*>(transform);
    path = level->GetName();
    // If root is not an ancestor, or is null, the loop runs to the top of the hierarchy and the
    // path holds the names of all levels.
    for (Transform* parent = level->GetParent(); parent != nullptr && parent != root; parent = parent->GetParent())
        path = std::string(parent->GetName()) + "/" + path;
    return path;
}
