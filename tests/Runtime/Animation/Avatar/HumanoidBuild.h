// The synthetic humanoid built without a test fixture (the tests' fixture and
// the stored-avatar fuzz entry share it): its game objects, the description
// that maps them, and the avatar the builder makes of them.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Runtime/Animation/Avatar/HumanoidShape.h"

// The bone names of the synthetic humanoid, parents first.
const std::vector<std::string>& HumanoidBoneNames();
Transform& HumanoidTransformOf(GameObject& gameObject);
// Under a top-level game object of rootName: Hips at (0, 1, 0) and 19 more
// bones in T-pose (no Neck), each named as its human bone. Every game object
// made is added to made.
GameObject& MakeHumanoidHierarchy(const BodyShape& shape, const char* rootName, std::vector<InstanceID>& made);
// Every bone mapped to its own transform; the skeleton list holds every
// transform's name and local pose.
HumanDescription DescribeHumanoid(GameObject& body);
// The humanoid built into the avatar as a human avatar; the builder's message.
std::string BuildHumanoidInto(Avatar& avatar, GameObject& body);
