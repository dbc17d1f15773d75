// The controller asset: its constant's blocks, the animation set, its stored form.
#include "Runtime/Animation/AnimatorController.h"

#include <type_traits>
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Animation/StoredConstantSize.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Holds an animator controller's constant, the animation set built from it, its id-to-string table
// and its clip list. Transfer reads these in and checks the constant; AwakeFromLoad then builds
// the set from the constant and the clips. AdoptControllerConstant swaps in a new constant at run
// time and leaves the set null until the next AwakeFromLoad. The set is released before the
// constant it was built from goes away, and users are notified before either is dropped.
const uint32_t kControllerBlockSize = 4096;

kinemo::ControllerConstant* NewEmptyConstant(kinemo::memory::Allocator& allocator)
{
    return kinemo::NewInAllocator<kinemo::ControllerConstant>(allocator, 16);
}
}

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode)
    , m_Allocator(kControllerBlockSize)
{
}

AnimatorController::~AnimatorController()
{
    // Animators drop their binding while the constant and the set are still whole.
    NotifyUsers(kOnDidModifyAnimatorController);
    m_TOS.clear();
    ReleaseAnimationSet();
    m_Allocator.Reset();
    m_Controller = nullptr;
    m_AnimationClips.clear();
}

void AnimatorController::InitializeClass()
{
    // A motion change received by the controller is passed on to its own users as a controller
    // change.
    RegisterMessageCallback(
        kClassAnimatorController, kOnDidModifyMotion,
        [](void* receiver, int, MessageArgs&) {
            static_cast<AnimatorController*>(receiver)->NotifyUsers(kOnDidModifyAnimatorController);
        },
        0);
}

void AnimatorController::ReleaseAnimationSet()
{
    DestroyAnimationSetBindings(m_AnimationSet);
    m_AnimationSet = nullptr;
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An existing set is kept, so a repeated awake does nothing more. A null constant, including
    // one rejected by ValidateLoadedConstant, leaves the controller without a set.
    if (m_AnimationSet != nullptr || m_Controller == nullptr)
        return;
    LinkClipDependencies();
    std::vector<AnimationClip*> clips;
    for (const PPtr<AnimationClip>& reference : GetAnimationClips())
        clips.push_back(reference);
    m_AnimationSet = BuildAnimationSetBindings(m_Controller, clips);
}

std::string AnimatorController::LookupString(uint32_t id)
{
    const auto entry = m_TOS.find(id);
    return entry != m_TOS.end() ? entry->second : std::string();
}

void AnimatorController::AdoptControllerConstant(kinemo::ControllerConstant* constant, uint32_t size, const StoredStringMap& tos,
                                                 const ClipList& clips)
{
    NotifyUsers(kOnDidModifyAnimatorController);
    ReleaseAnimationSet();
    // Only the pointer changes hands. m_Allocator is not reset here, so memory it gave out earlier
    // stays until destruction or a failed validation.
    m_Controller = constant;
    m_ControllerSize = constant != nullptr ? size : 0;
    m_TOS = tos;
    m_AnimationClips = clips;
}

void AnimatorController::ValidateLoadedConstant(bool malformed)
{
    if (m_Controller == nullptr)
        return;
    // A malformed read fills error at once, which short-circuits the test below, so
    // CheckControllerConstant never walks a constant whose counts and arrays disagree.
    std::string error = malformed ? "a stored count does not match its array" : "";
    if (error.empty() && kinemo::CheckControllerConstant(*m_Controller, nullptr, error))
        return;
    ErrorStringObject("AnimatorController '" + std::string(GetName()) + "' has a broken constant (" + error +
                          "); it plays nothing.",
                      GetInstanceID());
    // Reset drops the constant's memory, so the pointer and size are cleared with it. The string
    // table and clip list stay as loaded.
    m_Allocator.Reset();
    m_Controller = nullptr;
    m_ControllerSize = 0;
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    bool malformed = false;
    // Reading and writing walk the real constant, type tree generation walks a scratch one, and
    // PPtr remapping skips both the constant and the strings. The field names and their order must
    // match between the first two branches.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        // Every record the constant points to is made as the walk meets it.
        malformed = TransferOwnedConstant(transfer, m_Controller, m_ControllerSize, m_Allocator, "m_Controller",
                                          &NewEmptyConstant, [](kinemo::ControllerConstant&, kinemo::memory::Allocator&) {});
        StoredStringTable table = StoredStringTable::From(m_TOS);
        transfer.Transfer(table, "m_TOS");
        if constexpr (TransferFunction::IsReading())
            m_TOS = table.ToMap();
    }
    else if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Type tree: described on a scratch constant.
        kinemo::memory::ChainedAllocator scratchAllocator(kControllerBlockSize);
        kinemo::TransferAllocatorScope scope(scratchAllocator);
        kinemo::ControllerConstant* scratch = NewEmptyConstant(scratchAllocator);
        transfer.Transfer(*scratch, "m_Controller");
        StoredStringTable table;
        transfer.Transfer(table, "m_TOS");
    }
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    // Validation waits until every field has been read, so a rejected constant does not cut the
    // read short.
    if constexpr (TransferFunction::IsReading())
        ValidateLoadedConstant(malformed);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)
INSTANTIATE_OBJECT_TRANSFER(AnimatorController)
IMPLEMENT_ENGINE_CLASS(AnimatorController)
