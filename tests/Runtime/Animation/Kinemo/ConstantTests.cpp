// Offset pointers and constant blocks: null and copies, a controller block
// moved with memcpy, the renames of older files, layers without a state
// machine, the check that refuses a bad block, and the constant builders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "Runtime/Animation/Kinemo/AvatarConstant.h"
#include "Runtime/Animation/Kinemo/ConstantCheck.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Animation/Kinemo/KinemoTestSupport.h"
#include "tests/Support/LogCapture.h"

using namespace kinemo_test;

namespace
{
// A block that holds a whole constant, aligned for its vectors.
struct Block
{
    // Adds one element beyond size / 16, so the storage is larger than the size asked for: 16384
    // gives 1025 elements, or 16400 bytes.
    explicit Block(size_t size)
        : bytes(size / 16 + 1)
    {
    }
    void* Data() { return bytes.data(); }
    // The real size in bytes, not the one passed in. Two blocks made with the same size match
    // exactly, which a copy of the whole block depends on.
    size_t Size() const { return bytes.size() * 16; }
    std::vector<float4> bytes;
};

// Two states on a 1D tree and a clip, a transition each way, a trigger, a float
// and an int: every kind of record a controller holds.
ControllerConstant* BuildWalkRun(ConstantFactory& f)
{
    // Several tests count on this order: Speed is parameter 0 and the sole float, and Grounded is
    // the second bool.
    ValueArrayConstant* parameters =
        f.Parameters({{"Speed", kFloatValue}, {"Jump", kTriggerValue}, {"Lives", kIntValue}, {"Grounded", kBoolValue}});
    // Destinations are indices into the list given to the machine below: 0 is Walk and 1 is Run.
    TransitionConstant* toRun = f.Transition({f.Condition(kConditionGreater, "Speed", 0.5f)}, 1, 0.25f);
    // Both conditions must hold in the same step, so Jump alone doesn't lead back to Walk before
    // 0.9.
    TransitionConstant* toWalk =
        f.Transition({f.Condition(kConditionIf, "Jump"), f.Condition(kConditionExitTime, nullptr, 0, 0.9f)}, 0, 0.1f);
    // Three clips make four nodes, the root and leaves 1 to 3. The faults in
    // TheCheckRefusesEachFault are written against these counts.
    StateConstant* walk = f.State("Walk", {toRun}, {f.Tree1d("Speed", {0.0f, 1.0f, 2.0f}, {11, 12, 13})});
    StateConstant* run = f.State("Run", {toWalk}, {f.SingleClip(14)});
    StateMachineConstant* machine = f.Machine({walk, run});
    return f.Controller({f.Layer(0)}, {machine}, parameters);
}

// Runs the visitor against a writer that collects into memory and returns the finished stream.
template<class Visit>
std::vector<uint8_t> Write(Visit visit)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().Attach(&sink);
    visit(transfer);
    // The writer buffers, so the bytes are complete only once this has run.
    transfer.GetCachedWriter().Finish();
    return bytes;
}

// The counterpart of Write. Records with offset pointers need memory for what they point at, so
// the callers open a TransferAllocatorScope around this call.
template<class Visit>
void Read(std::vector<uint8_t> bytes, Visit visit)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().Attach(&source, 0, bytes.size());
    visit(transfer);
    // Detached while the source is still alive, so the cached reader doesn't outlast what it reads
    // from.
    transfer.GetCachedReader().Detach();
}

// Describes a record's fields through its own Transfer function. The callers hold a
// TransferAllocatorScope here as well.
template<class T>
TypeTree TreeOf(T& record)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &record, int(sizeof(T)));
    transfer.Transfer(record, "Base");
    return tree;
}

// Whether every name of an older tree is the newer tree's, or renamed to it by
// the registry for the type that holds the field.
bool ReconcilesThroughConversions(const TypeTree& older, const TypeTree& newer, std::vector<std::string>& renamed)
{
    // Fields are paired by position, so both layouts need the same types, the same number of
    // fields and the same order. Only names may differ.
    if (older.m_Type != newer.m_Type || older.m_Children.size() != newer.m_Children.size())
        return false;
    auto n = newer.m_Children.begin();
    for (auto o = older.m_Children.begin(); o != older.m_Children.end(); ++o, ++n)
    {
        if (o->m_Name != n->m_Name)
        {
            const FieldNameConversionMap* conversions = GetFieldNameConversions();
            // The registry is keyed by the type that holds the field and by the older name, so the
            // same name in another type isn't renamed along with it.
            const auto found = conversions->find(std::make_pair(older.m_Type.c_str(), o->m_Name.c_str()));
            if (found == conversions->end() || found->second.count(n->m_Name.c_str()) == 0)
                return false;
            // Noted before going deeper, so the list follows the order of the fields in the
            // stream. Entries stay in it even if a later field makes the result false.
            renamed.push_back(older.m_Type + "." + o->m_Name + " -> " + n->m_Name);
        }
        // Goes down even where the names agree, since a rename may sit further inside.
        if (!ReconcilesThroughConversions(*o, *n, renamed))
            return false;
    }
    return true;
}

// The state layout older files have: the path ID stored as "m_ID".
struct OlderStateConstant : StateConstant
{
    // Hides the base's name so that the tree reports the real type. Under a name of its own the
    // record would find no entry in the registry.
    static const char* GetTypeString() { return "StateConstant"; }
    // Has to list the fields in the same order as the newer layout, because the trees are compared
    // position by position.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
        TransferArray(transfer, m_MotionSetCount, m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray");
        // Shares its count with the array before it: both have one entry per motion set, so that
        // array has to go first.
        TransferArraySharingCount(transfer, m_MotionSetCount, m_LeafInfoArray, "m_LeafInfoArray");
        transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        // The one field whose name differs from the newer layout.
        transfer.Transfer(m_PathID, "m_ID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
    }
};

// The avatar layout older files have: the skeleton and its pose under shorter names.
struct OlderAvatarConstant : AvatarConstant
{
    // As in OlderStateConstant, the registry looks renames up under this type name.
    static const char* GetTypeString() { return "AvatarConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        // This name and the next are the two older ones; the fields after them keep theirs.
        transfer.Transfer(m_AvatarSkeleton, "m_Skeleton");
        transfer.Transfer(m_AvatarSkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_DefaultPose, "m_DefaultPose");
        transfer.Transfer(m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
        transfer.Transfer(m_Human, "m_Human");
        transfer.Transfer(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        transfer.Transfer(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        transfer.Transfer(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
        transfer.Align();
    }
};

// Turns pointers into integers, since ordering pointers from separate blocks directly has no
// defined result.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
}

TEST(OffsetPointer, ZeroIsNullAndCopiesKeepTheirTarget)
{
    // Pointer and target share one record, so the distance between them moves along with a byte
    // copy.
    struct Record
    {
        OffsetPtr<int32_t> pointer;
        int32_t target = 7;
    };
    Record record;
    // A new pointer has offset 0, which stands for null. An offset pointer therefore can't point
    // at its own address.
    EXPECT_TRUE(record.pointer.IsNull());
    EXPECT_EQ(record.pointer.Get(), nullptr);
    EXPECT_EQ(record.pointer.GetOffset(), 0);

    record.pointer.Set(&record.target);
    // The offset is counted from the pointer member itself, not from the start of the record.
    EXPECT_EQ(record.pointer.GetOffset(), intptr_t(offsetof(Record, target) - offsetof(Record, pointer)));
    EXPECT_EQ(*record.pointer, 7);
    record.pointer.Set(nullptr);
    EXPECT_EQ(record.pointer.GetOffset(), 0);

    // A C++ copy points at the source's target; a byte copy at its own.
    record.pointer.Set(&record.target);
    // Copying through C++ works out a new offset for the new place, so the copy still reaches into
    // the first record.
    Record copied = record;
    EXPECT_EQ(copied.pointer.Get(), &record.target);
    Record moved;
    // Raw bytes keep the old offset, which from the new address leads to the new record's target.
    // The cast to void states that bypassing the copy constructor is intended.
    std::memcpy(static_cast<void*>(&moved), &record, sizeof(Record));
    // A different value shows which of the two targets is read.
    moved.target = 9;
    EXPECT_EQ(moved.pointer.Get(), &moved.target);
    EXPECT_EQ(*moved.pointer, 9);
}

TEST(ConstantBlock, AControllerCopiedWholeResolvesIntoTheCopy)
{
    // The controller and all it points at are laid out in this one block, which is what lets a
    // plain byte copy work.
    Block original(16384);
    ControllerConstant* built = BuildControllerBlock(original.Data(), original.Size(), &BuildWalkRun);
    ASSERT_NE(built, nullptr);

    Block copy(16384);
    // The whole block is copied, spare space at the end included. Both blocks asked for the same
    // size, so their real sizes agree.
    std::memcpy(copy.Data(), original.Data(), original.Size());
    std::string error;
    // Gives back the controller in the block, or null with the reason in the error text.
    const ControllerConstant* moved = CheckControllerConstantBlob(copy.Data(), copy.Size(), error);
    ASSERT_NE(moved, nullptr) << error;
    // The end is exclusive, hence the strict comparison below.
    const uintptr_t begin = Address(copy.Data()), end = begin + copy.Size();
    const StateMachineConstant* machine = moved->m_StateMachineArray[0].Get();
    // Samples from different depths: a layer, a machine, a state inside it and the parameter list.
    // A pointer that still led to the original block would fall outside this range.
    for (const void* record : {static_cast<const void*>(moved->m_LayerArray[0].Get()), static_cast<const void*>(machine),
                               static_cast<const void*>(machine->m_StateConstantArray[1].Get()),
                               static_cast<const void*>(moved->m_Values->m_ValueArray.begin())})
    {
        EXPECT_GE(Address(record), begin);
        EXPECT_LT(Address(record), end);
    }
    EXPECT_EQ(machine->m_StateConstantArray[1]->m_NameID, NameID("Run"));

    // Both blocks step alike.
    ControllerRig a(*built), b(*moved);
    // Speed 0.75 is above the 0.5 that Walk's transition asks for, and five steps are enough to
    // finish it, so both rigs end in Run.
    for (ControllerRig* rig : {&a, &b})
    {
        rig->Float("Speed") = 0.75f;
        for (int i = 0; i < 5; ++i)
            rig->Step(0.1f);
    }
    EXPECT_EQ(a.Memory(0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(b.Memory(0).m_CurrentStateIndex, 1u);
    // Compared exactly, since both rigs do the same arithmetic on the same numbers.
    EXPECT_EQ(a.Memory(0).m_CurrentStatePreviousTime, b.Memory(0).m_CurrentStatePreviousTime);
}

TEST(ConstantBlock, OlderFieldNamesLoadIntoTheNewFields)
{
    // The renames have to be registered before anything is read, because the reader takes them
    // from this registry.
    RegisterControllerConstantFieldConversions();
    RegisterAvatarConstantFieldConversions();
    RegisterStateConstantFieldConversions();
    const FieldNameConversionMap& conversions = *GetFieldNameConversions();
    const struct
    {
        const char* type;
        const char* older;
        const char* newer;
    } renames[] = {{"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
                   {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
                   {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
                   {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
                   {"StateConstant", "m_ID", "m_PathID"}};
    for (const auto& rename : renames)
    {
        const auto found = conversions.find(std::make_pair(rename.type, rename.older));
        // Stops the test here, as the next line uses the entry that was found.
        ASSERT_NE(found, conversions.end()) << rename.older;
        EXPECT_EQ(found->second.count(rename.newer), 1u) << rename.older;
    }

    // An avatar written with the older names: the skeleton reads into m_AvatarSkeleton.
    ConstantFactory factory;
    OlderAvatarConstant older;
    // Two nodes, a root with ID 5 and its child with ID 9, so both the count and the IDs can be
    // recognised after reading.
    older.m_AvatarSkeleton.Set(factory.MakeSkeleton({-1, 0}, {5, 9}));
    // The pose is sized from the skeleton, so the skeleton has to be set first.
    older.m_AvatarSkeletonPose.Set(CreateSkeletonPose(*older.m_AvatarSkeleton, factory.Allocator()));
    const std::vector<uint8_t> avatarBytes = Write([&](BinaryWriteTransfer& t) { t.Transfer(older, "m_Avatar"); });
    // Holds the memory the avatar and state below point into, so it is declared before them and
    // outlives them.
    memory::ChainedAllocator readAllocator(4096);
    AvatarConstant avatar;
    {
        TransferAllocatorScope scope(readAllocator);
        Read(avatarBytes, [&](BinaryReadTransfer& t) { t.Transfer(avatar, "m_Avatar"); });
        // Asked before the scope closes, since the scope keeps the record of faults met while
        // reading.
        EXPECT_FALSE(scope.IsMalformed());
    }
    // A name that found no new field would leave this pointer null, and the lines below go through
    // it.
    ASSERT_FALSE(avatar.m_AvatarSkeleton.IsNull());
    EXPECT_EQ(avatar.m_AvatarSkeleton->m_Count, 2u);
    EXPECT_EQ(avatar.m_AvatarSkeleton->m_ID[1], 9u);
    EXPECT_EQ(avatar.m_AvatarSkeletonPose->m_X.size, 2u);

    // A state written with "m_ID": its path ID.
    OlderStateConstant olderState;
    // Path and name get different IDs, so reading one into the other's place would show.
    olderState.m_PathID = NameID("Base Layer.Idle");
    olderState.m_NameID = NameID("Idle");
    const std::vector<uint8_t> stateBytes = Write([&](BinaryWriteTransfer& t) { t.Transfer(olderState, "data"); });
    StateConstant state;
    {
        TransferAllocatorScope scope(readAllocator);
        Read(stateBytes, [&](BinaryReadTransfer& t) { t.Transfer(state, "data"); });
    }
    EXPECT_EQ(state.m_PathID, NameID("Base Layer.Idle"));
    EXPECT_EQ(state.m_NameID, NameID("Idle"));

    // The older trees differ from the newer ones only by registered renames.
    std::vector<std::string> renamed;
    {
        // A new scope, as the one used for reading the state has closed.
        TransferAllocatorScope scope(readAllocator);
        OlderAvatarConstant olderShape;
        AvatarConstant newerShape;
        EXPECT_TRUE(ReconcilesThroughConversions(TreeOf(olderShape), TreeOf(newerShape), renamed));
        OlderStateConstant olderStateShape;
        StateConstant newerStateShape;
        EXPECT_TRUE(ReconcilesThroughConversions(TreeOf(olderStateShape), TreeOf(newerStateShape), renamed));
    }
    // This checks the exact list and its order, so a further rename, or one that is no longer
    // needed, fails as well. Controller renames are missing because no controller tree is compared
    // here.
    EXPECT_EQ(renamed, (std::vector<std::string>{"AvatarConstant.m_Skeleton -> m_AvatarSkeleton",
                                                 "AvatarConstant.m_SkeletonPose -> m_AvatarSkeletonPose",
                                                 "StateConstant.m_ID -> m_PathID"}));
}

TEST(ConstantBlock, ControllersSurviveAWriteAndARead)
{
    ConstantFactory factory;
    ControllerConstant* original = BuildWalkRun(factory);
    ASSERT_NE(original, nullptr);
    // Bool slot 1 is Grounded. A default of true shows that the stored value was read and not just
    // a cleared array.
    original->m_DefaultValues->m_BoolValues[1] = true;
    const std::vector<uint8_t> bytes = Write([&](BinaryWriteTransfer& t) { t.Transfer(*original, "m_Controller"); });

    memory::ChainedAllocator allocator(4096);
    // The records it points at are allocated from the allocator above, separately and not in a
    // single block.
    ControllerConstant read;
    {
        TransferAllocatorScope scope(allocator);
        Read(bytes, [&](BinaryReadTransfer& t) { t.Transfer(read, "m_Controller"); });
        EXPECT_FALSE(scope.IsMalformed());
    }
    std::string error;
    EXPECT_TRUE(CheckControllerConstant(read, nullptr, error)) << error;
    // Writing what was read must give the same bytes, which also covers the fields the lines below
    // don't look at.
    EXPECT_EQ(Write([&](BinaryWriteTransfer& t) { t.Transfer(read, "m_Controller"); }), bytes);
    EXPECT_TRUE(read.m_DefaultValues->m_BoolValues[1]);
    const StateConstant& walk = *read.m_StateMachineArray[0]->m_StateConstantArray[0];
    // One ID for each of the three clips of Walk's tree.
    EXPECT_EQ(walk.m_LeafInfoArray[0].m_IDArray.size, 3u);
    EXPECT_EQ(walk.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventThreshold, 0.5f);

    // Equal bytes only show that the data came through; stepping both shows that it also runs the
    // same.
    ControllerRig a(*original), b(read);
    for (ControllerRig* rig : {&a, &b})
    {
        rig->Float("Speed") = 0.75f;
        for (int i = 0; i < 4; ++i)
            rig->Step(0.1f);
    }
    EXPECT_EQ(a.Memory(0).m_CurrentStateIndex, b.Memory(0).m_CurrentStateIndex);
    EXPECT_EQ(a.Memory(0).m_CurrentStatePreviousTime, b.Memory(0).m_CurrentStatePreviousTime);

    // The type tree names every field as the stream has it.
    TransferAllocatorScope scope(allocator);
    ControllerConstant shape;
    const TypeTree tree = TreeOf(shape);
    // Stops before front and back are used on a list of another length.
    ASSERT_EQ(tree.m_Children.size(), 4u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_LayerArray");
    EXPECT_EQ(tree.m_Children.back().m_Type, "OffsetPtr");
}

TEST(ConstantBlock, ArraysReadWithDifferentSharedCountsMarkTheWalk)
{
    ConstantFactory factory;
    // Two motion sets, the second without a tree, give two arrays that should both report a count
    // of 2.
    StateConstant* state = factory.State("Idle", {}, {factory.SingleClip(3), nullptr});
    std::vector<uint8_t> bytes = Write([&](BinaryWriteTransfer& t) { t.Transfer(*state, "data"); });
    // The index array's count (2, first after the empty transition list) becomes 1:
    // the one entry left is read, and the leaf list then claims two.
    ASSERT_GE(bytes.size(), 16u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    // Confirms that the bytes being changed really are the index count, so a change of layout
    // fails here and not in some puzzling way later.
    ASSERT_EQ(count, 2u);
    count = 1;
    std::memcpy(bytes.data() + 4, &count, 4);
    // Takes out the first of the two indices, bytes 8 to 11. The stream then matches the count of
    // 1, and the next value read is the leaf list's own count, still 2.
    bytes.erase(bytes.begin() + 8, bytes.begin() + 12);
    memory::ChainedAllocator allocator(4096);
    StateConstant read;
    TransferAllocatorScope scope(allocator);
    Read(bytes, [&](BinaryReadTransfer& t) { t.Transfer(read, "data"); });
    EXPECT_TRUE(scope.IsMalformed());
    // The count from the first array stands; the second array doesn't overwrite it.
    EXPECT_EQ(read.m_MotionSetCount, 1u);
}

TEST(ConstantBlock, ALayerWithoutStateMachineIsSkipped)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"Speed", kFloatValue}});
    StateConstant* idle = f.State("Idle", {}, {f.Tree1d("Speed", {0, 1}, {1, 2})});
    StateConstant* other = f.State("Other", {}, {f.SingleClip(3)});
    // The first layer plays no machine; the second plays the idle one.
    ControllerConstant* controller =
        f.Controller({f.Layer(kNoStateMachine, 1), f.Layer(1)}, {f.Machine({other}), f.Machine({idle})}, parameters);
    ASSERT_NE(controller, nullptr);
    // The skipped layer numbers no leaves, and machine 0 no layer plays gets none.
    EXPECT_EQ(idle->m_LeafInfoArray[0].m_IndexOffset, 0u);
    // The largest tree has two leaves, and room for two states makes 4.
    EXPECT_EQ(CreateAnimationSet(*controller, 2, f.Allocator())->m_BlendedClipCapacity, 4u);
    ControllerRig rig(*controller);
    // Halfway between the thresholds 0 and 1, so both leaves get weight and the leaf count below
    // is 2.
    rig.Float("Speed") = 0.5f;
    rig.Step(0.1f);
    // Machine 0, which no layer plays, still steps, but no layer times its motion set.
    EXPECT_EQ(rig.Memory(0).m_CurrentStateDuration, 0.0f);
    EXPECT_FLOAT_EQ(rig.Memory(1).m_CurrentStatePreviousTime, 0.1f);
    EXPECT_FALSE(rig.Memory(1).m_InTransition);
    EXPECT_EQ(rig.Output(1).m_CurrentStateOutput.m_MotionSetOutputArray[0].m_LeafCount, 2u);
}

TEST(ConstantBlock, TheCheckRefusesEachFault)
{
    // Each case damages one thing in a valid controller and names part of the message expected.
    // The lambdas capture nothing, which lets them be stored as plain function pointers.
    const struct
    {
        const char* fault;
        void (*mutate)(ControllerConstant&, void* block);
        const char* message;
    } cases[] = {
        {"layer on a missing machine", [](ControllerConstant& c, void*) { c.m_LayerArray[0]->m_StateMachineIndex = 4; },
         "layer 0 plays state machine 4 of 1"},
        {"motion set past the machine's",
         [](ControllerConstant& c, void*) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; },
         "layer 0 plays motion set 1 of 1"},
        {"transition to a missing state",
         [](ControllerConstant& c, void*) {
             // BuildWalkRun has two states, so the indices 0 and 1 are the valid ones.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 9;
         },
         "state machine 0 state 0 transition 0 leads to state 9 of 2"},
        {"default state past the states", [](ControllerConstant& c, void*) { c.m_StateMachineArray[0]->m_DefaultState = 2; },
         "state machine 0 starts in state 2 of 2"},
        {"tree index past the trees",
         [](ControllerConstant& c, void*) {
             // State 1 is Run, which has a single tree; index 1 is one past it.
             c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = 1;
         },
         "state machine 0 state 1 motion set 0 names tree 1 of 1"},
        {"child before its parent",
         [](ControllerConstant& c, void*) {
             // Children must come after their parent in the node list. That rule keeps a tree free
             // of loops, so walking it comes to an end.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[2] =
                 0;
         },
         "state machine 0 state 0 tree 0 node 0 has child 0 outside nodes 1 to 3"},
        {"child shared by two nodes",
         [](ControllerConstant& c, void*) {
             // Entry 0 already names node 1. Each node may have only one parent.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[2] =
                 1;
         },
         "state machine 0 state 0 tree 0 node 0 shares child 1 with another node"},
        {"fewer thresholds than children",
         [](ControllerConstant& c, void*) {
             c.m_StateMachineArray[0]
                 ->m_StateConstantArray[0]
                 ->m_BlendTreeConstantArray[0]
                 ->m_NodeArray[0]
                 ->m_Blend1dData->m_ChildThresholdArray.size = 2;
         },
         "has 2 thresholds for 3 children"},
        {"parameter slot past its kind", [](ControllerConstant& c, void*) { c.m_Values->m_ValueArray[0].m_Index = 1; },
         "parameter 0 names slot 1 of 1"},
        {"a bool holding 2",
         [](ControllerConstant& c, void*) {
             // The byte is written directly, because assigning 2 to a bool would store true.
             // Reading such a bool as one is undefined, so a check has to look at the raw byte.
             bool& atomic = c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_Atomic;
             std::memset(static_cast<void*>(&atomic), 2, 1);
         },
         "atomic flag holds 2, not a bool"},
        {"offset out of the block",
         [](ControllerConstant& c, void*) {
             // An address far from the block, used only to work out an offset. The check has to
             // refuse it before following it.
             c.m_StateMachineArray[0]->m_StateConstantArray[1].Set(reinterpret_cast<StateConstant*>(uintptr_t(1) << 40));
         },
         "state machine 0 states entry 1 lies outside the constant"},
        {"misaligned record",
         [](ControllerConstant& c, void*) {
             // Two bytes further is still inside the block, so this fails on alignment and not on
             // the range.
             c.m_LayerArray[0].Set(reinterpret_cast<LayerConstant*>(reinterpret_cast<uintptr_t>(c.m_LayerArray[0].Get()) + 2));
         },
         "the layer list entry 0 is misaligned"},
        {"count past the block", [](ControllerConstant& c, void*) { c.m_Values->m_ValueArray.size = 1u << 30; },
         "the parameter list lies outside the constant"},
    };
    for (const auto& c : cases)
    {
        // Every case gets a block of its own, so one fault can't hide behind an earlier one.
        Block block(16384);
        ControllerConstant* controller = BuildControllerBlock(block.Data(), block.Size(), &BuildWalkRun);
        ASSERT_NE(controller, nullptr);
        std::string error;
        // The block passes before the change, so a refusal afterwards comes from that change
        // alone.
        ASSERT_NE(CheckControllerConstantBlob(block.Data(), block.Size(), error), nullptr) << error;
        c.mutate(*controller, block.Data());
        EXPECT_EQ(CheckControllerConstantBlob(block.Data(), block.Size(), error), nullptr) << c.fault;
        // Looks for part of the text, since some of the expected messages leave out where the
        // fault lies.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.fault << ": " << error;
    }

    // Too small a block for the record itself, and a builder given a bad layer.
    std::string error;
    // The storage is larger than this, but the check is told of 8 bytes, too few for the
    // controller record.
    Block tiny(16);
    EXPECT_EQ(CheckControllerConstantBlob(tiny.Data(), 8, error), nullptr);
    ConstantFactory factory;
    // Has to exist before the builder runs in order to catch its message.
    LogCapture log;
    // The list of machines is empty, so index 3 is out of range. The builder logs the reason and
    // returns null where the block check fills an error text.
    EXPECT_EQ(factory.Controller({factory.Layer(3)}, {}, factory.Parameters({})), nullptr);
    EXPECT_TRUE(log.Contains("The controller cannot be built: layer 0 plays state machine 3 of 0."));
}

TEST(ControllerBuilders, StatesAndTreesKeepTheirMotionSets)
{
    ConstantFactory f;
    BlendTreeConstant* a = f.Tree1d("X", {0, 1, 2}, {21, 22, 23});
    BlendTreeConstant* b = f.SingleClip(24);
    // Four motion sets of which the first and third are empty, so a motion set's number and its
    // tree's number differ.
    StateConstant* state = f.State("S", {}, {nullptr, a, nullptr, b});
    ASSERT_EQ(state->m_MotionSetCount, 4u);
    // Trees are stored without gaps: motion set 1 has tree 0 and motion set 3 has tree 1, while -1
    // stands for no tree. The array carries no size of its own; its length is m_MotionSetCount.
    EXPECT_EQ((std::vector<int32_t>(state->m_BlendTreeConstantIndexArray.Get(), state->m_BlendTreeConstantIndexArray.Get() + 4)),
              (std::vector<int32_t>{-1, 0, -1, 1}));
    ASSERT_EQ(state->m_BlendTreeConstantArray.size, 2u);
    // The state points at the trees it was given and makes no copies, so a later change to a tree
    // is seen through the state.
    EXPECT_EQ(state->m_BlendTreeConstantArray[0].Get(), a);
    EXPECT_EQ(state->m_BlendTreeConstantArray[1].Get(), b);
    EXPECT_EQ(state->m_LeafInfoArray[0].m_IDArray.size, 0u);
    EXPECT_EQ(state->m_LeafInfoArray[2].m_IDArray.size, 0u);
    // Leaf lists are numbered by motion set and not by tree, so tree 0 is described by entry 1.
    const LeafInfoConstant& leaves = state->m_LeafInfoArray[1];
    EXPECT_EQ((std::vector<uint32_t>(leaves.m_IDArray.begin(), leaves.m_IDArray.end())), (std::vector<uint32_t>{21, 22, 23}));
    EXPECT_EQ(state->m_Speed, 1.0f);
    EXPECT_EQ(state->m_NameID, NameID("S"));

    // Both counts accept a tree without a root.
    BlendTreeConstant empty;
    EXPECT_EQ(CountBlendTreeLeaves(empty), 0u);
    EXPECT_EQ(GetBlendTreeMaxLeafCount(empty), 0u);
    const BlendTreeNodeConstant& single = *b->m_NodeArray[0];
    EXPECT_EQ(single.m_ClipID, 24u);
    EXPECT_EQ(single.m_Duration, 1.0f);
    EXPECT_EQ(single.m_BlendEventID, 0xFFFFFFFFu);
    EXPECT_EQ(single.m_ChildIndices.size, 0u);

    // Three parameters of one type, which therefore take the slots 0, 1 and 2 in order.
    ValueArrayConstant* uniform = CreateUniformValueArrayConstant(kFloatValue, 3, f.Allocator());
    ASSERT_EQ(uniform->m_ValueArray.size, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(uniform->m_ValueArray[i].m_Type, uint32_t(kFloatValue));
        EXPECT_EQ(uniform->m_ValueArray[i].m_Index, i);
    }

    const LayerConstant& layer = *AllocateLayerConstant(f.Allocator(), 4);
    EXPECT_EQ(layer.m_StateMachineIndex, 0u);
    EXPECT_EQ(layer.m_Binding, 0u);
    EXPECT_EQ(layer.m_DefaultWeight, 1.0f);
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer.m_LayerBlendingMode, 0u);
    EXPECT_TRUE(layer.m_SkeletonMask.IsNull());
    HumanPoseMask mask;
    // All 32 bits of the first word and the low 27 of the second, 59 in total. The top five bits
    // stay clear.
    SetFullBodyMask(mask);
    EXPECT_EQ(mask.word0, 0xFFFFFFFFu);
    EXPECT_EQ(mask.word1, 0x07FFFFFFu);
    // A new hand maps no bones. Index 0 would be a real node, so -1 marks the missing ones.
    const Hand& hand = *CreateHand(f.Allocator());
    for (uint32_t i = 0; i < kHandBoneCount; ++i)
        EXPECT_EQ(hand.m_HandBoneIndex[i], -1);
}

TEST(ControllerBuilders, LeavesAreNumberedAcrossLayersAndStates)
{
    ConstantFactory f;
    ValueArrayConstant* parameters = f.Parameters({{"X", kFloatValue}});
    StateConstant* a = f.State("A", {}, {f.Tree1d("X", {0, 1}, {1, 2}), f.SingleClip(3)});
    StateConstant* b = f.State("B", {}, {f.SingleClip(4), f.Tree1d("X", {0, 1, 2}, {5, 6, 7})});
    StateMachineConstant* machine = f.Machine({a, b}, {}, 2);
    // Layers 0 and 1 play motion set 0 (the second one renumbers it), layer 2 motion set 1.
    ControllerConstant* controller = f.Controller({f.Layer(0), f.Layer(0), f.Layer(0, 1)}, {machine}, parameters);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(a->m_LeafInfoArray[0].m_IndexOffset, 3u);
    EXPECT_EQ(b->m_LeafInfoArray[0].m_IndexOffset, 5u);
    EXPECT_EQ(a->m_LeafInfoArray[1].m_IndexOffset, 6u);
    EXPECT_EQ(b->m_LeafInfoArray[1].m_IndexOffset, 7u);

    // The one-clip controller the animator plays a clip with.
    BlendTreeConstant* tree = f.SingleClip(77);
    // No transitions, one tree, and 77 for both the clip and the state, so the state can be found
    // by the clip's ID.
    StateConstant* state = CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 77, 77, 0, true, f.Allocator());
    StateMachineConstant* single = CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, f.Allocator());
    LayerConstant* layer = CreateLayerConstant(0, 0, f.Allocator());
    SetFullBodyMask(layer->m_BodyMask);
    // An empty parameter list is still a real object; the default values are made from it.
    ValueArrayConstant* none = CreateValueArrayConstant(nullptr, 0, f.Allocator());
    ControllerConstant* oneClip =
        CreateControllerConstant(1, &layer, 1, &single, none, CreateValueArray(none, f.Allocator()), f.Allocator());
    ASSERT_NE(oneClip, nullptr);
    EXPECT_EQ(state->m_LeafInfoArray[0].m_IndexOffset, 0u);
    EXPECT_EQ(FindStateIndex(*single, 77), 0);
    AnimationSet* set = CreateAnimationSet(*oneClip, 1, f.Allocator());
    // Twice the single leaf of the only tree.
    EXPECT_EQ(set->m_BlendedClipCapacity, 2u);
    EXPECT_EQ(set->m_ParameterCount, 0u);
}

TEST(AvatarConstants, HumanAndRootMotionMapsFollowNodeIDs)
{
    ConstantFactory f;
    // The two skeletons list the shared IDs 9 and 5 in opposite order, and 7 exists only in the
    // avatar. Maps that went by position would give other results.
    Skeleton* avatarSkeleton = f.MakeSkeleton({-1, 0, 0}, {9, 7, 5});
    SkeletonPose* pose = CreateSkeletonPose(*avatarSkeleton, f.Allocator());
    Skeleton* humanSkeleton = f.MakeSkeleton({-1, 0}, {5, 9});
    Human human;
    human.m_Skeleton.Set(humanSkeleton);
    // With -1 everywhere, the hips set below are the single mapped bone.
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
        human.m_HumanBoneIndex[i] = human.m_ColliderIndex[i] = -1;
    human.m_HumanBoneIndex[kHips] = 1;

    // Without a human and a root-motion skeleton there is nothing to map, so all three arrays stay
    // empty.
    AvatarConstant* generic = CreateAvatarConstant(avatarSkeleton, pose, pose, nullptr, nullptr, -1, xform(), f.Allocator());
    EXPECT_TRUE(generic->m_HumanSkeletonIndexArray.empty());
    EXPECT_TRUE(generic->m_HumanSkeletonReverseIndexArray.empty());
    EXPECT_TRUE(generic->m_RootMotionSkeletonIndexArray.empty());
    EXPECT_FALSE(generic->IsHuman());

    AvatarConstant* humanoid = CreateAvatarConstant(avatarSkeleton, pose, pose, &human, nullptr, -1, xform(), f.Allocator());
    EXPECT_TRUE(humanoid->IsHuman());
    // Human node 0 has ID 5, which is avatar node 2; human node 1 has ID 9, avatar node 0.
    EXPECT_EQ((std::vector<int32_t>(humanoid->m_HumanSkeletonIndexArray.begin(), humanoid->m_HumanSkeletonIndexArray.end())),
              (std::vector<int32_t>{2, 0}));
    // The same map from the avatar's side: node 0 is human node 1 and node 2 is human node 0. Node
    // 1, with ID 7, has no partner and gets -1.
    EXPECT_EQ((std::vector<int32_t>(humanoid->m_HumanSkeletonReverseIndexArray.begin(),
                                    humanoid->m_HumanSkeletonReverseIndexArray.end())),
              (std::vector<int32_t>{1, -1, 0}));
    std::string error;
    EXPECT_TRUE(CheckAvatarConstant(*humanoid, nullptr, error)) << error;

    Skeleton* chain = f.MakeSkeleton({-1, 0}, {9, 5});
    AvatarConstant* rooted = CreateAvatarConstant(avatarSkeleton, pose, pose, nullptr, chain, 2, xform(), f.Allocator());
    // The chain's IDs 9 and 5 are avatar nodes 0 and 2. The argument 2 above names the root-motion
    // node in the avatar skeleton.
    EXPECT_EQ(
        (std::vector<int32_t>(rooted->m_RootMotionSkeletonIndexArray.begin(), rooted->m_RootMotionSkeletonIndexArray.end())),
        (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(CheckAvatarConstant(*rooted, nullptr, error)) << error;

    // A parent after its child, or a root-motion node past the skeleton, is refused.
    avatarSkeleton->m_Node[1].m_ParentId = 2;
    EXPECT_FALSE(CheckAvatarConstant(*rooted, nullptr, error));
    EXPECT_EQ(error, "a skeleton node 1 has parent 2");
    // Put back so that the next refusal can only come from the root-motion node.
    avatarSkeleton->m_Node[1].m_ParentId = 0;
    // The skeleton has nodes 0 to 2, so 3 is the first index past its end.
    rooted->m_RootMotionBoneIndex = 3;
    EXPECT_FALSE(CheckAvatarConstant(*rooted, nullptr, error));
    // Destroying null is allowed, so a caller need not test for it.
    DestroyAvatarConstant(nullptr, f.Allocator());
}
