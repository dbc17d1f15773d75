// The platform-object helpers that scripts call by name through
// DllImport("__Internal") (NorvaEngine.iPhone's NSError and NSNotification
// wrappers). Each takes a PlatformObject handed to scripts earlier; texts stay
// the object's own, valid while the wrapper holds its reference.
#pragma once

extern "C"
{
    __attribute__((visibility("default"))) void* NorvaNSObject_RetainObject(void* object);
    __attribute__((visibility("default"))) void NorvaNSObject_ReleaseObject(void* object);
    __attribute__((visibility("default"))) int NorvaNSError_Code(void* error);
    __attribute__((visibility("default"))) const char* NorvaNSError_Description(void* error);
    __attribute__((visibility("default"))) const char* NorvaNSError_Reason(void* error);
    __attribute__((visibility("default"))) const char* NorvaNSNotification_Name(void* notification);
}
