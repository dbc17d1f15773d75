// The GUI elements module: GUILayer, GUIText and GUITexture, drawn by each
// camera's GUI layer after its scene.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Text/GUI/GUIBindings.h"
#include "Runtime/Text/GUI/GUIElement.h"
#include "Runtime/Text/GUI/GUIText.h"
#include "Runtime/Text/GUI/GUITexture.h"

namespace
{
// Includes "fonts" and "textlayout" because GUIText needs a Font and the cached text meshes.
const char* const kDependencies[] = {"objects", "scene", "camera", "shaders", "fonts", "textlayout"};

// GUILayer's row carries the start-up and clean-up of the element register, which GUIElement
// itself only uses. GUIText's clean-up drops its default font reference.
const ModuleClassEntry kClasses[] = {
    EngineClassRow<GUIElement>(),
    EngineClassRow<GUILayer>({.initialize = &GUILayer::InitializeClass, .cleanup = &GUILayer::CleanupClass}),
    EngineClassRow<GUIText>({.cleanup = &GUIText::CleanupClass}),
    EngineClassRow<GUITexture>({.cleanup = &GUITexture::CleanupClass}),
};

// Cameras reach the GUI layer through this slot.
void InitializeGUIElements() { CameraGUILayerHooksSlot().Fill({.renderGUILayer = &RenderCameraGUILayer}); }
// Undoes the fill, so that the slot does not keep pointing at this module's function after
// clean-up.
void CleanupGUIElements() { CameraGUILayerHooksSlot().Clear(); }

// Declares the slot filled above; keep the two in step.
const HookSlotAccessor kFilledHooks[] = {&FilledHook<&CameraGUILayerHooksSlot>};

const ModuleDescription kGUIElementsModule = {
    .name = "guielements",
    .dependencies = kDependencies,
    .classes = kClasses,
    .internalCalls = GetGUIInternalCalls(),
    .initialize = &InitializeGUIElements,
    .cleanup = &CleanupGUIElements,
    .filledHooks = kFilledHooks,
};
}

NORVA_REGISTER_MODULE(NorvaGUIElements, kGUIElementsModule)
