// Where an avatar's skeleton starts under an animator: the transform of the
// animator's subtree whose children match the most skeleton nodes, by path
// hashes grown one name at a time, or by the children's name hashes alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Transform;
namespace kinemo
{
struct Skeleton;
}

// Raw CRC-32 states (not complemented): the root's is 0xFFFFFFFF, a child's
// adds "/" (not below the root) and its name.
uint32_t AppendPathHash(uint32_t parentState, const char* name);
Transform* FindChildByPathHash(Transform& transform, uint32_t parentState, uint32_t wanted, int start, uint32_t& childState);
int CountPathMatches(Transform& transform, const kinemo::Skeleton& skeleton, int32_t parentNode, uint32_t parentState);
int CountNameMatches(Transform& transform, const kinemo::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameCount);
void CollectTransformsPreOrder(Transform& transform, std::vector<Transform*>& out);
// Null when no candidate matches any node.
Transform* FindAvatarRoot(const kinemo::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameCount, Transform& start,
                          bool usePaths);
