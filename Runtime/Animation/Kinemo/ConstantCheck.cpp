// Checking controller and avatar constants: a walk of their fixed record
// hierarchy (each record visited once, however often it is pointed at) that
// follows every offset into the block and compares every index with its array.
#include "Runtime/Animation/Kinemo/ConstantCheck.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/ControllerConstant.h"

namespace kinemo
{
namespace
{
// Half of the key for visited records: an address already checked as one kind is still checked
// when it is reached as another.
enum RecordKind
{
    kStateMachineRecord,
    kStateRecord,
    kTransitionRecord,
    kBlendTreeRecord,
    kSkeletonRecord,
};

// Holds the block's bounds, the error text and the records already seen for one walk. The tests
// return false on a fault, so callers chain them and stop at the first. A chain's order matters:
// an array or record has to pass before its contents are read.
class Checker
{
public:
    // Without a block there are no bounds to compare with; alignment, null pointers, indices and
    // bools are still tested.
    Checker(const ConstantBlock* block, std::string& error)
        : m_Error(error)
        , m_Bounded(block != nullptr)
    {
        if (block != nullptr)
        {
            // Kept as integers, because ordering pointers that may not belong to one array has no
            // defined meaning.
            m_Begin = reinterpret_cast<uintptr_t>(block->begin);
            m_End = m_Begin + block->size;
        }
    }

    // Keeps only the first message, so a caller may add a general one after a helper's more exact
    // one. Returning false lets a test end in a call to it.
    bool Fail(const std::string& message)
    {
        if (m_Error.empty())
            m_Error = message;
        return false;
    }

    // count elements of T at address, inside the block and aligned.
    template<class T>
    bool Lies(uintptr_t address, uint64_t count, const std::string& what)
    {
        // Tested even without a block, since reading a misaligned T is undefined wherever it lies.
        if (address % alignof(T) != 0)
            return Fail(what + " is misaligned");
        if (!m_Bounded)
            return true;
        // Divides the room left instead of multiplying the count, which could overflow. With 100
        // bytes left and 16-byte elements, 6 fit and 7 are refused. An address at the very end
        // passes only for a count of 0.
        if (address < m_Begin || address > m_End || count > (m_End - address) / sizeof(T))
            return Fail(what + " lies outside the constant");
        return true;
    }

    // A record an offset pointer leads to; null only where allowed.
    template<class T>
    bool Record(const OffsetPtr<T>& pointer, const std::string& what, bool allowNull = false)
    {
        if (pointer.IsNull())
            return allowNull || Fail(what + " is missing");
        return Lies<T>(reinterpret_cast<uintptr_t>(pointer.Get()), 1, what);
    }

    // With a count of 0 the pointer is not looked at and may be null or lead anywhere, so callers
    // must not read through it then.
    template<class T>
    bool Array(const OffsetPtr<T>& data, uint64_t count, const std::string& what)
    {
        if (count == 0)
            return true;
        if (data.IsNull())
            return Fail(what + " has " + std::to_string(count) + " entries but no data");
        return Lies<T>(reinterpret_cast<uintptr_t>(data.Get()), count, what);
    }

    // Covers the elements' own bytes only; whatever the elements point to needs a check of its
    // own.
    template<class T>
    bool Array(const OffsetArray<T>& array, const std::string& what)
    {
        return Array(array.data, array.size, what);
    }

    // An array of offset pointers, each to a record.
    template<class T>
    bool Records(const OffsetArray<OffsetPtr<T>>& array, const std::string& what, bool allowNull = false)
    {
        // The pointers themselves must lie inside the block before any of them is read. With
        // allowNull an entry may be null, and the caller has to test for that.
        if (!Array(array, what))
            return false;
        for (uint32_t i = 0; i < array.size; ++i)
            if (!Record(array[i], what + " entry " + std::to_string(i), allowNull))
                return false;
        return true;
    }

    // Bools read from outside hold any byte; only 0 and 1 are bools.
    bool Bool(const bool& value, const std::string& what)
    {
        // Copied as a byte, since reading a bool that holds anything but 0 or 1 is undefined.
        uint8_t byte = 0;
        std::memcpy(&byte, &value, 1);
        return byte <= 1 || Fail(what + " holds " + std::to_string(byte) + ", not a bool");
    }

    bool Bools(const OffsetArray<bool>& array, const std::string& what)
    {
        if (!Array(array, what))
            return false;
        for (uint32_t i = 0; i < array.size; ++i)
            if (!Bool(array[i], what))
                return false;
        return true;
    }

    // False when the record was checked before.
    bool FirstVisit(RecordKind kind, const void* record) { return m_Visited.insert(std::make_pair(int(kind), record)).second; }

private:
    // The caller's string, which must outlive the checker. The public functions clear it first;
    // text left in it would keep new messages out.
    std::string& m_Error;
    bool m_Bounded;
    uintptr_t m_Begin = 0;
    uintptr_t m_End = 0;
    // Shared records would otherwise be walked once per pointer to them. A record goes in before
    // its contents are checked, and a fault ends the whole walk, so skipping a known record hides
    // no earlier fault.
    std::set<std::pair<int, const void*>> m_Visited;
};

std::string Indexed(const std::string& what, uint32_t index) { return what + " " + std::to_string(index); }

// Works in two passes, because a value may come before others of its kind: first count the values
// of each kind, then compare each slot index with the count for its kind. With two floats and one
// bool, float slots 0 and 1 pass and bool slot 1 fails.
bool CheckValues(Checker& check, const ValueArrayConstant& constant, const ValueArray& defaults)
{
    if (!check.Array(constant.m_ValueArray, "the parameter list"))
        return false;
    uint32_t counts[kValueKindCount] = {};
    for (const ValueConstant& value : constant.m_ValueArray)
    {
        const ValueKind kind = KindOfValueType(value.m_Type);
        // A type without a kind is counted nowhere, and the second pass leaves its slot index
        // alone.
        if (kind != kNoValueKind)
            ++counts[kind];
    }
    for (uint32_t i = 0; i < constant.m_ValueArray.size; ++i)
    {
        const ValueConstant& value = constant.m_ValueArray[i];
        const ValueKind kind = KindOfValueType(value.m_Type);
        if (kind != kNoValueKind && value.m_Index >= counts[kind])
            return check.Fail(Indexed("parameter", i) + " names slot " + std::to_string(value.m_Index) + " of " +
                              std::to_string(counts[kind]));
    }
    // The bools also have their bytes tested; the other kinds need only their arrays in place.
    return check.Bools(defaults.m_BoolValues, "the default bools") && check.Array(defaults.m_IntValues, "the default ints") &&
           check.Array(defaults.m_FloatValues, "the default floats") &&
           check.Array(defaults.m_PositionValues, "the default positions") &&
           check.Array(defaults.m_QuaternionValues, "the default rotations") &&
           check.Array(defaults.m_ScaleValues, "the default scales");
}

// The state count is that of the machine the transition belongs to. In a machine without states
// any destination is refused.
bool CheckTransition(Checker& check, const TransitionConstant& transition, uint32_t stateCount, const std::string& what)
{
    if (!check.FirstVisit(kTransitionRecord, &transition))
        return true;
    if (!check.Records(transition.m_ConditionConstantArray, what + " conditions"))
        return false;
    if (transition.m_DestinationState >= stateCount)
        return check.Fail(what + " leads to state " + std::to_string(transition.m_DestinationState) + " of " +
                          std::to_string(stateCount));
    return check.Bool(transition.m_Atomic, what + " atomic flag") &&
           check.Bool(transition.m_CanTransitionToSelf, what + " self flag");
}

// The node's own index sets the lower limit for its children, and isChild carries over from node
// to node of one tree to find a child named twice.
bool CheckBlendNode(Checker& check, const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount,
                    std::vector<bool>& isChild, const std::string& what)
{
    const uint32_t children = node.m_ChildIndices.size;
    // The children must pass before the loop below reads them. Both data records may be null at
    // this point, because which one is needed depends on the blend type.
    if (!check.Array(node.m_ChildIndices, what + " children") || !check.Bool(node.m_Mirror, what + " mirror flag") ||
        !check.Record(node.m_Blend1dData, what + " thresholds", true) ||
        !check.Record(node.m_Blend2dData, what + " positions", true))
        return false;
    for (uint32_t k = 0; k < children; ++k)
    {
        // In a tree of 5 nodes, node 1 may name children 2 to 4. As indices only grow downwards, a
        // walk from parent to child cannot come back to a node.
        const uint32_t child = node.m_ChildIndices[k];
        // Children after their parent, each with one parent: a tree, whose leaves
        // bound what it can blend.
        if (child <= index || child >= nodeCount)
            return check.Fail(what + " has child " + std::to_string(child) + " outside nodes " + std::to_string(index + 1) +
                              " to " + std::to_string(nodeCount - 1));
        // The child is below the node count by now, which is also the size of isChild.
        if (isChild[child])
            return check.Fail(what + " shares child " + std::to_string(child) + " with another node");
        isChild[child] = true;
    }
    // A leaf blends nothing, so its blend type and data are not compared.
    if (children == 0)
        return true;
    if (node.m_BlendType == kBlend1d)
    {
        const Blend1dDataConstant* data = node.m_Blend1dData.Get();
        // If the array check fails, its message is already stored and the one here is dropped;
        // this text shows only for a null record.
        if (data == nullptr || !check.Array(data->m_ChildThresholdArray, what + " thresholds"))
            return check.Fail(what + " has no thresholds");
        const OffsetArray<float>& thresholds = data->m_ChildThresholdArray;
        if (thresholds.size != children)
            return check.Fail(what + " has " + std::to_string(thresholds.size) + " thresholds for " + std::to_string(children) +
                              " children");
        // Equal neighbours are allowed: 0, 0.5, 0.5, 1 passes, while 0, 1, 0.5 fails.
        for (uint32_t k = 1; k < children; ++k)
            if (thresholds[k] < thresholds[k - 1])
                return check.Fail(what + " thresholds descend");
        return true;
    }
    // The one-dimensional type has returned above, so what passes here is treated as
    // two-dimensional and needs positions.
    if (node.m_BlendType > kBlend2dFreeformCartesian)
        return check.Fail(what + " has blend type " + std::to_string(node.m_BlendType));
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    if (data == nullptr)
        return check.Fail(what + " has no positions");
    // An empty array passes this step whatever the type; the sizes each type needs are compared
    // below.
    if (!check.Array(data->m_ChildPositionArray, what + " positions") ||
        !check.Array(data->m_ChildMagnitudeArray, what + " magnitudes") ||
        !check.Array(data->m_ChildPairVectorArray, what + " pair vectors") ||
        !check.Array(data->m_ChildPairAvgMagInvArray, what + " pair magnitudes") ||
        !check.Array(data->m_ChildNeighborListArray, what + " neighbour lists"))
        return false;
    if (data->m_ChildPositionArray.size != children)
        return check.Fail(what + " has " + std::to_string(data->m_ChildPositionArray.size) + " positions for " +
                          std::to_string(children) + " children");
    // This type needs one position per child and none of the pair data.
    if (node.m_BlendType == kBlend2dSimpleDirectional)
        return true;
    // One entry for each ordered pair of children, so 3 children need 9. In 32 bits, 65536
    // children would wrap to 0 pairs.
    const uint64_t pairs = uint64_t(children) * children;
    // Magnitudes are required for the directional freeform type only; pair vectors, pair
    // magnitudes and neighbour lists for both freeform types.
    if ((node.m_BlendType == kBlend2dFreeformDirectional && data->m_ChildMagnitudeArray.size != children) ||
        data->m_ChildPairVectorArray.size != pairs || data->m_ChildPairAvgMagInvArray.size != pairs ||
        data->m_ChildNeighborListArray.size != children)
        return check.Fail(what + " lacks the freeform data of its " + std::to_string(children) + " children");
    // The lists' sizes and pointers come from the block too, so each list is bounded before its
    // entries are compared with the child count.
    for (uint32_t i = 0; i < children; ++i)
    {
        const OffsetArray<uint32_t>& neighbours = data->m_ChildNeighborListArray[i].m_NeighborArray;
        if (!check.Array(neighbours, what + " neighbours"))
            return false;
        for (uint32_t k = 0; k < neighbours.size; ++k)
            if (neighbours[k] >= children)
                return check.Fail(what + " compares child " + std::to_string(i) + " with child " + std::to_string(neighbours[k]) +
                                  " of " + std::to_string(children));
    }
    return true;
}

// Nodes are taken in index order. Since children have higher indices than their parent, each node
// is reached by this loop without recursion, however deep the tree is.
bool CheckBlendTree(Checker& check, const BlendTreeConstant& tree, const std::string& what)
{
    if (!check.FirstVisit(kBlendTreeRecord, &tree))
        return true;
    if (!check.Records(tree.m_NodeArray, what + " nodes"))
        return false;
    std::vector<bool> isChild(tree.m_NodeArray.size, false);
    for (uint32_t i = 0; i < tree.m_NodeArray.size; ++i)
        if (!CheckBlendNode(check, *tree.m_NodeArray[i], i, tree.m_NodeArray.size, isChild, Indexed(what + " node", i)))
            return false;
    return true;
}

// Needs the owning machine for two limits: its state count bounds the transitions' destinations,
// and its motion set count bounds the state's own.
bool CheckState(Checker& check, const StateConstant& state, const StateMachineConstant& machine, const std::string& what)
{
    if (!check.FirstVisit(kStateRecord, &state))
        return true;
    const uint32_t stateCount = machine.m_StateConstantArray.size;
    if (!check.Records(state.m_TransitionConstantArray, what + " transitions"))
        return false;
    for (uint32_t t = 0; t < state.m_TransitionConstantArray.size; ++t)
        if (!CheckTransition(check, *state.m_TransitionConstantArray[t], stateCount, Indexed(what + " transition", t)))
            return false;
    // A state may have fewer motion sets than its machine, but not more.
    if (state.m_MotionSetCount > machine.m_MotionSetCount)
        return check.Fail(what + " has " + std::to_string(state.m_MotionSetCount) + " motion sets, its machine " +
                          std::to_string(machine.m_MotionSetCount));
    // The first two are bare pointers without a size of their own; the state's motion set count is
    // their length. Tree entries may be null.
    if (!check.Array(state.m_BlendTreeConstantIndexArray, state.m_MotionSetCount, what + " tree indices") ||
        !check.Array(state.m_LeafInfoArray, state.m_MotionSetCount, what + " leaf lists") ||
        !check.Records(state.m_BlendTreeConstantArray, what + " trees", true))
        return false;
    for (uint32_t k = 0; k < state.m_MotionSetCount; ++k)
    {
        const int32_t index = state.m_BlendTreeConstantIndexArray[k];
        // -1 stands for a motion set without a tree. The sign is tested before the cast, which
        // would turn -1 into the largest unsigned number.
        if (index < -1 || (index >= 0 && uint32_t(index) >= state.m_BlendTreeConstantArray.size))
            return check.Fail(what + " motion set " + std::to_string(k) + " names tree " + std::to_string(index) + " of " +
                              std::to_string(state.m_BlendTreeConstantArray.size));
        const LeafInfoConstant& leaves = state.m_LeafInfoArray[k];
        if (!check.Array(leaves.m_IDArray, what + " leaf clips"))
            return false;
        // Added in 64 bits, so an offset near the 32-bit limit cannot wrap round to a small sum.
        // Offset plus size must still fit in 32 bits.
        if (uint64_t(leaves.m_IndexOffset) + leaves.m_IDArray.size > 0xFFFFFFFFu)
            return check.Fail(what + " leaves run past the clip indices");
    }
    // Walks the trees by their own list, not by motion set, so a tree no motion set names is
    // checked as well.
    for (uint32_t b = 0; b < state.m_BlendTreeConstantArray.size; ++b)
        if (const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[b].Get())
            if (!CheckBlendTree(check, *tree, Indexed(what + " tree", b)))
                return false;
    return check.Bool(state.m_IKOnFeet, what + " foot IK flag") && check.Bool(state.m_Loop, what + " loop flag") &&
           check.Bool(state.m_Mirror, what + " mirror flag");
}

// The motion set limit comes from the caller, which knows how many layers play this machine.
bool CheckStateMachine(Checker& check, const StateMachineConstant& machine, uint32_t motionSetLimit, const std::string& what)
{
    if (!check.FirstVisit(kStateMachineRecord, &machine))
        return true;
    const uint32_t stateCount = machine.m_StateConstantArray.size;
    if (!check.Records(machine.m_StateConstantArray, what + " states") ||
        !check.Records(machine.m_AnyStateTransitionConstantArray, what + " any-state transitions"))
        return false;
    // A machine without states has none to start in, so its default state is not compared.
    if (stateCount != 0 && machine.m_DefaultState >= stateCount)
        return check.Fail(what + " starts in state " + std::to_string(machine.m_DefaultState) + " of " +
                          std::to_string(stateCount));
    if (machine.m_MotionSetCount > motionSetLimit)
        return check.Fail(what + " has " + std::to_string(machine.m_MotionSetCount) + " motion sets for " +
                          std::to_string(motionSetLimit) + " layers");
    // These transitions belong to no single state, but their destinations have the same limit as
    // those of a state.
    for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantArray.size; ++t)
        if (!CheckTransition(check, *machine.m_AnyStateTransitionConstantArray[t], stateCount,
                             Indexed(what + " any-state transition", t)))
            return false;
    for (uint32_t s = 0; s < stateCount; ++s)
        if (!CheckState(check, *machine.m_StateConstantArray[s], machine, Indexed(what + " state", s)))
            return false;
    return true;
}

// The lists and value records come first, as everything after reads through them; the chain stops
// before CheckValues dereferences a pointer that failed. Machines follow, then the layers, which
// compare their motion set with a machine already checked.
bool CheckController(Checker& check, const ControllerConstant& controller)
{
    if (!check.Records(controller.m_LayerArray, "the layer list") ||
        !check.Records(controller.m_StateMachineArray, "the state machine list") ||
        !check.Record(controller.m_Values, "the parameter list") ||
        !check.Record(controller.m_DefaultValues, "the default values") ||
        !CheckValues(check, *controller.m_Values, *controller.m_DefaultValues))
        return false;
    const uint32_t machines = controller.m_StateMachineArray.size;
    const uint32_t layers = controller.m_LayerArray.size;
    // A machine has one motion set per layer that plays it (at least one).
    std::vector<uint32_t> players(machines, 0);
    // Counts the layers per machine. An index outside the list is passed over here: it may be
    // kNoStateMachine, and the layer loop below refuses the others.
    for (uint32_t l = 0; l < layers; ++l)
    {
        const uint32_t machine = controller.m_LayerArray[l]->m_StateMachineIndex;
        if (machine < machines)
            ++players[machine];
    }
    // A machine played by 3 layers may have up to 3 motion sets. One that no layer plays is still
    // checked, with a limit of 1.
    for (uint32_t m = 0; m < machines; ++m)
        if (!CheckStateMachine(check, *controller.m_StateMachineArray[m], players[m] > 1 ? players[m] : 1,
                               Indexed("state machine", m)))
            return false;
    for (uint32_t l = 0; l < layers; ++l)
    {
        const LayerConstant& layer = *controller.m_LayerArray[l];
        const std::string what = Indexed("layer", l);
        if (!check.Record(layer.m_SkeletonMask, what + " mask", true) || !check.Bool(layer.m_IKPass, what + " IK flag") ||
            !check.Bool(layer.m_SyncedLayerAffectsTiming, what + " timing flag"))
            return false;
        // The mask is optional, but its entries are read through the record, so this waits until
        // the record has passed.
        if (!layer.m_SkeletonMask.IsNull() && !check.Array(layer.m_SkeletonMask->m_Data, what + " mask entries"))
            return false;
        // A layer without a machine has nothing to compare its motion set index with.
        if (layer.m_StateMachineIndex == kNoStateMachine)
            continue;
        if (layer.m_StateMachineIndex >= machines)
            return check.Fail(what + " plays state machine " + std::to_string(layer.m_StateMachineIndex) + " of " +
                              std::to_string(machines));
        const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
        // A machine with 2 motion sets allows index 0 or 1, and one with none cannot be played by
        // a layer.
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return check.Fail(what + " plays motion set " + std::to_string(layer.m_StateMachineMotionSetIndex) + " of " +
                              std::to_string(machine.m_MotionSetCount));
    }
    return true;
}

// Null passes, as callers decide whether a skeleton may be absent. A non-null pointer must have
// passed Record first, because its fields are read here at once.
bool CheckSkeleton(Checker& check, const Skeleton* skeleton, const std::string& what)
{
    if (skeleton == nullptr || !check.FirstVisit(kSkeletonRecord, skeleton))
        return true;
    // Nodes and IDs have no size of their own and share m_Count; the axes carry theirs.
    if (!check.Array(skeleton->m_Node, skeleton->m_Count, what + " nodes") ||
        !check.Array(skeleton->m_ID, skeleton->m_Count, what + " node IDs") ||
        !check.Array(skeleton->m_AxesArray, what + " axes"))
        return false;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        // Node 3 may have parent -1, 0, 1 or 2, and node 0 only -1. Later nodes may be roots too.
        const Node& node = skeleton->m_Node[i];
        // Parents come first: every walk up a chain ends at a root.
        if (node.m_ParentId >= int32_t(i) || node.m_ParentId < -1 || (i == 0 && node.m_ParentId != -1))
            return check.Fail(Indexed(what + " node", i) + " has parent " + std::to_string(node.m_ParentId));
        // -1 means the node has no axes; otherwise the index must lie inside the skeleton's axes
        // array.
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && uint32_t(node.m_AxesId) >= skeleton->m_AxesArray.size))
            return check.Fail(Indexed(what + " node", i) + " has axes " + std::to_string(node.m_AxesId) + " of " +
                              std::to_string(skeleton->m_AxesArray.size));
    }
    return true;
}

// The pose may be absent. If present it needs at least one transform per node of the given
// skeleton; more are accepted.
bool CheckPose(Checker& check, const OffsetPtr<SkeletonPose>& pose, const Skeleton* skeleton, const std::string& what)
{
    if (!check.Record(pose, what, true))
        return false;
    if (pose.IsNull())
        return true;
    if (!check.Array(pose->m_X, what + " transforms"))
        return false;
    // Without a skeleton a pose of any length passes.
    const uint32_t nodes = skeleton != nullptr ? skeleton->m_Count : 0;
    if (pose->m_X.size < nodes)
        return check.Fail(what + " has " + std::to_string(pose->m_X.size) + " transforms for " + std::to_string(nodes) +
                          " nodes");
    return true;
}

// An empty map is accepted; otherwise it needs exactly one entry per node of the side it maps
// from. The nodes argument is the size of the other side, and -1 marks a node without a
// counterpart.
bool CheckNodeIndices(Checker& check, const OffsetArray<int32_t>& indices, uint32_t expected, uint32_t nodes,
                      const std::string& what)
{
    if (!check.Array(indices, what))
        return false;
    if (indices.size != 0 && indices.size != expected)
        return check.Fail(what + " has " + std::to_string(indices.size) + " entries for " + std::to_string(expected) + " nodes");
    for (uint32_t i = 0; i < indices.size; ++i)
        if (indices[i] < -1 || (indices[i] >= 0 && uint32_t(indices[i]) >= nodes))
            return check.Fail(Indexed(what + " entry", i) + " names node " + std::to_string(indices[i]) + " of " +
                              std::to_string(nodes));
    return true;
}

// The array is part of its record, so it was bounded together with that record. With 0 nodes each
// entry must be -1.
template<uint32_t N>
bool CheckBoneIndices(Checker& check, const StaticArray<int32_t, N>& indices, uint32_t nodes, const std::string& what)
{
    for (uint32_t i = 0; i < N; ++i)
        if (indices[i] < -1 || (indices[i] >= 0 && uint32_t(indices[i]) >= nodes))
            return check.Fail(Indexed(what, i) + " names node " + std::to_string(indices[i]) + " of " + std::to_string(nodes));
    return true;
}

bool CheckHuman(Checker& check, const Human& human)
{
    // Each record is tested before the check that reads through it, so this chain must keep its
    // order: the skeleton first, then its nodes, then the pose compared with them.
    if (!check.Record(human.m_Skeleton, "the human skeleton", true) ||
        !CheckSkeleton(check, human.m_Skeleton.Get(), "the human skeleton") ||
        !CheckPose(check, human.m_SkeletonPose, human.m_Skeleton.Get(), "the human pose") ||
        !check.Record(human.m_LeftHand, "the left hand", true) || !check.Record(human.m_RightHand, "the right hand", true) ||
        !check.Array(human.m_Handles, "the handles") || !check.Array(human.m_ColliderArray, "the colliders") ||
        !check.Bool(human.m_HasLeftHand, "the left hand flag") || !check.Bool(human.m_HasRightHand, "the right hand flag"))
        return false;
    // Body and hand bones name nodes of the same human skeleton, so one count bounds them all.
    const uint32_t nodes = human.m_Skeleton.IsNull() ? 0 : human.m_Skeleton->m_Count;
    if (!CheckBoneIndices(check, human.m_HumanBoneIndex, nodes, "human bone"))
        return false;
    // The hands' records passed above, and an absent hand is skipped.
    for (const Hand* hand : {human.m_LeftHand.Get(), human.m_RightHand.Get()})
        if (hand != nullptr && !CheckBoneIndices(check, hand->m_HandBoneIndex, nodes, "hand bone"))
            return false;
    // The collider index array has one entry per human bone, with -1 for a bone without a
    // collider.
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        const int32_t collider = human.m_ColliderIndex[i];
        if (collider < -1 || (collider >= 0 && uint32_t(collider) >= human.m_ColliderArray.size))
            return check.Fail(Indexed("human bone", i) + " names collider " + std::to_string(collider) + " of " +
                              std::to_string(human.m_ColliderArray.size));
    }
    return true;
}
}

// The constant itself is taken as readable; only what it points to is compared with the block. A
// null block leaves out the bounds but none of the index checks.
bool CheckControllerConstant(const ControllerConstant& constant, const ConstantBlock* block, std::string& error)
{
    error.clear();
    Checker check(block, error);
    return CheckController(check, constant);
}

// For a controller that starts at the first byte of the block. The result points into those bytes
// and is not a copy, so they must stay in place while it is used.
const ControllerConstant* CheckControllerConstantBlob(const void* bytes, size_t size, std::string& error)
{
    error.clear();
    const ConstantBlock block{bytes, size};
    Checker check(&block, error);
    // The controller's own record must fit and be aligned before any field of it is read.
    if (bytes == nullptr || !check.Lies<ControllerConstant>(reinterpret_cast<uintptr_t>(bytes), 1, "the controller"))
        return nullptr;
    const ControllerConstant* constant = static_cast<const ControllerConstant*>(bytes);
    return CheckController(check, *constant) ? constant : nullptr;
}

// Checks the skeletons first, since their node counts are the limits for the poses and index maps
// that follow. Skeletons, poses and the human may each be absent; a missing skeleton counts as 0
// nodes.
bool CheckAvatarConstant(const AvatarConstant& constant, const ConstantBlock* block, std::string& error)
{
    error.clear();
    Checker check(block, error);
    // If both pointers lead to the same skeleton, the second pass finds it visited and does not
    // walk it again.
    for (const OffsetPtr<Skeleton>* skeleton : {&constant.m_AvatarSkeleton, &constant.m_RootMotionSkeleton})
        if (!check.Record(*skeleton, "a skeleton", true) || !CheckSkeleton(check, skeleton->Get(), "a skeleton"))
            return false;
    const Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    const uint32_t avatarNodes = avatar != nullptr ? avatar->m_Count : 0;
    // The avatar and default poses are measured against the avatar skeleton, the root-motion pose
    // against its own.
    if (!CheckPose(check, constant.m_AvatarSkeletonPose, avatar, "the avatar pose") ||
        !CheckPose(check, constant.m_DefaultPose, avatar, "the default pose") ||
        !CheckPose(check, constant.m_RootMotionSkeletonPose, constant.m_RootMotionSkeleton.Get(), "the root-motion pose") ||
        !check.Array(constant.m_SkeletonNameIDArray, "the node names") || !check.Record(constant.m_Human, "the human", true))
        return false;
    // Stays 0 without a human or a human skeleton. The human node map must then be empty, and any
    // entries in the avatar node map must be -1.
    uint32_t humanNodes = 0;
    if (const Human* human = constant.m_Human.Get())
    {
        if (!CheckHuman(check, *human))
            return false;
        humanNodes = human->m_Skeleton.IsNull() ? 0 : human->m_Skeleton->m_Count;
    }
    const uint32_t chainNodes = constant.m_RootMotionSkeleton.IsNull() ? 0 : constant.m_RootMotionSkeleton->m_Count;
    // The first two maps run in opposite directions, so their counts swap: with 20 human and 60
    // avatar nodes, the first holds 20 entries below 60 and the second 60 entries below 20.
    if (!CheckNodeIndices(check, constant.m_HumanSkeletonIndexArray, humanNodes, avatarNodes, "the human node map") ||
        !CheckNodeIndices(check, constant.m_HumanSkeletonReverseIndexArray, avatarNodes, humanNodes, "the avatar node map") ||
        !CheckNodeIndices(check, constant.m_RootMotionSkeletonIndexArray, chainNodes, avatarNodes, "the root-motion map"))
        return false;
    // -1 is accepted; any other value must name a node of the avatar skeleton, so an avatar
    // without one allows only -1.
    if (constant.m_RootMotionBoneIndex < -1 ||
        (constant.m_RootMotionBoneIndex >= 0 && uint32_t(constant.m_RootMotionBoneIndex) >= avatarNodes))
        return check.Fail("the root-motion node " + std::to_string(constant.m_RootMotionBoneIndex) + " is not one of " +
                          std::to_string(avatarNodes));
    return true;
}
}
