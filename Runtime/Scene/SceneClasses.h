// The scene module's engine classes: Transform, Behaviour and DelayedCallManager.
#pragma once

// Links the module's classes into the engine class list; call before
// RegisterAllEngineClasses.
void LinkSceneClasses();
