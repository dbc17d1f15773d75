// The render textures' side of the shaders' grab passes.
#pragma once

#include "Runtime/Shaders/GrabPass.h"

// What the render-textures module fills the grab passes' slot with.
Tintscript::GrabPassServices& GetRenderTextureGrabPassServices();
