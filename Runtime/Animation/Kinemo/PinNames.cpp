// The pin-name table.
#include "Runtime/Animation/Kinemo/PinNames.h"

#include "Runtime/Animation/GenericBindingCache.h"

namespace kinemo
{
namespace
{
// Holds the fixed list of pin names and turns it, on first use, into a table of names with their
// CRC-32 IDs. GetPinNameTable gives out the table and PinNameID reads one ID from it by index.
// Position matters: index 43 must stay "GravityWeight" for kGravityWeightPin, so a name inserted
// before it shifts that constant. The list and kPinNameCount have to change together, since a
// shorter list would leave null pointers at the end.
const char* const kPinNames[kPinNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

struct PinNameTable
{
    PinName entries[kPinNameCount];

    PinNameTable()
    {
        // The entries point at the string literals above, which live as long as the program, so
        // nothing is copied or freed.
        for (uint32_t i = 0; i < kPinNameCount; ++i)
            entries[i] = PinName{Crc32(kPinNames[i]), kPinNames[i]};
    }
};
}

const PinName* GetPinNameTable()
{
    // Built once, under the guard of a function-local static.
    static const PinNameTable s_Table;
    // The pointer stays valid until static objects are destroyed at exit, and callers share the
    // one table.
    return s_Table.entries;
}

// The bound is tested first, so an index of 103 or more returns 0 without building the table.
uint32_t PinNameID(uint32_t index) { return index < kPinNameCount ? GetPinNameTable()[index].m_ID : 0; }
}
