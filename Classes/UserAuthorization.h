// The script API's request for camera and microphone access on this platform:
// at most one request is pending; it asks the system for each undetermined kind
// and completes in the frame after the last answer.
#pragma once

class AsyncOperation;

// Mode bits.
enum
{
    kAuthorizationCamera = 1,
    kAuthorizationMicrophone = 2,
};

// 2 when a requested kind is denied, else 1 when all are granted, else 0 (a
// mode without either bit gives 1).
int UserAuthorizationStatus(int mode);
// A new operation with one reference for the caller: done at once when every
// requested kind was answered before (or one was denied), otherwise pending
// until the system answered each. Null, with the error "A RequestUserAuthorization
// is already pending.", while another request is pending.
AsyncOperation* RequestUserAuthorizationOperation(int mode);
// One answer of the system (any thread): the last one raises the
// authorization-finished flag of the pending script callbacks.
void OnUserAuthorizationAnswered();
// Main thread, from the pending script callbacks: the pending request is done,
// its waiting coroutine resumes, and the slot is free again.
void CompleteUserAuthorizationRequest();
