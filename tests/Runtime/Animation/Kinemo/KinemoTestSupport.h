// Test fixtures of the Kinemo runtime: controller constants described in a few
// lines (parameters by name, conditions, transitions, 1D and 2D trees with their
// precomputed pair data, states, machines, layers), skeletons from parent and
// ID lists, and the evaluation records that step a controller.
#pragma once

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Animation/Kinemo/AnimationSet.h"
#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinemo/ControllerBuilder.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"
#include "Runtime/Animation/Kinemo/KinemoAllocators.h"

namespace kinemo_test
{
using namespace kinemo;

// The ID of a name, as value and state IDs are formed.
uint32_t NameID(const char* name);

struct Parameter
{
    const char* name;
    uint32_t type;
};

class ConstantFactory
{
public:
    // Records go to the given allocator, by default the factory's own chain.
    explicit ConstantFactory(memory::Allocator* allocator = nullptr);

    memory::Allocator& Allocator() { return *m_Allocator; }

    ValueArrayConstant* Parameters(const std::vector<Parameter>& parameters);
    ValueArray* Defaults(const ValueArrayConstant* parameters);
    ConditionConstant* Condition(uint32_t mode, const char* parameter, float threshold = 0.0f, float exitTime = 0.0f);
    TransitionConstant* Transition(const std::vector<ConditionConstant*>& conditions, uint32_t destination, float duration,
                                   float offset = 0.0f, bool atomic = false, bool toSelf = false);
    // A root that blends one clip leaf per threshold by the parameter.
    BlendTreeConstant* Tree1d(const char* parameter, const std::vector<float>& thresholds, const std::vector<uint32_t>& clips);
    // A root of a 2D type over one clip leaf per position, with the pair data
    // the freeform types need (every child compared with every other).
    BlendTreeConstant* Tree2d(uint32_t type, const char* x, const char* y, const std::vector<Vector2f>& positions,
                              const std::vector<uint32_t>& clips);
    BlendTreeConstant* SingleClip(uint32_t clip) { return CreateSingleClipBlendTree(clip, *m_Allocator); }
    // trees: one per motion set, null for none.
    StateConstant* State(const char* name, const std::vector<TransitionConstant*>& transitions,
                         const std::vector<BlendTreeConstant*>& trees, float speed = 1.0f, bool ikOnFeet = false);
    StateMachineConstant* Machine(const std::vector<StateConstant*>& states,
                                  const std::vector<TransitionConstant*>& anyState = {}, uint32_t motionSets = 1,
                                  uint32_t defaultState = 0);
    LayerConstant* Layer(uint32_t machine, uint32_t motionSet = 0, bool syncedTiming = false);
    ControllerConstant* Controller(const std::vector<LayerConstant*>& layers, const std::vector<StateMachineConstant*>& machines,
                                   ValueArrayConstant* parameters);

    // A skeleton of parents (parents first) and IDs, with a pose of identities.
    Skeleton* MakeSkeleton(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids);

private:
    memory::ChainedAllocator m_Chain;
    memory::Allocator* m_Allocator;
};

// Bump allocation in a buffer that remembers how far it was filled.
class BlockAllocator : public memory::Allocator
{
public:
    BlockAllocator(void* buffer, uint32_t size)
        : m_InPlace(buffer, size)
        , m_Begin(reinterpret_cast<uintptr_t>(buffer))
        , m_End(m_Begin)
    {
    }
    void* Allocate(uint32_t size, uint32_t alignment) override;
    void Deallocate(void*) override {}
    size_t Used() const { return m_End - m_Begin; }

private:
    memory::InPlaceAllocator m_InPlace;
    uintptr_t m_Begin;
    uintptr_t m_End;
};

// A controller built by build(factory) into one block, its root record first, as
// a block read from outside holds it; used gets the bytes the block needs. Null
// when the block is too small or the build fails.
template<class Build>
ControllerConstant* BuildControllerBlock(void* block, size_t size, Build build, size_t* used = nullptr)
{
    const size_t rootSlot = (sizeof(ControllerConstant) + 15) / 16 * 16;
    if (size < rootSlot)
        return nullptr;
    BlockAllocator allocator(static_cast<uint8_t*>(block) + rootSlot, uint32_t(size - rootSlot));
    ConstantFactory factory(&allocator);
    ControllerConstant* built = build(factory);
    if (built == nullptr)
        return nullptr;
    if (used != nullptr)
        *used = rootSlot + allocator.Used();
    // A copy points where its source points: into the same block.
    return new (block) ControllerConstant(*built);
}

// Every leaf of the controller's states as (clip index, clip ID), the index the
// controller numbered it.
std::vector<std::pair<uint32_t, uint32_t>> ControllerLeaves(const ControllerConstant& controller);

// The freeform pair data of positions, as a controller's compiler stores it.
void FillFreeformData(Blend2dDataConstant& data, const std::vector<Vector2f>& positions, uint32_t type,
                      memory::Allocator& allocator);

// Every record one controller needs to be stepped and evaluated, for one
// animator, made by the runtime's own creators.
class ControllerRig
{
public:
    // clipLengths: seconds per clip ID (1 for an ID not given); an avatar
    // without skeletons, no bound values, clips without curves.
    explicit ControllerRig(const ControllerConstant& controller, const std::map<uint32_t, float>& clipLengths = {});
    // The given avatar, the set's clips and bindings; outputValues: the layout
    // of the animated values, defaults their values when no clip writes them.
    ControllerRig(const ControllerConstant& controller, const AvatarConstant& avatar, const AnimationSet& set,
                  const ValueArrayConstant* outputValues, const ValueArray* defaults, memory::Allocator* allocator = nullptr);
    ~ControllerRig();
    ControllerRig(const ControllerRig&) = delete;
    ControllerRig& operator=(const ControllerRig&) = delete;

    void Step(float deltaTime);
    // The controller step, the layer pipeline and the root's advance.
    void Evaluate(float deltaTime);

    ValueArray& Values() { return *m_ControllerMemory->m_Values; }
    bool& Bool(const char* name);
    float& Float(const char* name);
    int32_t& Int(const char* name);
    StateMachineMemory& Memory(uint32_t machine) { return *m_ControllerMemory->m_StateMachineMemory[machine]; }
    StateMachineOutput& Output(uint32_t machine) { return *ControllerScratch().m_StateMachineOutputArray[machine]; }
    GotoStateInfo& Goto(uint32_t layer) { return m_AvatarInput->m_GotoStateInfoArray[layer]; }
    AvatarInput& Input() { return *m_AvatarInput; }
    AvatarMemory& AvatarState() { return *m_AvatarMemory; }
    AvatarOutput& Result() { return *m_AvatarOutput; }
    ControllerMemory& ControllerState() { return *m_ControllerMemory; }
    AvatarWorkspace& Workspace() { return *m_AvatarWorkspace; }
    ControllerWorkspace& ControllerScratch() { return *m_AvatarWorkspace->m_ControllerWorkspace; }
    AnimationSetMemory& SetMemory() { return *m_SetMemory; }
    EvaluationConstantSet& Constants() { return m_Constants; }
    const AnimationSet& Set() const { return *m_Constants.m_AnimationSet; }

private:
    void Create(const ValueArrayConstant* outputValues);
    const ValueConstant& Find(const char* name) const;

    const ControllerConstant& m_Controller;
    memory::ChainedAllocator m_Chain;
    memory::Allocator& m_Allocator;
    std::vector<ClipMuscleConstant> m_Clips;
    AnimationSet* m_OwnSet = nullptr;
    AvatarConstant m_OwnAvatar;
    ValueArrayConstant* m_NoValues = nullptr;
    ValueArray* m_NoDefaults = nullptr;
    EvaluationConstantSet m_Constants;
    bool* m_LayerRootMotionFlags = nullptr;
    AvatarInput* m_AvatarInput = nullptr;
    AvatarMemory* m_AvatarMemory = nullptr;
    AvatarWorkspace* m_AvatarWorkspace = nullptr;
    AvatarOutput* m_AvatarOutput = nullptr;
    ControllerMemory* m_ControllerMemory = nullptr;
    AnimationSetMemory* m_SetMemory = nullptr;
};
}
