/*
 * Defines the process-wide frame counter, which starts at 0.
 */
#include "Runtime/Core/Utilities/FrameCount.h"

int g_PlayerLoopFrameCount = 0;
