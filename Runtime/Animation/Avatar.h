// Avatar (class 90): the asset that tells an animator what skeleton it drives.
// It owns one avatar constant, copied into one block of its own allocator, the
// table from path hashes back to transform paths, and the list of animators
// told "OnDidModifyAvatar" when the constant changes, loads or goes away. The
// queries and tunings of its human part are here too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Animation/StoredStringTable.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"
#include "Runtime/Serialization/TransferBase.h"

class Avatar : public NamedObject
{
    DECLARE_ENGINE_CLASS(Avatar, NamedObject)

public:
    typedef StoredStringMap TOSMap;

    Avatar(MemLabelId label, ObjectCreationMode mode);
    ~Avatar() override;

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A human constant's map from human to avatar nodes gets one entry per human node.
    void CheckConsistency() override;

    // Copies the constant into the avatar's own block (the caller keeps its
    // own) and the path table, then tells the users.
    void SetAvatarConstant(const kinemo::AvatarConstant& constant, const TOSMap& tos);
    kinemo::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    const TOSMap& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    ObjectUserList& GetUsers() { return m_AvatarUsers; }

    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const { return m_Avatar != nullptr && m_Avatar->IsHuman(); }
    bool HasRootMotion() const { return m_Avatar != nullptr && m_Avatar->HasRootMotion(); }
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // Human bones 0-53 (body, left fingers, right fingers) to human skeleton nodes; -1 when unmapped.
    int GetHumanSkeletonNodeIndex(int bone) const;
    float GetAxisLength(int bone) const;
    kinemo::float4 GetPreRotation(int bone) const;
    kinemo::float4 GetPostRotation(int bone) const;
    kinemo::float4 GetLimitSign(int bone) const;
    // The bone's rotation q under parent rotation p with its roll about the bone's x axis removed.
    kinemo::float4 GetZYPostQ(int bone, const kinemo::float4& parentQ, const kinemo::float4& q) const;
    // The rotation of muscle values uvw (twist-then-swing, no pre or post rotation).
    kinemo::float4 GetZYRoll(int bone, const kinemo::float4& uvw) const;
    // Degrees; in place, with no notification.
    void SetMuscleMinMax(int muscle, float minimum, float maximum);
    // 0 arm twist, 1 forearm twist, 2 upper-leg twist, 3 leg twist, 4 arm
    // stretch, 5 leg stretch, 6 feet spacing.
    void SetParameter(int parameter, float value);

private:
    // The axes of a bone's human node, null without.
    kinemo::Axes* GetHumanBoneAxes(int bone) const;
    // After a read: the index map repaired, then the whole constant checked;
    // a constant that fails is dropped with an error naming the avatar.
    void ValidateLoadedConstant(bool malformed);
    void ResetConstant();

    kinemo::memory::ChainedAllocator m_AvatarAllocator;
    kinemo::AvatarConstant* m_Avatar = nullptr;
    TOSMap m_TOS;
    uint32_t m_AvatarSize = 0;
    ObjectUserList m_AvatarUsers;
};
