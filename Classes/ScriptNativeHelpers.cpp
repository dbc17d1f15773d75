// Thin forwards to the platform objects; a null object answers the neutral value.
#include "Classes/ScriptNativeHelpers.h"

#include "Platform/Services/PlatformObject.h"

// Lets scripts hold and read native objects through untyped pointers. Each function casts its
// pointer without checking the kind, so the caller must pass the right one, and must pair each
// retain with a release.
void* NorvaNSObject_RetainObject(void* object)
{
    if (object != nullptr)
        static_cast<PlatformObject*>(object)->Retain();
    return object;
}

void NorvaNSObject_ReleaseObject(void* object)
{
    if (object != nullptr)
        static_cast<PlatformObject*>(object)->Release();
}

// A null error answers 0, which cannot be told from an error whose code is 0.
int NorvaNSError_Code(void* error) { return error != nullptr ? static_cast<PlatformError*>(error)->code() : 0; }

const char* NorvaNSError_Description(void* error)
{
    return error != nullptr ? static_cast<PlatformError*>(error)->localizedDescription().c_str() : nullptr;
}

const char* NorvaNSError_Reason(void* error)
{
    return error != nullptr ? static_cast<PlatformError*>(error)->localizedFailureReason().c_str() : nullptr;
}

const char* NorvaNSNotification_Name(void* notification)
{
    return notification != nullptr ? static_cast<PlatformNotification*>(notification)->name().c_str() : nullptr;
}
