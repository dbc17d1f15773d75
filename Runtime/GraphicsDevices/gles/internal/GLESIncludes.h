// GL headers and the counted-call wrapper, for the .cpp files of the GLES layer only.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include "Runtime/GraphicsDevices/gles/GLESCallCounter.h"

// Every GL call of the device goes through this, so state tests can count them.
#define GLES_CALL(call) (CountGLESCall(), call)
