// AnimatorController (class 91): the controller asset that owns its compiled
// constant. The constant lives in the controller's own chain of blocks, read
// from the file (or built there by the data writer's builders); the animation
// set is built from it and the clips when the controller awakes.
#pragma once

#include <cstdint>
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StoredStringTable.h"

class AnimatorController : public RuntimeAnimatorController
{
    DECLARE_ENGINE_CLASS(AnimatorController, RuntimeAnimatorController)

public:
    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorController() override;

    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const kinemo::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    AnimationSetBindings* GetAnimationSet() override { return m_AnimationSet; }
    ClipList GetAnimationClips() override { return m_AnimationClips; }
    std::string LookupString(uint32_t id) override;
    ClipList GetClipsToLink() override { return m_AnimationClips; }

    // The builders make the constant in this allocator; the controller then
    // adopts it with its size, its table of strings and its clips. Any set
    // built before is freed (after the users are told).
    kinemo::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void AdoptControllerConstant(kinemo::ControllerConstant* constant, uint32_t size, const StoredStringMap& tos,
                                 const ClipList& clips);
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const StoredStringMap& GetTOS() const { return m_TOS; }

private:
    // After a read: a constant that fails the check is dropped with an error
    // naming the controller.
    void ValidateLoadedConstant(bool malformed);
    void ReleaseAnimationSet();

    ClipList m_AnimationClips;
    kinemo::memory::ChainedAllocator m_Allocator;
    kinemo::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    AnimationSetBindings* m_AnimationSet = nullptr;
    StoredStringMap m_TOS;
};
