// Controller constant builders.
#include "Runtime/Animation/Kinemo/ControllerBuilder.h"

#include <string>
#include <vector>
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace kinemo
{
namespace
{
// count offset pointers to the given records, in their order.
template<class T>
void PointAt(OffsetArray<OffsetPtr<T>>& array, T* const* records, uint32_t count, memory::Allocator& allocator)
{
    // The records are not copied: the new array holds only pointers to them, so they must live as
    // long as the array does.
    array.size = count;
    OffsetPtr<T>* pointers = NewArrayInAllocator<OffsetPtr<T>>(allocator, count, alignof(OffsetPtr<T>));
    for (uint32_t i = 0; i < count; ++i)
        pointers[i].Set(records[i]);
    array.data.Set(pointers);
}

// One running number for the leaves of every (layer, state) pair.
void AssignLeafOffsets(const ControllerConstant& controller)
{
    // Numbers run on from state to state and from layer to layer. If the first layer's states have
    // 2 and 3 leaves, they get offsets 0 and 2, and the next layer's first state starts at 5. The
    // controller is const, but the offsets are written into the states it points to.
    uint32_t next = 0;
    for (const OffsetPtr<LayerConstant>& layer : controller.m_LayerArray)
    {
        // Such a layer has no machine to look up, so it must be skipped before the index is used;
        // it takes no numbers.
        if (layer->m_StateMachineIndex == kNoStateMachine)
            continue;
        const uint32_t motionSet = layer->m_StateMachineMotionSetIndex;
        const StateMachineConstant& machine = *controller.m_StateMachineArray[layer->m_StateMachineIndex];
        for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        {
            // m_LeafInfoArray has one entry per motion set of the state, so a larger index would
            // read past its end.
            if (motionSet >= state->m_MotionSetCount)
                continue;
            LeafInfoConstant& leaves = state->m_LeafInfoArray[motionSet];
            leaves.m_IndexOffset = next;
            next += leaves.m_IDArray.size;
        }
    }
}
}

// The steps have a fixed order: link the records, check them, then number the leaves.
// AssignLeafOffsets follows the layers' machine indices without testing them, so it may run only
// on a controller that passed the check. Returns null when the check fails.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers, uint32_t stateMachineCount,
                                             StateMachineConstant* const* stateMachines, ValueArrayConstant* values,
                                             ValueArray* defaultValues, memory::Allocator& allocator)
{
    ControllerConstant* controller = NewInAllocator<ControllerConstant>(allocator, 4);
    PointAt(controller->m_LayerArray, layers, layerCount, allocator);
    PointAt(controller->m_StateMachineArray, stateMachines, stateMachineCount, allocator);
    controller->m_Values.Set(values);
    controller->m_DefaultValues.Set(defaultValues);

    std::string error;
    if (!CheckControllerConstant(*controller, nullptr, error))
    {
        ErrorString("The controller cannot be built: " + error + ".");
        // Frees only what this call allocated: the two pointer arrays, then the controller that
        // leads to them. The layers, state machines, values and default values stay with the
        // caller, also after a failure.
        for (void* array :
             {static_cast<void*>(controller->m_LayerArray.begin()), static_cast<void*>(controller->m_StateMachineArray.begin())})
            if (array != nullptr)
                allocator.Deallocate(array);
        allocator.Deallocate(controller);
        return nullptr;
    }
    AssignLeafOffsets(*controller);
    return controller;
}

LayerConstant* AllocateLayerConstant(memory::Allocator& allocator, uint32_t alignment)
{
    return NewInAllocator<LayerConstant>(allocator, alignment);
}

// Sets just the two indices; the other fields stay as AllocateLayerConstant left them. With
// kNoStateMachine as the index, the layer is passed over when leaves are numbered.
LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator)
{
    LayerConstant* layer = AllocateLayerConstant(allocator, 4);
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    return layer;
}

// blendTrees must hold motionSetCount entries, where null means the state has no motion in that
// set. The trees must be finished before this call, because their leaf clip IDs are copied here
// and later changes to a tree would not reach the copy. The leaves' m_IndexOffset is set later, by
// CreateControllerConstant.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed, bool ikOnFeet,
                                   bool mirror, float cycleOffset, BlendTreeConstant* const* blendTrees, uint32_t motionSetCount,
                                   uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop, memory::Allocator& allocator)
{
    StateConstant* state = NewInAllocator<StateConstant>(allocator, 4);
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_MotionSetCount = motionSetCount;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    PointAt(state->m_TransitionConstantArray, transitions, transitionCount, allocator);

    // Both arrays have one entry per motion set, while the trees are packed without the nulls. For
    // blendTrees {A, null, B} the indices become {0, -1, 1} and the tree array holds A and B.
    int32_t* indices = NewArrayInAllocator<int32_t>(allocator, motionSetCount, 4);
    LeafInfoConstant* leafInfos = NewArrayInAllocator<LeafInfoConstant>(allocator, motionSetCount, 4);
    std::vector<BlendTreeConstant*> trees;
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        BlendTreeConstant* tree = blendTrees[i];
        if (tree == nullptr)
        {
            indices[i] = -1;
            continue;
        }
        // Taken before the push, so the size is the position this tree is about to get.
        indices[i] = int32_t(trees.size());
        trees.push_back(tree);
        LeafInfoConstant& leaves = leafInfos[i];
        // The count sizes the buffer that GetBlendTreeLeafClipIDs then fills without a bound, so
        // both functions must agree on which nodes are leaves.
        leaves.m_IDArray.size = CountBlendTreeLeaves(*tree);
        leaves.m_IDArray.data.Set(NewArrayInAllocator<uint32_t>(allocator, leaves.m_IDArray.size, 4));
        if (leaves.m_IDArray.size != 0)
            GetBlendTreeLeafClipIDs(*tree, leaves.m_IDArray.begin());
    }
    state->m_BlendTreeConstantIndexArray.Set(indices);
    state->m_LeafInfoArray.Set(leafInfos);
    // The tree pointers are copied into an array from the allocator, so the local vector may go
    // when the function returns.
    PointAt(state->m_BlendTreeConstantArray, trees.data(), uint32_t(trees.size()), allocator);
    return state;
}

// defaultState is a position in states. It is stored as given; indices are checked when the whole
// controller is put together in CreateControllerConstant.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount, uint32_t defaultState,
                                                 TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount,
                                                 uint32_t motionSetCount, memory::Allocator& allocator)
{
    StateMachineConstant* machine = NewInAllocator<StateMachineConstant>(allocator, 4);
    PointAt(machine->m_StateConstantArray, states, stateCount, allocator);
    PointAt(machine->m_AnyStateTransitionConstantArray, anyStateTransitions, anyStateTransitionCount, allocator);
    machine->m_DefaultState = defaultState;
    machine->m_MotionSetCount = motionSetCount;
    return machine;
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(memory::Allocator& allocator, uint32_t alignment)
{
    return NewInAllocator<BlendTreeNodeConstant>(allocator, alignment);
}

// The tree is one node that is itself the leaf, so CountBlendTreeLeaves gives 1 for it, or 0 if
// clipID is kNoClip. The address of the local node pointer serves as a one-element array, which
// PointAt reads only during the call.
BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(allocator, 4);
    node->m_ClipID = clipID;
    node->m_Duration = 1.0f;
    BlendTreeConstant* tree = NewInAllocator<BlendTreeConstant>(allocator, 4);
    PointAt(tree->m_NodeArray, &node, 1, allocator);
    return tree;
}

// A node is a leaf when it has a clip ID; nodes holding kNoClip are left out.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    for (const OffsetPtr<BlendTreeNodeConstant>& node : tree.m_NodeArray)
        count += node->m_ClipID != kNoClip ? 1 : 0;
    return count;
}

// Writes the IDs in node order, keeping duplicates, with no end mark. The caller must provide room
// for as many as CountBlendTreeLeaves returns.
void GetBlendTreeLeafClipIDs(const BlendTreeConstant& tree, uint32_t* out)
{
    for (const OffsetPtr<BlendTreeNodeConstant>& node : tree.m_NodeArray)
        if (node->m_ClipID != kNoClip)
            *out++ = node->m_ClipID;
}

// Gives all entries one type and the slots 0 to count - 1, so a count of 3 yields slots 0, 1 and
// 2. m_ID is not set here; entries that are to be found by ID need it from the caller. Works in
// place, for a constant that already exists.
void InitUniformValueArrayConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueConstant* values = AllocateValueConstants(allocator, count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i].m_Type = type;
        values[i].m_Index = i;
    }
    constant.m_ValueArray.size = count;
    constant.m_ValueArray.data.Set(values);
}

// The same setup for a constant that is itself allocated; it and its entries are two separate
// allocations from the same allocator.
ValueArrayConstant* CreateUniformValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewInAllocator<ValueArrayConstant>(allocator, 4);
    InitUniformValueArrayConstant(*constant, type, count, allocator);
    return constant;
}
}
