// Controller constants, skeletons and stepping records for the Kinemo tests.
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <zlib.h>
#include "Runtime/Animation/Kinemo/AvatarPipeline.h"
#include "Runtime/Animation/Kinemo/ControllerEvaluation.h"

namespace kinemo_test
{
namespace
{
// Builds small controller and skeleton constants in memory, then the records needed to run them.
// The factory methods work bottom up: conditions go into transitions, transitions and trees into
// states, states into machines, and machines with layers and parameters into a controller, with
// the records drawn from one allocator. ControllerRig takes a finished controller, makes its
// memory, input, workspace and output once and reuses them, so state carries over from one step to
// the next. Between steps a test changes parameters through references looked up by name hash. The
// rig keeps only a reference to the controller, which must outlive it.
template<class T>
void Fill(OffsetArray<T>& array, const std::vector<T>& values, memory::Allocator& allocator)
{
    array.size = uint32_t(values.size());
    T* data = NewArrayInAllocator<T>(allocator, array.size, ArrayAlignment<T>());
    // Elements are assigned one by one, not copied as raw bytes, because some of them (the
    // neighbour lists) hold offset pointers, and assignment makes a copy point where its source
    // points.
    for (uint32_t i = 0; i < array.size; ++i)
        data[i] = values[i];
    array.data.Set(data);
}

// The records are linked, not copied: a later change to a record shows through the array, one
// record can sit in several arrays, and the records must live as long as the array.
template<class T>
void PointAt(OffsetArray<OffsetPtr<T>>& array, const std::vector<T*>& records, memory::Allocator& allocator)
{
    array.size = uint32_t(records.size());
    OffsetPtr<T>* pointers = NewArrayInAllocator<OffsetPtr<T>>(allocator, array.size);
    for (uint32_t i = 0; i < array.size; ++i)
        pointers[i].Set(records[i]);
    array.data.Set(pointers);
}

// A tree of one root over one leaf per clip.
BlendTreeConstant* RootOverLeaves(BlendTreeNodeConstant* root, const std::vector<uint32_t>& clips, memory::Allocator& allocator)
{
    // The root takes index 0, so child indices start at 1: clips {7, 8, 9} give the nodes root, 7,
    // 8, 9 and the child indices {1, 2, 3}.
    std::vector<BlendTreeNodeConstant*> nodes{root};
    std::vector<uint32_t> children;
    for (uint32_t clip : clips)
    {
        BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(allocator, 4);
        leaf->m_ClipID = clip;
        leaf->m_Duration = 1.0f;
        // Read before the push, the node count is the index this leaf is about to take; after it,
        // the index would be one too high.
        children.push_back(uint32_t(nodes.size()));
        nodes.push_back(leaf);
    }
    // With no clips the root becomes the tree's only node and its child list has size 0.
    Fill(root->m_ChildIndices, children, allocator);
    BlendTreeConstant* tree = NewInAllocator<BlendTreeConstant>(allocator, 4);
    PointAt(tree->m_NodeArray, nodes, allocator);
    return tree;
}

float Length(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}

// Raises the fill mark to the end of the block just handed out. Because the mark is an address and
// not a sum of sizes, alignment padding counts as used: in a buffer aligned to 16, 10 bytes and
// then 8 bytes aligned to 16 end at 16 + 8 = 24.
void* BlockAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    void* memory = m_InPlace.Allocate(size, alignment);
    // A failed allocation passes null on to the caller and leaves the mark where it was.
    if (memory != nullptr)
        m_End = std::max(m_End, reinterpret_cast<uintptr_t>(memory) + size);
    return memory;
}

// The CRC-32 covers the characters without the terminating null, so case matters and the name must
// not be null.
uint32_t NameID(const char* name) { return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)))); }

// Without an allocator the records come from the factory's own chain and must not be used after
// the factory is gone. An allocator passed in is only borrowed and has to outlive the factory's
// use of it.
ConstantFactory::ConstantFactory(memory::Allocator* allocator)
    : m_Chain(16384)
    , m_Allocator(allocator != nullptr ? allocator : &m_Chain)
{
}

ValueArrayConstant* ConstantFactory::Parameters(const std::vector<Parameter>& parameters)
{
    std::vector<uint32_t> types;
    for (const Parameter& parameter : parameters)
        types.push_back(parameter.type);
    ValueArrayConstant* constant = CreateValueArrayConstant(types.data(), uint32_t(types.size()), *m_Allocator);
    // Entry i of the constant is taken to be parameters[i], which keeps each ID with the type that
    // was passed at the same position.
    for (uint32_t i = 0; i < constant->m_ValueArray.size; ++i)
        constant->m_ValueArray[i].m_ID = NameID(parameters[i].name);
    return constant;
}

// Each call makes a separate value array, so writing to one result leaves the defaults that
// Controller makes for itself unchanged.
ValueArray* ConstantFactory::Defaults(const ValueArrayConstant* parameters) { return CreateValueArray(parameters, *m_Allocator); }

ConditionConstant* ConstantFactory::Condition(uint32_t mode, const char* parameter, float threshold, float exitTime)
{
    ConditionConstant* condition = NewInAllocator<ConditionConstant>(*m_Allocator, 4);
    condition->m_ConditionMode = mode;
    // A condition that tests no parameter passes null and gets the ID 0; the check is needed
    // because NameID measures the string's length.
    condition->m_EventID = parameter != nullptr ? NameID(parameter) : 0;
    condition->m_EventThreshold = threshold;
    condition->m_ExitTime = exitTime;
    return condition;
}

// The conditions are linked and may be shared between transitions. Fields that are not set here
// keep what the record's constructor gave them.
TransitionConstant* ConstantFactory::Transition(const std::vector<ConditionConstant*>& conditions, uint32_t destination,
                                                float duration, float offset, bool atomic, bool toSelf)
{
    TransitionConstant* transition = NewInAllocator<TransitionConstant>(*m_Allocator, 4);
    PointAt(transition->m_ConditionConstantArray, conditions, *m_Allocator);
    transition->m_DestinationState = destination;
    transition->m_TransitionDuration = duration;
    transition->m_TransitionOffset = offset;
    transition->m_Atomic = atomic;
    transition->m_CanTransitionToSelf = toSelf;
    return transition;
}

// The leaves are appended in the order of clips, so thresholds[i] belongs to clips[i] and both
// lists need the same length.
BlendTreeConstant* ConstantFactory::Tree1d(const char* parameter, const std::vector<float>& thresholds,
                                           const std::vector<uint32_t>& clips)
{
    BlendTreeNodeConstant* root = CreateBlendTreeNodeConstant(*m_Allocator, 4);
    root->m_BlendType = kBlend1d;
    root->m_BlendEventID = NameID(parameter);
    Blend1dDataConstant* data = NewInAllocator<Blend1dDataConstant>(*m_Allocator, 4);
    Fill(data->m_ChildThresholdArray, thresholds, *m_Allocator);
    root->m_Blend1dData.Set(data);
    return RootOverLeaves(root, clips, *m_Allocator);
}

// Precomputes, for every ordered pair of different children, a vector from one to the other and an
// inverse used to scale by it. The Cartesian type stores plain differences and inverse squared
// distances; every other type gets the polar form.
void FillFreeformData(Blend2dDataConstant& data, const std::vector<Vector2f>& positions, uint32_t type,
                      memory::Allocator& allocator)
{
    const size_t n = positions.size();
    std::vector<float> magnitudes;
    for (const Vector2f& p : positions)
        magnitudes.push_back(Length(p));
    std::vector<Vector2f> pairVectors(n * n);
    // The loop skips a child paired with itself, so the diagonal of this table keeps its 0.
    std::vector<float> pairInverse(n * n, 0.0f);
    std::vector<MotionNeighborList> neighbours(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Each child lists all the others in ascending order: child 1 of three gets {0, 2}.
        std::vector<uint32_t> others;
        for (size_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            others.push_back(uint32_t(j));
            // The n by n tables are flat, with the target child choosing the row. Among three
            // children, the pair from 0 to 2 is entry 2 * 3 + 0 = 6 and the pair from 2 to 0 is
            // entry 0 * 3 + 2 = 2.
            const size_t pair = j * n + i;
            const Vector2f& a = positions[i];
            const Vector2f& b = positions[j];
            if (type == kBlend2dFreeformCartesian)
            {
                const Vector2f d(b.x - a.x, b.y - a.y);
                // From (0, 0) to (3, 4) the squared distance is 25 and the inverse 0.04. Two
                // children at the same position get 0 instead of a division by zero.
                const float squared = d.x * d.x + d.y * d.y;
                pairVectors[pair] = d;
                pairInverse[pair] = squared > 0.0f ? 1.0f / squared : 0.0f;
            }
            else
            {
                // In polar terms: the angle from child i to child j, and their
                // radii's difference over their mean radius.
                const float sum = magnitudes[i] + magnitudes[j];
                // This is one over the mean radius: radii 1 and 3 give 2 / 4 = 0.5, and a radial
                // term of (3 - 1) * 0.5 = 1. Two children at the origin get 0.
                const float inverse = sum > 0.0f ? 2.0f / sum : 0.0f;
                // The cross and dot products give a signed angle without normalising either
                // vector: from (1, 0) to (0, 1) they are 1 and 0, a quarter turn of positive sign.
                const float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
                pairVectors[pair] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * inverse);
                pairInverse[pair] = inverse;
            }
        }
        Fill(neighbours[i].m_NeighborArray, others, allocator);
    }
    Fill(data.m_ChildPositionArray, positions, allocator);
    Fill(data.m_ChildMagnitudeArray, magnitudes, allocator);
    Fill(data.m_ChildPairVectorArray, pairVectors, allocator);
    Fill(data.m_ChildPairAvgMagInvArray, pairInverse, allocator);
    // This copies only the list records; the index arrays they point to were already placed in the
    // allocator by the loop above.
    Fill(data.m_ChildNeighborListArray, neighbours, allocator);
}

// Pair data is filled in for whatever 2D type is asked for, and position i belongs to clip i, so
// the two lists need the same length.
BlendTreeConstant* ConstantFactory::Tree2d(uint32_t type, const char* x, const char* y, const std::vector<Vector2f>& positions,
                                           const std::vector<uint32_t>& clips)
{
    BlendTreeNodeConstant* root = CreateBlendTreeNodeConstant(*m_Allocator, 4);
    root->m_BlendType = type;
    root->m_BlendEventID = NameID(x);
    root->m_BlendEventYID = NameID(y);
    Blend2dDataConstant* data = NewInAllocator<Blend2dDataConstant>(*m_Allocator, 4);
    FillFreeformData(*data, positions, type, *m_Allocator);
    root->m_Blend2dData.Set(data);
    return RootOverLeaves(root, clips, *m_Allocator);
}

StateConstant* ConstantFactory::State(const char* name, const std::vector<TransitionConstant*>& transitions,
                                      const std::vector<BlendTreeConstant*>& trees, float speed, bool ikOnFeet)
{
    // A state has two IDs, one from its bare name and one from its path. The prefix is fixed, so
    // "Run" is hashed as "Base Layer.Run" whichever machine or layer the state ends up in.
    const std::string path = std::string("Base Layer.") + name;
    return CreateStateConstant(transitions.data(), uint32_t(transitions.size()), speed, ikOnFeet, false, 0.0f, trees.data(),
                               uint32_t(trees.size()), NameID(name), NameID(path.c_str()), 0, true, *m_Allocator);
}

// A state's trees are one per motion set, so motionSets should agree with the number of trees
// given to the states.
StateMachineConstant* ConstantFactory::Machine(const std::vector<StateConstant*>& states,
                                               const std::vector<TransitionConstant*>& anyState, uint32_t motionSets,
                                               uint32_t defaultState)
{
    return CreateStateMachineConstant(states.data(), uint32_t(states.size()), defaultState, anyState.data(),
                                      uint32_t(anyState.size()), motionSets, *m_Allocator);
}

LayerConstant* ConstantFactory::Layer(uint32_t machine, uint32_t motionSet, bool syncedTiming)
{
    LayerConstant* layer = CreateLayerConstant(machine, motionSet, *m_Allocator);
    layer->m_SyncedLayerAffectsTiming = syncedTiming;
    return layer;
}

// The default values are created from the same parameter layout that goes into the controller, so
// the two cannot disagree in shape.
ControllerConstant* ConstantFactory::Controller(const std::vector<LayerConstant*>& layers,
                                                const std::vector<StateMachineConstant*>& machines,
                                                ValueArrayConstant* parameters)
{
    return CreateControllerConstant(uint32_t(layers.size()), layers.data(), uint32_t(machines.size()), machines.data(),
                                    parameters, Defaults(parameters), *m_Allocator);
}

// Needs one ID per parent entry, with -1 as the parent of a root. The skeleton is made without
// axes.
Skeleton* ConstantFactory::MakeSkeleton(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids)
{
    Skeleton* skeleton = CreateSkeleton(uint32_t(parents.size()), 0, *m_Allocator);
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_ID[i] = ids[i];
    }
    return skeleton;
}

// A leaf's clip index is its motion set's offset plus its place in the ID list: offset 4 with IDs
// {10, 11} gives (4, 10) and (5, 11). The result follows the order of the walk; it is neither
// sorted nor freed of repeats.
std::vector<std::pair<uint32_t, uint32_t>> ControllerLeaves(const ControllerConstant& controller)
{
    std::vector<std::pair<uint32_t, uint32_t>> leaves;
    for (const OffsetPtr<StateMachineConstant>& machine : controller.m_StateMachineArray)
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
            for (uint32_t k = 0; k < state->m_MotionSetCount; ++k)
            {
                const LeafInfoConstant& info = state->m_LeafInfoArray[k];
                for (uint32_t x = 0; x < info.m_IDArray.size; ++x)
                    leaves.emplace_back(info.m_IndexOffset + x, info.m_IDArray[x]);
            }
    return leaves;
}

// Makes an animation set that fits the controller's own leaves, so that a controller can be
// stepped without real clips, and then shares Create with the other constructor.
ControllerRig::ControllerRig(const ControllerConstant& controller, const std::map<uint32_t, float>& clipLengths)
    : m_Controller(controller)
    , m_Chain(16384)
    , m_Allocator(m_Chain)
{
    // One clip entry per leaf of every state, at the index the controller numbered it.
    const std::vector<std::pair<uint32_t, uint32_t>> leaves = ControllerLeaves(controller);
    // The set is indexed by leaf number, so its size is the highest index plus one: indices 0, 3,
    // 1 need 4 entries.
    uint32_t clipCount = 0;
    for (const auto& leaf : leaves)
        clipCount = std::max(clipCount, leaf.first + 1);
    // Leaf offsets of a loaded constant may be anything: keep the set small.
    clipCount = std::min(clipCount, 4096u);
    // The vector gets its final size before any address is taken, because the set stores pointers
    // into it and a later resize could move the clips.
    m_Clips.resize(clipCount);
    m_OwnSet = CreateAnimationSet(controller, clipCount, m_Allocator);
    for (const auto& leaf : leaves)
    {
        // Leaves beyond the cap have no entry in either array and are left out.
        if (leaf.first >= clipCount)
            continue;
        const auto length = clipLengths.find(leaf.second);
        m_Clips[leaf.first].m_StartTime = 0.0f;
        m_Clips[leaf.first].m_StopTime = length != clipLengths.end() ? length->second : 1.0f;
        m_OwnSet->m_ClipArray[leaf.first].m_Clip = &m_Clips[leaf.first];
        m_OwnSet->m_ClipArray[leaf.first].m_ClipID = leaf.second;
    }
    // The avatar and the set must be in m_Constants before Create runs, since it reads both from
    // there.
    m_Constants.m_AvatarConstant = &m_OwnAvatar;
    m_Constants.m_AnimationSet = m_OwnSet;
    m_NoValues = CreateValueArrayConstant(nullptr, 0, m_Allocator);
    m_NoDefaults = CreateValueArray(m_NoValues, m_Allocator);
    m_Constants.m_DefaultValues = m_NoDefaults;
    Create(m_NoValues);
}

// The avatar, set, value layout and defaults stay the caller's and must outlive the rig. m_OwnSet
// and the empty value records remain null, so the destructor does not release anything of the
// caller's.
ControllerRig::ControllerRig(const ControllerConstant& controller, const AvatarConstant& avatar, const AnimationSet& set,
                             const ValueArrayConstant* outputValues, const ValueArray* defaults, memory::Allocator* allocator)
    : m_Controller(controller)
    , m_Chain(16384)
    , m_Allocator(allocator != nullptr ? *allocator : m_Chain)
{
    m_Constants.m_AvatarConstant = &avatar;
    m_Constants.m_AnimationSet = &set;
    m_Constants.m_OutputValues = const_cast<ValueArrayConstant*>(outputValues);
    m_Constants.m_DefaultValues = const_cast<ValueArray*>(defaults);
    Create(outputValues);
}

void ControllerRig::Create(const ValueArrayConstant* outputValues)
{
    const AvatarConstant& avatar = *m_Constants.m_AvatarConstant;
    m_Constants.m_ControllerConstant = &m_Controller;
    const uint32_t layers = m_Controller.m_LayerArray.size;
    // The constants only borrow this array; the rig keeps its own pointer to release it with.
    m_LayerRootMotionFlags = NewArrayInAllocator<bool>(m_Allocator, layers, 1);
    for (uint32_t l = 0; l < layers; ++l)
        m_LayerRootMotionFlags[l] = true;
    m_Constants.m_LayerRootMotionFlags = m_LayerRootMotionFlags;
    // In the animator's order: the avatar side, then the controller side.
    m_AvatarMemory = CreateAvatarMemory(&avatar, m_Allocator);
    m_AvatarInput = CreateAvatarInput(&avatar, m_Allocator);
    m_AvatarWorkspace = CreateAvatarWorkspace(avatar, m_Allocator);
    m_AvatarOutput = CreateAvatarOutput(avatar, true, m_Allocator);
    m_ControllerMemory = CreateControllerMemory(m_Controller, avatar, m_Constants.m_AnimationSet, outputValues, m_Allocator);
    // Step hands over the avatar memory and not the controller memory, which is reached through
    // this link. The controller workspace hangs on the avatar workspace in the same way.
    m_AvatarMemory->m_ControllerMemory.Set(m_ControllerMemory);
    m_SetMemory = CreateAnimationSetMemory(*m_Constants.m_AnimationSet, false, m_Allocator);
    m_AvatarWorkspace->m_ControllerWorkspace =
        CreateControllerWorkspace(m_Controller, avatar, *m_Constants.m_AnimationSet, outputValues, m_Allocator);
    m_AvatarOutput->m_DynamicValuesOutput = CreateValueArray(outputValues, m_Allocator);
    // There is one record per layer, so Goto needs a layer below the controller's layer count.
    m_AvatarInput->m_GotoStateInfoArray = NewArrayInAllocator<GotoStateInfo>(m_Allocator, layers, 4);
}

ControllerRig::~ControllerRig()
{
    DestroyControllerWorkspace(m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    // Cleared so that the avatar workspace, destroyed further down, no longer points at released
    // memory.
    m_AvatarWorkspace->m_ControllerWorkspace = nullptr;
    DestroyAnimationSetMemory(m_SetMemory, m_Allocator);
    DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    DestroyAvatarInput(m_AvatarInput, m_Allocator);
    DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
    if (m_LayerRootMotionFlags != nullptr)
        m_Allocator.Deallocate(m_LayerRootMotionFlags);
    DestroyValueArray(m_NoDefaults, m_Allocator);
    DestroyValueArrayConstant(m_NoValues, m_Allocator);
    DestroyAnimationSet(m_OwnSet, m_Allocator);
}

// Runs the state machines alone. It does not itself clear the first-evaluation flag; Evaluate
// does.
void ControllerRig::Step(float deltaTime)
{
    m_AvatarInput->m_DeltaTime = deltaTime;
    EvaluateStateMachines(m_Constants.m_AvatarConstant, *m_AvatarInput, m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                          &m_Controller, m_Constants.m_AnimationSet);
}

void ControllerRig::Evaluate(float deltaTime)
{
    Step(deltaTime);
    // Blending works from what the state machines left in the output, memory and workspace, so it
    // has to follow Step with the same records.
    BlendAvatarLayers(m_Constants, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, *m_SetMemory);
    const AvatarConstant& avatar = *m_Constants.m_AvatarConstant;
    if (avatar.IsHuman() || avatar.HasRootMotion())
        AdvanceAvatarRoot(avatar, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace);
    // Cleared last, so that blending and the root's advance still belong to the first evaluation.
    m_AvatarMemory->m_FirstEval = false;
}

// An unknown name throws, which ends the test at a misspelt parameter; a negative index cast to
// unsigned would otherwise reach far outside the array.
const ValueConstant& ControllerRig::Find(const char* name) const
{
    const int32_t index = FindValueIndex(m_Controller.m_Values.Get(), NameID(name));
    if (index < 0)
        throw std::runtime_error(std::string("no parameter ") + name);
    return m_Controller.m_Values->m_ValueArray[uint32_t(index)];
}

// The accessor must match the type the parameter was declared with, since m_Index is applied to
// that type's array. The reference leads into the controller's live values, so a write takes
// effect from the next step.
bool& ControllerRig::Bool(const char* name) { return Values().m_BoolValues[Find(name).m_Index]; }
float& ControllerRig::Float(const char* name) { return Values().m_FloatValues[Find(name).m_Index]; }
int32_t& ControllerRig::Int(const char* name) { return Values().m_IntValues[Find(name).m_Index]; }
}
