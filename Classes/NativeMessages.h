// The native plug-ins' queued messages to scripts, delivered once per frame.
#pragma once

// Each due message is sent to the script components of the active game object of
// its name; an object that is not found is reported and the message dropped.
void DispatchNativeMessages();
