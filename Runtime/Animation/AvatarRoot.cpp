// The avatar root search.
#include "Runtime/Animation/AvatarRoot.h"

#include <cstring>
#include <zlib.h>
#include "Runtime/Animation/Kinemo/Skeleton.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// The register before any byte is hashed; AppendPathHash also takes it as the sign that no
// separator is due.
const uint32_t kRootState = 0xFFFFFFFFu;

const char* NameOf(Transform& transform) { return transform.GetGameObject().GetName(); }

uint32_t Update(uint32_t state, const char* bytes, size_t length)
{
    // zlib keeps the complemented register: complement in and out.
    return ~uint32_t(crc32(~state, reinterpret_cast<const Bytef*>(bytes), uInt(length)));
}
}

// Extends the parent's hash by one name, so no path string has to be built: "Hips" under the root
// hashes as "Hips", and "Spine" below it continues to "Hips/Spine".
uint32_t AppendPathHash(uint32_t parentState, const char* name)
{
    uint32_t state = parentState;
    if (state != kRootState)
        state = Update(state, "/", 1);
    return Update(state, name, std::strlen(name));
}

// Tries each child at most once, from start and around the end: with 3 children and start 2 the
// order is 2, 0, 1. With no children the loop is skipped, so the modulo never sees zero.
// childState is written only on a match.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentState, uint32_t wanted, int start, uint32_t& childState)
{
    const int count = transform.GetChildrenCount();
    for (int k = 0; k < count; ++k)
    {
        Transform* child = transform.GetChild((start + k) % count);
        if (child == nullptr)
            continue;
        const uint32_t state = AppendPathHash(parentState, NameOf(*child));
        // The wanted hash is a finished CRC, so the raw state is complemented before the
        // comparison.
        if (~state == wanted)
        {
            childState = state;
            return child;
        }
    }
    return nullptr;
}

// Counts the nodes below parentNode that have a transform at the same path, descending only
// through matches. The scan starts at the parent's own index, so children must follow their parent
// in the skeleton. Passing matched as the start hits at the first try when both sides list the
// same children in the same order.
int CountPathMatches(Transform& transform, const kinemo::Skeleton& skeleton, int32_t parentNode, uint32_t parentState)
{
    int n = 0, matched = 0;
    for (uint32_t j = uint32_t(parentNode < 0 ? 0 : parentNode); j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != parentNode)
            continue;
        uint32_t state = 0;
        if (Transform* child = FindChildByPathHash(transform, parentState, skeleton.m_ID[j], matched, state))
        {
            n += 1 + CountPathMatches(*child, skeleton, int32_t(j), state);
            ++matched;
        }
    }
    return n;
}

// Looks at direct children only. A child scores once per node of its name, so two nodes of equal
// name give it two points.
int CountNameMatches(Transform& transform, const kinemo::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameCount)
{
    int n = 0;
    const uint32_t nodes = skeleton.m_Count < nameCount ? skeleton.m_Count : nameCount;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        Transform* child = transform.GetChild(c);
        if (child == nullptr)
            continue;
        const char* name = NameOf(*child);
        const uint32_t hash = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
        for (uint32_t i = 0; i < nodes; ++i)
            n += nameIDs[i] == hash ? 1 : 0;
    }
    return n;
}

void CollectTransformsPreOrder(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
        if (Transform* child = transform.GetChild(c))
            CollectTransformsPreOrder(*child, out);
}

Transform* FindAvatarRoot(const kinemo::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameCount, Transform& start,
                          bool usePaths)
{
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    CollectTransformsPreOrder(start, candidates);
    int best = 0;
    Transform* result = nullptr;
    const int count = int(candidates.size());
    // Ends once the best score reaches the number of candidates left: of 10, a best of 6 after
    // index 3 is enough.
    for (int i = 0; i < count; ++i)
    {
        Transform& candidate = *candidates[size_t(i)];
        const int score = usePaths ? CountPathMatches(candidate, skeleton, 0, kRootState)
                                   : CountNameMatches(candidate, skeleton, nameIDs, nameCount);
        // The strict test keeps the earlier candidate on a tie, and pre-order puts a parent before
        // its descendants.
        if (score > best)
        {
            best = score;
            result = &candidate;
        }
        // A later candidate's subtree lies among the later candidates.
        if (best >= count - i - 1)
            break;
    }
    return result;
}
