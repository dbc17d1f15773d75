// The GUI's drawing materials and clip texture as scripts see them (module "guidrawing").
#include "Runtime/IMGUI/Drawing/GUIDrawing.h"
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Shaders/Material.h"

namespace
{
ScriptingObjectPtr GUI_GetBlendMaterial() { return ObjectToScriptingObject(GetGUIClipMaterial()); }
ScriptingObjectPtr GUI_GetBlitMaterial() { return ObjectToScriptingObject(GetGUIBlitMaterial()); }
void GUI_InitializeGUIClipTexture() { InitializeGUIClipTexture(); }

const InternalCallEntry kGUIDrawingInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GUI::get_blendMaterial", GUI_GetBlendMaterial),
    NORVA_BINDING("NorvaEngine.GUI::get_blitMaterial", GUI_GetBlitMaterial),
    NORVA_BINDING("NorvaEngine.GUI::InitializeGUIClipTexture", GUI_InitializeGUIClipTexture),
};

void InitGUIDrawing() { GUIClipHooksSlot().Fill({.loadRepaintTransform = &LoadGUIRepaintTransform}); }

const char* const kDependencies[] = {"guistate"};

const ModuleDescription kGUIDrawingModule = {
    .name = "guidrawing",
    .dependencies = kDependencies,
    .internalCalls = kGUIDrawingInternalCalls,
    .initialize = &InitGUIDrawing,
    .cleanup = &CleanupGUIDrawing,
};
}

NORVA_REGISTER_MODULE(NorvaGUIDrawing, kGUIDrawingModule)
