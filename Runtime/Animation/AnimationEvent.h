// One animation event of a clip: the script method named at a time, with at most
// one argument taken from the record.
#pragma once

#include <string>
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class AnimationState;
class Object;

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data; // the string argument
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;      // stored and shown to scripts; firing ignores it
    AnimationState* state = nullptr; // set only while the event's method runs

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
