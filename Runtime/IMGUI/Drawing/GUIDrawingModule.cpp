// The GUI's drawing materials and clip texture as scripts see them (module "guidrawing").
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/IMGUI/Drawing/GUIDrawing.h"
#include "Runtime/IMGUI/Drawing/GUIStyleDrawing.h"
#include "Runtime/IMGUI/State/GUIControls.h"
#include "Runtime/IMGUI/State/GUIState.h"
#include "Runtime/IMGUI/TextLayout/UTF16String.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/IMGUI/State/GUIClipHooks.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The script's name differs from the native one: blendMaterial is the clip material. Either getter
// makes its material if there is none yet.
ScriptingObjectPtr GUI_GetBlendMaterial() { return ObjectToScriptingObject(GetGUIClipMaterial()); }
ScriptingObjectPtr GUI_GetBlitMaterial() { return ObjectToScriptingObject(GetGUIBlitMaterial()); }
void GUI_InitializeGUIClipTexture() { InitializeGUIClipTexture(); }

// A field of a script content (null for a null content or a missing field).
MonoObject* ContentField(void* content, const char* name)
{
    if (content == nullptr)
        return nullptr;
    MonoObject* object = static_cast<MonoObject*>(content);
    // For a reference field mono_field_get_value stores a pointer, so the named field has to be of
    // a reference type; a value type would put its raw bytes here. If the field is missing, the
    // null stays.
    MonoObject* value = nullptr;
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_get_value(object, field, &value);
    return value;
}

// The GUI state's colours, flags and visible rectangle for a drawing.
GUIDrawContext CurrentDrawContext()
{
    // Read afresh for each drawing, so a colour or clip area changed between two draws reaches the
    // second. Without persistent state hover is allowed.
    const GUIState& state = GetGUIState();
    GUIDrawContext context;
    context.color = state.color;
    context.backgroundColor = state.backgroundColor;
    context.contentColor = state.contentColor;
    context.enabled = state.enabled != 0;
    context.allowHover = state.persistent == nullptr || state.persistent->allowHover;
    context.visibleRect = state.clip.GetVisibleRect();
    return context;
}

// Shared by both GUIStyle draw calls and by whoever calls the drawStyle hook filled in
// InitGUIDrawing.
void DrawScriptStyle(void* style, const Rectf& rect, void* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // The style is dereferenced further down, so this relies on RaiseNullWrapper not coming back.
    if (style == nullptr)
        RaiseNullWrapper();
    const GUIDrawContext context = CurrentDrawContext();
    Texture* image = static_cast<Texture*>(
        ScriptingObjectToObject(reinterpret_cast<ScriptingObjectPtr>(ContentField(content, "m_Image")), kClassTexture));
    // Held in a local until DrawStyle returns, because the text passed on is built from a pointer
    // into it. The length counts UTF-16 units, so a surrogate pair counts as 2.
    const std::u16string text = GUIContentString(content, "m_Text");
    DrawStyle(*static_cast<const GUIStyle*>(style), rect,
              UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size())), image, isHover, isActive, on,
              hasKeyboardFocus, context);
}

// GUIStyle.Draw's record: the style, the rectangle and the look flags.
struct DrawArguments
{
    // The record comes from the script by address, so the order and size of its fields are a
    // contract with the script's declaration. Flags are 32-bit integers and not bools; a value
    // other than 0 counts as set.
    void* target;
    Rectf position;
    int32_t isHover, isActive, on, hasKeyboardFocus;
};

void GUIStyle_Draw(ScriptingObjectPtr content, const DrawArguments* arguments)
{
    DrawScriptStyle(arguments->target, arguments->position, content, arguments->isHover != 0, arguments->isActive != 0,
                    arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

// The look from the control's ID: hover, active and focus as the GUI state decides them.
void GUIStyle_Draw2(void* target, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
{
    // Tested here although DrawScriptStyle tests again, so that a null style raises before the
    // control's look is decided.
    if (target == nullptr)
        RaiseNullWrapper();
    // Hover, active and focus come out of this decision, which also takes the content's tooltip;
    // the on flag is the caller's and passes through unchanged.
    const GUIControlLook look = DecideControlLook(GetGUIState(), *position, controlID, GUIContentString(content, "m_Tooltip"));
    DrawScriptStyle(target, *position, content, look.hover, look.active, on, look.keyboardFocus);
}

// A script content's text and image for measuring.
struct ScriptContent
{
    std::u16string text;
    Texture* image = nullptr;
    // Built from a pointer into this object's text, so callers keep the content in a local for as
    // long as the result is in use.
    UTF16String Text() const { return UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size())); }
};

ScriptContent ReadContent(void* content)
{
    ScriptContent read;
    read.image = static_cast<Texture*>(
        ScriptingObjectToObject(reinterpret_cast<ScriptingObjectPtr>(ContentField(content, "m_Image")), kClassTexture));
    read.text = GUIContentString(content, "m_Text");
    return read;
}

const GUIStyle& StyleOrRaise(void* target)
{
    // Callers run this before they read the content, so a null style raises first, whatever the
    // content is.
    if (target == nullptr)
        RaiseNullWrapper();
    return *static_cast<const GUIStyle*>(target);
}

void GUIStyle_CalcSize(void* target, ScriptingObjectPtr content, Vector2f* out)
{
    const GUIStyle& style = StyleOrRaise(target);
    const ScriptContent read = ReadContent(content);
    *out = CalcStyleSize(style, read.Text(), read.image);
}

float GUIStyle_CalcHeight(void* target, ScriptingObjectPtr content, float width)
{
    const GUIStyle& style = StyleOrRaise(target);
    const ScriptContent read = ReadContent(content);
    return CalcStyleHeight(style, read.Text(), read.image, width);
}

void GUIStyle_CalcMinMaxWidth(void* target, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    const GUIStyle& style = StyleOrRaise(target);
    const ScriptContent read = ReadContent(content);
    CalcStyleMinMaxWidth(style, read.Text(), read.image, *minWidth, *maxWidth);
}

void GUIStyle_GetCursorPixelPosition(void* target, const Rectf* rect, ScriptingObjectPtr content, int32_t index, Vector2f* out)
{
    const GUIStyle& style = StyleOrRaise(target);
    const ScriptContent read = ReadContent(content);
    *out = GetStyleCursorPixelPosition(style, *rect, read.Text(), read.image, index);
}

int32_t GUIStyle_GetCursorStringIndex(void* target, const Rectf* rect, ScriptingObjectPtr content, const Vector2f* point)
{
    const GUIStyle& style = StyleOrRaise(target);
    const ScriptContent read = ReadContent(content);
    return GetStyleCursorStringIndex(style, *rect, read.Text(), read.image, *point);
}

int32_t GUIStyle_GetNumCharactersThatFitWithinWidth(void* target, MonoString* text, float width)
{
    const GUIStyle& style = StyleOrRaise(target);
    // A null string fits 0 characters, but the style is still checked first. Otherwise the string
    // object's own characters are passed on, with their length in UTF-16 units.
    if (text == nullptr)
        return 0;
    return GetStyleNumCharactersThatFitWithinWidth(
        style, UTF16String::Borrow(reinterpret_cast<const uint16_t*>(mono_string_chars(text)), mono_string_length(text)), width);
}

// GUIStyle.DrawWithTextSelection's record.
struct DrawWithTextSelectionArguments
{
    // The layout rule of DrawArguments holds here too, with the composition flag as one more
    // 32-bit integer at the end.
    void* target;
    Rectf position;
    int32_t firstPos, lastPos;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

void GUIStyle_DrawWithTextSelection(ScriptingObjectPtr content, const DrawWithTextSelectionArguments* arguments)
{
    const GUIStyle& style = StyleOrRaise(arguments->target);
    const ScriptContent read = ReadContent(content);
    GUITextSelection selection;
    // Both positions go on as given, neither put in order nor clamped to the text here, so the
    // last may lie before the first.
    selection.first = arguments->firstPos;
    selection.last = arguments->lastPos;
    selection.cursorColor = arguments->cursorColor;
    selection.selectionColor = arguments->selectionColor;
    selection.asComposition = arguments->drawSelectionAsComposition != 0;
    DrawStyleWithTextSelection(style, arguments->position, read.Text(), read.image, arguments->isHover != 0,
                               arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0, selection,
                               CurrentDrawContext());
}

void GUIStyle_DrawCursor(void* target, const Rectf* position, ScriptingObjectPtr content, int32_t index, const ColorRGBAf* colour)
{
    const GUIStyle& style = StyleOrRaise(target);
    const ScriptContent read = ReadContent(content);
    DrawStyleCursor(style, *position, read.Text(), read.image, index, *colour, CurrentDrawContext());
}

// The cursor blinks from the start of the run.
float GUIStyle_GetCursorFlashOffset() { return 0.0f; }

// Each string is the full name of a script method. A function here can be renamed freely, but a
// changed string no longer matches the script's declaration, and the parameters have to follow
// that declaration in order and type. Names with get_ are property getters.
const InternalCallEntry kGUIDrawingInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_DrawWithTextSelection", GUIStyle_DrawWithTextSelection),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", GUIStyle_DrawCursor),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_GetCursorFlashOffset", GUIStyle_GetCursorFlashOffset),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition", GUIStyle_GetCursorPixelPosition),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex", GUIStyle_GetCursorStringIndex),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
                  GUIStyle_GetNumCharactersThatFitWithinWidth),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_CalcSize", GUIStyle_CalcSize),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_CalcHeight", GUIStyle_CalcHeight),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_CalcMinMaxWidth", GUIStyle_CalcMinMaxWidth),
    NORVA_BINDING("NorvaEngine.GUI::get_blendMaterial", GUI_GetBlendMaterial),
    NORVA_BINDING("NorvaEngine.GUI::get_blitMaterial", GUI_GetBlitMaterial),
    NORVA_BINDING("NorvaEngine.GUI::InitializeGUIClipTexture", GUI_InitializeGUIClipTexture),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_Draw", GUIStyle_Draw),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", GUIStyle_Draw2),
};

void InitGUIDrawing()
{
    // Puts function pointers into a slot declared with the GUI state, so code on that side can
    // load the transform or draw a style without calling this module by name.
    GUIClipHooksSlot().Fill({.loadRepaintTransform = &LoadGUIRepaintTransform, .drawStyle = &DrawScriptStyle});
}

// The functions above read GetGUIState, and the hook slot is declared beside it, so this module
// cannot work without the GUI state.
const char* const kDependencies[] = {"guistate"};

// The initializer makes no texture or material, as these come on demand. Cleanup may therefore
// meet slots that were never filled, and CleanupGUIDrawing tests each one before destroying
// anything.
const ModuleDescription kGUIDrawingModule = {
    .name = "guidrawing",
    .dependencies = kDependencies,
    .internalCalls = kGUIDrawingInternalCalls,
    .initialize = &InitGUIDrawing,
    .cleanup = &CleanupGUIDrawing,
};
}

// The description sits in the unnamed namespace, so its registration has to stay in this file.
NORVA_REGISTER_MODULE(NorvaGUIDrawing, kGUIDrawingModule)
