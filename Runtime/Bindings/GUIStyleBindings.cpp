// Internal calls of the managed GUIStyle and RectOffset: the native records behind the wrappers.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Text/Font.h"

namespace
{
// Backs the managed GUIStyle, GUIStyleState and RectOffset with native records. Init attaches a
// record to a wrapper and Cleanup releases it; the accessors in between fetch the record through
// GetWrapperNativeOrRaise, so they belong between those two calls. A RectOffset may instead be
// borrowed from a style, in which case OffsetOf finds it through that style on each access. Fonts
// and textures are held as instance IDs and resolved when needed, so one that has gone shows up as
// null and not as a stale pointer.
void RectOffset_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<RectOffset>(self); }

// Goes straight to the wrapper, without the search for an owning style that OffsetOf makes.
void RectOffset_Cleanup(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

// 0 border, 1 margin, 2 padding, 3 overflow; null for any other index.
RectOffset* StyleOffset(GUIStyle& style, int32_t index)
{
    // This order is a contract with the managed ownerIndex and with GetRectOffsetPtr; reordering
    // it would hand out the wrong offset without an error. The addresses lie inside the style and
    // are good for as long as the style is.
    RectOffset* const offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    return index >= 0 && index < 4 ? offsets[index] : nullptr;
}

// An offset borrowed from a style is found through the style, which raises
// "GetRef" once it is cleaned up; an offset of its own is its record.
RectOffset& OffsetOf(ScriptingObjectPtr self)
{
    // Checked first because the class lookup below reads the object.
    if (self == nullptr)
        RaiseNullWrapper();
    MonoObject* object = reinterpret_cast<MonoObject*>(self);
    MonoClass* klass = mono_object_get_class(object);
    MonoObject* owner = nullptr;
    // A class without this field leaves owner null, and the wrapper is then treated as having a
    // record of its own. The field is looked up by name on each access.
    if (MonoClassField* ownerField = mono_class_get_field_from_name(klass, "ownerStyle"))
        mono_field_get_value(object, ownerField, &owner);
    if (owner == nullptr)
        return GetWrapperNativeOrRaise<RectOffset>(self);
    // Starts out of range, so a missing ownerIndex field ends in the raise below and not in the
    // border, which is index 0.
    int32_t index = -1;
    if (MonoClassField* indexField = mono_class_get_field_from_name(klass, "ownerIndex"))
        mono_field_get_value(object, indexField, &index);
    // With ownerIndex 2 this yields the address of the owner's m_Padding, so a write through the
    // managed offset changes the style itself.
    RectOffset* offset = StyleOffset(GetWrapperNativeOrRaise<GUIStyle>(reinterpret_cast<ScriptingObjectPtr>(owner)), index);
    if (offset == nullptr)
        RaiseNullWrapper();
    return *offset;
}

// The edge is a template argument, so each edge gets a plain function of its own that the table
// can point to. Both borrowed and own offsets work, since OffsetOf settles which one it is.
template<int32_t RectOffset::*Member>
int32_t RectOffset_Get(ScriptingObjectPtr self)
{
    return OffsetOf(self).*Member;
}

template<int32_t RectOffset::*Member>
void RectOffset_Set(ScriptingObjectPtr self, int32_t value)
{
    // For a borrowed offset this writes into the owning style's record.
    OffsetOf(self).*Member = value;
}

int32_t RectOffset_GetHorizontal(ScriptingObjectPtr self)
{
    // One lookup serves both edges: left 4 and right 6 give 10. The sum is computed on each call
    // and not stored, which is why the table has a getter for it and no setter.
    const RectOffset& offset = OffsetOf(self);
    return offset.left + offset.right;
}

int32_t RectOffset_GetVertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = OffsetOf(self);
    return offset.top + offset.bottom;
}

void GUIStyle_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<GUIStyle>(self); }

void GUIStyle_Cleanup(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }

ScriptingStringPtr GUIStyle_GetName(ScriptingObjectPtr self)
{
    // The managed string is made anew from the native name on each call.
    return CreateScriptingStringFromStdString(GetWrapperNativeOrRaise<GUIStyle>(self).m_Name);
}

void GUIStyle_SetName(ScriptingObjectPtr self, ICallString name)
{
    // The record keeps a std::string of its own, converted from the managed one.
    GetWrapperNativeOrRaise<GUIStyle>(self).m_Name = name.ToStdString();
}

int32_t GUIStyle_GetFontSize(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_FontSize; }
void GUIStyle_SetFontSize(ScriptingObjectPtr self, int32_t size) { GetWrapperNativeOrRaise<GUIStyle>(self).m_FontSize = size; }
bool GUIStyle_GetWordWrap(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_WordWrap; }
void GUIStyle_SetWordWrap(ScriptingObjectPtr self, bool wrap) { GetWrapperNativeOrRaise<GUIStyle>(self).m_WordWrap = wrap; }

// A plain setting of the native style, read and written unchanged.
template<class T, T GUIStyle::*Field>
T GUIStyle_GetField(ScriptingObjectPtr self)
{
    // Type and member are both template arguments, so one body serves the int settings and the
    // bool one alike.
    return GetWrapperNativeOrRaise<GUIStyle>(self).*Field;
}
template<class T, T GUIStyle::*Field>
void GUIStyle_SetField(ScriptingObjectPtr self, T value)
{
    // The value is stored as given, with no range check, so an int setting can hold a number
    // outside its managed enum.
    GetWrapperNativeOrRaise<GUIStyle>(self).*Field = value;
}

int32_t GUIStyle_GetImagePosition(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_ImagePosition; }
void GUIStyle_SetImagePosition(ScriptingObjectPtr self, int32_t position)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_ImagePosition = position;
}

// Vectors cross the boundary through a pointer supplied by the caller, in the getters as well as
// the setters; it is dereferenced without a null test.
void GUIStyle_GetContentOffset(ScriptingObjectPtr self, Vector2f* out)
{
    *out = GetWrapperNativeOrRaise<GUIStyle>(self).m_ContentOffset;
}
void GUIStyle_SetContentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_ContentOffset = *value;
}
void GUIStyle_GetClipOffset(ScriptingObjectPtr self, Vector2f* out)
{
    *out = GetWrapperNativeOrRaise<GUIStyle>(self).m_ClipOffset;
}
void GUIStyle_SetClipOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_ClipOffset = *value;
}

float GUIStyle_GetFixedWidth(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_FixedWidth; }
void GUIStyle_SetFixedWidth(ScriptingObjectPtr self, float width)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_FixedWidth = width;
}
float GUIStyle_GetFixedHeight(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_FixedHeight; }
void GUIStyle_SetFixedHeight(ScriptingObjectPtr self, float height)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_FixedHeight = height;
}

void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    // The address points into the style's own record. The style keeps ownership, so the receiver
    // must not free it or use it after the style's Cleanup. An index outside 0 to 3 gives null
    // here, where OffsetOf raises.
    return StyleOffset(GetWrapperNativeOrRaise<GUIStyle>(self), index);
}

bool GUIStyle_GetStretchWidth(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_StretchWidth; }
void GUIStyle_SetStretchWidth(ScriptingObjectPtr self, bool stretch)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_StretchWidth = stretch;
}
bool GUIStyle_GetStretchHeight(ScriptingObjectPtr self) { return GetWrapperNativeOrRaise<GUIStyle>(self).m_StretchHeight; }
void GUIStyle_SetStretchHeight(ScriptingObjectPtr self, bool stretch)
{
    GetWrapperNativeOrRaise<GUIStyle>(self).m_StretchHeight = stretch;
}

// 0 to 7 as in GUIStyle::m_States; null for any other index.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    // Fetched before the index is looked at, so a wrapper without a record raises even when the
    // index is out of range.
    GUIStyle& style = GetWrapperNativeOrRaise<GUIStyle>(self);
    // As with the offsets, this is an address inside the style and not a separate record.
    return index >= 0 && index < GUIStyle::kStateCount ? &style.m_States[index] : nullptr;
}

// One default for the whole GUI, kept as an instance ID; StyleFont turns to it for a style whose
// own font does not resolve.
void GUIStyle_SetDefaultFont(ScriptingObjectPtr font) { SetGUIStyleDefaultFont(GetInstanceIDFromScriptingWrapper(font)); }

void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    // The source is resolved first: if other has no record the call raises here, before self has
    // been given one.
    const GUIStyle& source = GetWrapperNativeOrRaise<GUIStyle>(other);
    AttachNewWrapperNative<GUIStyle>(self);
    // Copies through GUIStyle's assignment into the record just attached, so self ends up with a
    // record of its own.
    GetWrapperNativeOrRaise<GUIStyle>(self) = source;
}

// The style's font, else the current skin's, else the builtin one.
Font* StyleFont(const GUIStyle& style)
{
    // Resolving and testing in one step means that a font ID whose object is gone falls through to
    // the next choice, just like a style with no font set.
    if (Font* own = PPtr<Font>(style.m_Font).Resolve())
        return own;
    if (Font* skinFont = PPtr<Font>(GetGUIStyleDefaultFont()).Resolve())
        return skinFont;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // GetResource is asked only when a resource file is present; otherwise the answer is null, and
    // callers must be ready for that.
    return resources.HasResourceFile() ? static_cast<Font*>(resources.GetResource(kClassFont, "Arial.ttf")) : nullptr;
}

// Takes the native pointer itself and not the wrapper, unlike the other GUIStyle calls here. Null
// is the one bad value it can detect, so the caller has to keep the style alive during the call.
float GUIStyle_GetLineHeight(void* target)
{
    if (target == nullptr)
        RaiseNullWrapper();
    const GUIStyle& style = *static_cast<const GUIStyle*>(target);
    const Font* font = StyleFont(style);
    // With no font from any of the three sources the height is 0. The style's size is handed over
    // as it is, including 0.
    return font != nullptr ? font->GetLineSpacing(style.m_FontSize) : 0.0f;
}

// Makes a state that stands alone, in contrast to the ones GUIStyle_GetStyleStatePtr points to
// inside a style.
void GUIStyleState_Init(ScriptingObjectPtr self) { AttachNewWrapperNative<GUIStyleState>(self); }
void GUIStyleState_Cleanup(ScriptingObjectPtr self) { ReleaseWrapperNative(self); }
void GUIStyleState_GetTextColor(ScriptingObjectPtr self, ColorRGBAf* out)
{
    *out = GetWrapperNativeOrRaise<GUIStyleState>(self).m_TextColor;
}
void GUIStyleState_SetTextColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    // Changes the native record at once, with no separate apply step.
    GetWrapperNativeOrRaise<GUIStyleState>(self).m_TextColor = *value;
}

// A 2D texture by reference (null clears it); the getter gives null for none or a texture gone.
void GUIStyleState_SetBackground(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // Resolved before the texture, so a state without a record raises before the texture is
    // examined.
    GUIStyleState& state = GetWrapperNativeOrRaise<GUIStyleState>(self);
    Object* object = texture != nullptr ? ScriptingObjectToObject(texture, kClassTexture2D) : nullptr;
    // The ID is stored in place of a pointer, with 0 for no texture. A texture destroyed later
    // therefore leaves a number that no longer resolves.
    state.m_Background = object != nullptr ? object->GetInstanceID() : 0;
}
ScriptingObjectPtr GUIStyleState_GetBackground(ScriptingObjectPtr self)
{
    const GUIStyleState& state = GetWrapperNativeOrRaise<GUIStyleState>(self);
    // Looked up afresh on each call, so the answer follows the texture's present state.
    Object* object = PPtr<Object>(state.m_Background).Resolve();
    return object != nullptr ? ObjectToScriptingObject(object) : nullptr;
}

// The extra parentheses around some entries keep the comma between template arguments from
// splitting the macro's argument. RectOffset_Get and RectOffset_Set take a single template
// argument and need none.
const InternalCallEntry kGUIStyleInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GUIStyleState::SetBackgroundInternal", GUIStyleState_SetBackground),
    NORVA_BINDING("NorvaEngine.GUIStyleState::GetBackgroundInternal", GUIStyleState_GetBackground),
    NORVA_BINDING("NorvaEngine.RectOffset::Init", RectOffset_Init),
    NORVA_BINDING("NorvaEngine.RectOffset::Cleanup", RectOffset_Cleanup),
    NORVA_BINDING("NorvaEngine.RectOffset::get_left", RectOffset_Get<&RectOffset::left>),
    NORVA_BINDING("NorvaEngine.RectOffset::set_left", RectOffset_Set<&RectOffset::left>),
    NORVA_BINDING("NorvaEngine.RectOffset::get_right", RectOffset_Get<&RectOffset::right>),
    NORVA_BINDING("NorvaEngine.RectOffset::set_right", RectOffset_Set<&RectOffset::right>),
    NORVA_BINDING("NorvaEngine.RectOffset::get_top", RectOffset_Get<&RectOffset::top>),
    NORVA_BINDING("NorvaEngine.RectOffset::set_top", RectOffset_Set<&RectOffset::top>),
    NORVA_BINDING("NorvaEngine.RectOffset::get_bottom", RectOffset_Get<&RectOffset::bottom>),
    NORVA_BINDING("NorvaEngine.RectOffset::set_bottom", RectOffset_Set<&RectOffset::bottom>),
    NORVA_BINDING("NorvaEngine.RectOffset::get_horizontal", RectOffset_GetHorizontal),
    NORVA_BINDING("NorvaEngine.RectOffset::get_vertical", RectOffset_GetVertical),
    NORVA_BINDING("NorvaEngine.GUIStyle::Init", GUIStyle_Init),
    NORVA_BINDING("NorvaEngine.GUIStyle::Cleanup", GUIStyle_Cleanup),
    NORVA_BINDING("NorvaEngine.GUIStyle::InitCopy", GUIStyle_InitCopy),
    NORVA_BINDING("NorvaEngine.GUIStyle::Internal_GetLineHeight", GUIStyle_GetLineHeight),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_name", GUIStyle_GetName),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_name", GUIStyle_SetName),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_fontSize", GUIStyle_GetFontSize),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_fontSize", GUIStyle_SetFontSize),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_wordWrap", GUIStyle_GetWordWrap),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_wordWrap", GUIStyle_SetWordWrap),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_alignment", (GUIStyle_GetField<int32_t, &GUIStyle::m_Alignment>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_alignment", (GUIStyle_SetField<int32_t, &GUIStyle::m_Alignment>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_clipping", (GUIStyle_GetField<int32_t, &GUIStyle::m_TextClipping>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_clipping", (GUIStyle_SetField<int32_t, &GUIStyle::m_TextClipping>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_fontStyle", (GUIStyle_GetField<int32_t, &GUIStyle::m_FontStyle>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_fontStyle", (GUIStyle_SetField<int32_t, &GUIStyle::m_FontStyle>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_richText", (GUIStyle_GetField<bool, &GUIStyle::m_RichText>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_richText", (GUIStyle_SetField<bool, &GUIStyle::m_RichText>)),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_imagePosition", GUIStyle_GetImagePosition),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_imagePosition", GUIStyle_SetImagePosition),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_get_contentOffset", GUIStyle_GetContentOffset),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_set_contentOffset", GUIStyle_SetContentOffset),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset", GUIStyle_GetClipOffset),
    NORVA_BINDING("NorvaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset", GUIStyle_SetClipOffset),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_fixedWidth", GUIStyle_GetFixedWidth),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_fixedWidth", GUIStyle_SetFixedWidth),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_fixedHeight", GUIStyle_GetFixedHeight),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_fixedHeight", GUIStyle_SetFixedHeight),
    NORVA_BINDING("NorvaEngine.GUIStyle::GetRectOffsetPtr", GUIStyle_GetRectOffsetPtr),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_stretchWidth", GUIStyle_GetStretchWidth),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_stretchWidth", GUIStyle_SetStretchWidth),
    NORVA_BINDING("NorvaEngine.GUIStyle::get_stretchHeight", GUIStyle_GetStretchHeight),
    NORVA_BINDING("NorvaEngine.GUIStyle::set_stretchHeight", GUIStyle_SetStretchHeight),
    NORVA_BINDING("NorvaEngine.GUIStyle::GetStyleStatePtr", GUIStyle_GetStyleStatePtr),
    NORVA_BINDING("NorvaEngine.GUIStyle::SetDefaultFont", GUIStyle_SetDefaultFont),
    NORVA_BINDING("NorvaEngine.GUIStyleState::Init", GUIStyleState_Init),
    NORVA_BINDING("NorvaEngine.GUIStyleState::Cleanup", GUIStyleState_Cleanup),
    NORVA_BINDING("NorvaEngine.GUIStyleState::INTERNAL_get_textColor", GUIStyleState_GetTextColor),
    NORVA_BINDING("NorvaEngine.GUIStyleState::INTERNAL_set_textColor", GUIStyleState_SetTextColor),
};

// No initialize hook: this module keeps no variables of its own that would need resetting.
const ModuleDescription kGUIStyleBindingsModule = {
    .name = "guistylebindings",
    .internalCalls = kGUIStyleInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGUIStyle, kGUIStyleBindingsModule)
