// A recorded run of device calls that can be played many times; shared between
// the thread that plays it and a render worker by reference counting.
#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"

class GfxDisplayList : public ThreadSharedObject
{
public:
    // Plays the list on the device that recorded it.
    virtual void Call() = 0;
};
