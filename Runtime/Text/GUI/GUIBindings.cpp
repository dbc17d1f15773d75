// The GUI components' internal calls: setters only store; nothing is laid out
// or remade until the next drawing, except a GUITexture's texture and colour,
// which remake its properties.
#include "Runtime/Text/GUI/GUIBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoManager/ScriptingManager.h"
#include "Runtime/Mono/NativeWrapper.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUI/GUIElement.h"
#include "Runtime/Text/GUI/GUIText.h"
#include "Runtime/Text/GUI/GUITexture.h"

namespace
{
// Gives the bindings below a native reference for a managed self. The pointer is dereferenced with
// no null test, so a missing native object has to be stopped by the raise inside the conversion;
// that is why callers make no check of their own.
template<class T>
T& Of(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<T>(self);
}

// The given camera's rectangle, or the whole window without one.
Rectf RectFor(ScriptingObjectPtr camera)
{
    // This conversion does not raise, so a script may leave the camera out.
    if (Camera* c = ScriptingObjectToObject<Camera>(camera))
        return GetGUICameraRect(*c);
    // Only the size is kept. A window rectangle at (100, 50) measuring 800 by 600 gives (0, 0,
    // 800, 600), because elements are placed from origin 0.
    const Rectf& window = GetRenderManager().GetWindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

// Uses x and y of the position and ignores z. The point is compared with the element's rectangle
// as it stands, in pixels; GUILayer's hit test, in contrast, first takes its point through the
// camera's viewport.
bool GUIElement_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* position, ScriptingObjectPtr camera)
{
    return Of<GUIElement>(self).HitTest(Vector2f(position->x, position->y), RectFor(camera));
}

// For a GUIText this needs the text's size, so the call gets the laid-out mesh even if the element
// has not been drawn.
Rectf GUIElement_GetScreenRect(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    return Of<GUIElement>(self).GetScreenRect(RectFor(camera));
}

// The layer uses the camera on its own game object, so none is passed. It searches the register
// without applying queued changes: an element enabled since the last GUI drawing is not found yet.
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* position)
{
    return ObjectToScriptingObject(Of<GUILayer>(self).HitTest(Vector2f(position->x, position->y)));
}

ScriptingStringPtr GUIText_Get_text(ScriptingObjectPtr self)
{
    return CreateScriptingStringFromStdString(Of<GUIText>(self).GetText());
}
void GUIText_Set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    // A null string is stored as an empty one, for which GUIText draws nothing and reports an
    // empty rectangle.
    Of<GUIText>(self).SetText(text != nullptr ? ScriptingStringToStdString(text) : std::string());
}

// The element's own copy of its material (or of the default text material),
// made on first request so that changing it affects this element alone.
ScriptingObjectPtr GUIText_Get_material(ScriptingObjectPtr self)
{
    GUIText& text = Of<GUIText>(self);
    Material* material = text.GetMaterial();
    // An element without a material of its own starts from the builtin one. The font's material,
    // which drawing would choose in that case, is not looked at here.
    if (material == nullptr)
        material = static_cast<Material*>(GetBuiltinResourceManager().GetResource(kClassMaterial, "Font.mat"));
    // With nothing to copy, the element is left as it was.
    if (material == nullptr)
        return nullptr;
    // The element is passed as the owner, which ties the copy to it.
    Material* owned = Material::GetInstantiatedMaterial(material, &text, false);
    // A different pointer means a copy was made. It has to be stored, or drawing would go on using
    // the old material and the script's changes would not show.
    if (owned != material)
        text.SetMaterial(owned);
    return ObjectToScriptingObject(owned);
}
void GUIText_Set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // Once no material resolves, drawing goes back to the material of the element's font.
    Of<GUIText>(self).SetMaterial(ScriptingObjectToObject<Material>(material));
}
// Writes through the caller's pointer without a null test, as do the other getters here that fill
// a value.
void GUIText_Internal_GetPixelOffset(ScriptingObjectPtr self, Vector2f* offset) { *offset = Of<GUIText>(self).GetPixelOffset(); }
// The offset is read only in pixel-correct placement; an element in scaled placement keeps the
// value but does not move.
void GUIText_INTERNAL_CALL_Internal_SetPixelOffset(ScriptingObjectPtr self, const Vector2f* offset)
{
    Of<GUIText>(self).SetPixelOffset(*offset);
}
// With no font assigned, or one that no longer resolves, GetFont answers with the default font, so
// a script can read a font here that was never set.
ScriptingObjectPtr GUIText_Get_font(ScriptingObjectPtr self) { return ObjectToScriptingObject(Of<GUIText>(self).GetFont()); }
void GUIText_Set_font(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    // The font is kept as a PPtr and resolved again at each use, not held as a raw pointer.
    Of<GUIText>(self).SetFont(PPtr<Font>(ScriptingObjectToObject<Font>(font)));
}
int GUIText_Get_alignment(ScriptingObjectPtr self) { return Of<GUIText>(self).GetAlignment(); }
// No range check is made here. Drawing shifts the text by half its width for 1 and by its full
// width for 2; other values add no shift there.
void GUIText_Set_alignment(ScriptingObjectPtr self, int value) { Of<GUIText>(self).SetAlignment(value); }
int GUIText_Get_anchor(ScriptingObjectPtr self) { return Of<GUIText>(self).GetAnchor(); }
// Passed on as a plain integer; its effect comes from the text layout, which takes it together
// with the alignment.
void GUIText_Set_anchor(ScriptingObjectPtr self, int value) { Of<GUIText>(self).SetAnchor(value); }
float GUIText_Get_lineSpacing(ScriptingObjectPtr self) { return Of<GUIText>(self).GetLineSpacing(); }
void GUIText_Set_lineSpacing(ScriptingObjectPtr self, float value) { Of<GUIText>(self).SetLineSpacing(value); }
float GUIText_Get_tabSize(ScriptingObjectPtr self) { return Of<GUIText>(self).GetTabSize(); }
void GUIText_Set_tabSize(ScriptingObjectPtr self, float value) { Of<GUIText>(self).SetTabSize(value); }
int GUIText_Get_fontSize(ScriptingObjectPtr self) { return Of<GUIText>(self).GetFontSize(); }
void GUIText_Set_fontSize(ScriptingObjectPtr self, int value) { Of<GUIText>(self).SetFontSize(value); }
int GUIText_Get_fontStyle(ScriptingObjectPtr self) { return Of<GUIText>(self).GetFontStyle(); }
void GUIText_Set_fontStyle(ScriptingObjectPtr self, int value) { Of<GUIText>(self).SetFontStyle(value); }
bool GUIText_Get_richText(ScriptingObjectPtr self) { return Of<GUIText>(self).GetRichText(); }
void GUIText_Set_richText(ScriptingObjectPtr self, bool value) { Of<GUIText>(self).SetRichText(value); }
void GUIText_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    // The colour is held in bytes, so each channel is divided by 255: a stored 51 reads back as
    // 0.2.
    const ColorRGBA32 c = Of<GUIText>(self).GetColor();
    *value = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
void GUIText_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    // Converting to bytes loses precision, so a script may read back a slightly different value
    // from the one it set.
    Of<GUIText>(self).SetColor(ColorRGBA32::FromColorRGBAf(*value));
}

// Unlike GUIText's colour, this one passes as floats with no byte conversion here.
void GUITexture_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value) { *value = Of<GUITexture>(self).GetColor(); }
void GUITexture_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value) { Of<GUITexture>(self).SetColor(*value); }
ScriptingObjectPtr GUITexture_Get_texture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Of<GUITexture>(self).GetTexture());
}
void GUITexture_Set_texture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // The conversion does not raise, so a script can pass null as the texture.
    Of<GUITexture>(self).SetTexture(ScriptingObjectToObject<Texture>(texture));
}
void GUITexture_INTERNAL_get_pixelInset(ScriptingObjectPtr self, Rectf* value) { *value = Of<GUITexture>(self).GetPixelInset(); }
void GUITexture_INTERNAL_set_pixelInset(ScriptingObjectPtr self, const Rectf* value)
{
    Of<GUITexture>(self).SetPixelInset(*value);
}
// Returns a new managed RectOffset holding a copy of the borders. Changing that object does not
// touch the texture until it is given to the setter.
ScriptingObjectPtr GUITexture_Get_border(ScriptingObjectPtr self)
{
    RectOffset borders;
    Of<GUITexture>(self).GetBorders(borders.left, borders.right, borders.top, borders.bottom);
    // The managed class to instantiate comes from the scripting manager, so without one there is
    // no object to return.
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingObjectPtr offset = ScriptingInstantiateObject(manager->GetCommonClasses().rectOffset);
    // A fresh managed object has no native part yet. It must be attached before the next line
    // fetches it to write the borders.
    AttachNewWrapperNative<RectOffset>(offset);
    GetWrapperNativeOrRaise<RectOffset>(offset) = borders;
    return offset;
}
void GUITexture_Set_border(ScriptingObjectPtr self, ScriptingObjectPtr offset)
{
    GUITexture& texture = Of<GUITexture>(self);
    // A null offset, or a wrapper whose native part is gone, leaves the present borders unchanged
    // instead of raising.
    if (offset == nullptr || GetWrapperNativePointer(offset) == nullptr)
        return;
    const RectOffset& borders = *static_cast<RectOffset*>(GetWrapperNativePointer(offset));
    texture.SetBorders(borders.left, borders.right, borders.top, borders.bottom);
}

// Graphics.DrawTexture's record, laid out as scripts fill it.
struct ScriptingDrawTextureArguments
{
    // Field order, types and sizes are shared with the managed side. Adding, moving or resizing a
    // field here alone would make the fields after it read from the wrong place.
    Rectf screenRect;
    // A managed reference, turned into a native texture only when the call is made; the material
    // below is handled the same way.
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    // Four bytes, unlike the float colours the property bindings exchange.
    ColorRGBA32 color;
    ScriptingObjectPtr material;
};

// Keeps nothing from the record: its values go straight to DrawGUITexture. Neither object
// conversion raises, so a missing texture or material reaches that function as null.
void Graphics_DrawTexture(const ScriptingDrawTextureArguments* args)
{
    DrawGUITexture(args->screenRect, ScriptingObjectToObject<Texture>(args->texture), args->sourceRect, args->leftBorder,
                   args->rightBorder, args->topBorder, args->bottomBorder, args->color,
                   ScriptingObjectToObject<Material>(args->material));
}

// Each row ties a managed method name to its native function. The function's parameters must match
// the managed declaration, so change both sides together.
const InternalCallEntry kGUIInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GUIElement::INTERNAL_CALL_HitTest", GUIElement_INTERNAL_CALL_HitTest),
    NORVA_BINDING("NorvaEngine.GUIElement::GetScreenRect", GUIElement_GetScreenRect),
    NORVA_BINDING("NorvaEngine.GUILayer::INTERNAL_CALL_HitTest", GUILayer_INTERNAL_CALL_HitTest),
    NORVA_BINDING("NorvaEngine.GUIText::get_text", GUIText_Get_text),
    NORVA_BINDING("NorvaEngine.GUIText::set_text", GUIText_Set_text),
    NORVA_BINDING("NorvaEngine.GUIText::get_material", GUIText_Get_material),
    NORVA_BINDING("NorvaEngine.GUIText::set_material", GUIText_Set_material),
    NORVA_BINDING("NorvaEngine.GUIText::Internal_GetPixelOffset", GUIText_Internal_GetPixelOffset),
    NORVA_BINDING("NorvaEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset", GUIText_INTERNAL_CALL_Internal_SetPixelOffset),
    NORVA_BINDING("NorvaEngine.GUIText::get_font", GUIText_Get_font),
    NORVA_BINDING("NorvaEngine.GUIText::set_font", GUIText_Set_font),
    NORVA_BINDING("NorvaEngine.GUIText::get_alignment", GUIText_Get_alignment),
    NORVA_BINDING("NorvaEngine.GUIText::set_alignment", GUIText_Set_alignment),
    NORVA_BINDING("NorvaEngine.GUIText::get_anchor", GUIText_Get_anchor),
    NORVA_BINDING("NorvaEngine.GUIText::set_anchor", GUIText_Set_anchor),
    NORVA_BINDING("NorvaEngine.GUIText::get_lineSpacing", GUIText_Get_lineSpacing),
    NORVA_BINDING("NorvaEngine.GUIText::set_lineSpacing", GUIText_Set_lineSpacing),
    NORVA_BINDING("NorvaEngine.GUIText::get_tabSize", GUIText_Get_tabSize),
    NORVA_BINDING("NorvaEngine.GUIText::set_tabSize", GUIText_Set_tabSize),
    NORVA_BINDING("NorvaEngine.GUIText::get_fontSize", GUIText_Get_fontSize),
    NORVA_BINDING("NorvaEngine.GUIText::set_fontSize", GUIText_Set_fontSize),
    NORVA_BINDING("NorvaEngine.GUIText::get_fontStyle", GUIText_Get_fontStyle),
    NORVA_BINDING("NorvaEngine.GUIText::set_fontStyle", GUIText_Set_fontStyle),
    NORVA_BINDING("NorvaEngine.GUIText::get_richText", GUIText_Get_richText),
    NORVA_BINDING("NorvaEngine.GUIText::set_richText", GUIText_Set_richText),
    NORVA_BINDING("NorvaEngine.GUIText::INTERNAL_get_color", GUIText_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.GUIText::INTERNAL_set_color", GUIText_INTERNAL_set_color),
    NORVA_BINDING("NorvaEngine.GUITexture::INTERNAL_get_color", GUITexture_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.GUITexture::INTERNAL_set_color", GUITexture_INTERNAL_set_color),
    NORVA_BINDING("NorvaEngine.GUITexture::get_texture", GUITexture_Get_texture),
    NORVA_BINDING("NorvaEngine.GUITexture::set_texture", GUITexture_Set_texture),
    NORVA_BINDING("NorvaEngine.GUITexture::INTERNAL_get_pixelInset", GUITexture_INTERNAL_get_pixelInset),
    NORVA_BINDING("NorvaEngine.GUITexture::INTERNAL_set_pixelInset", GUITexture_INTERNAL_set_pixelInset),
    NORVA_BINDING("NorvaEngine.GUITexture::get_border", GUITexture_Get_border),
    NORVA_BINDING("NorvaEngine.GUITexture::set_border", GUITexture_Set_border),
    NORVA_BINDING("NorvaEngine.Graphics::DrawTexture", Graphics_DrawTexture),
};
}

// The span carries just the table's address and length, so the module description can take it
// during static start-up. The table lives as long as the program.
std::span<const InternalCallEntry> GetGUIInternalCalls() { return kGUIInternalCalls; }
