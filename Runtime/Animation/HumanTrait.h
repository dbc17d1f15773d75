// The humanoid vocabulary: 54 bones (24 body bones, then 15 finger bones per
// hand) and 92 muscles (52 body muscles, then 20 per hand), their names,
// parents, the muscles of each bone, the required bones and the default
// muscle ranges.
#pragma once

#include <string>
#include <vector>

class Avatar;

namespace HumanTrait
{
const int kBoneCount = 54;
const int kMuscleCount = 92;

void InitializeNames();
void CleanupNames();
std::vector<std::string> GetMuscleNames();
std::vector<std::string> GetBoneNames();

int GetBodyBoneCount();
std::string GetBodyBoneName(int index);
int GetHandBoneCount();
std::string GetLeftHandBoneName(int index);
std::string GetRightHandBoneName(int index);
// "Left " or "Right ", then finger and phalanx ("Left Thumb Proximal"); the
// bare prefix past bone 14.
std::string HandBoneName(int bone, bool left);
// "Left " or "Right ", then finger and muscle ("Right Index Spread"); the bare
// prefix past muscle 19.
std::string HandMuscleName(int muscle, bool left);

int BoneFromMuscle(int muscle);
int MuscleFromBone(int bone, int dof);
bool RequiredBone(int bone);
int GetRequiredBoneCount();
int GetParentBone(int bone);
bool HasCollider(const Avatar& avatar, int bone);
// Degrees; 0 outside the muscles.
float GetMuscleDefaultMin(int muscle);
float GetMuscleDefaultMax(int muscle);
}
