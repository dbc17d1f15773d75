// What the screen capture's tests inject: the start of the save thread, to see
// a start that fails. Null restores Thread::Run.
#pragma once

#include "Runtime/Player/ScreenCapture.h"

void SetScreenshotSaveStarterForTests(ScreenshotSaveStarter starter);
