// Internal calls of the managed GUIElement, GUILayer, GUIText and GUITexture,
// and "NorvaEngine.Graphics::DrawTexture".
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetGUIInternalCalls();
