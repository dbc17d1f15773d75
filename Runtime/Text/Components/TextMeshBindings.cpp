// "NorvaEngine.TextMesh": the text mesh's properties, each setter rebuilding
// the mesh on a real change.
#include "Runtime/Text/Components/TextMeshBindings.h"

#include <algorithm>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Text/Components/TextMesh.h"
#include "Runtime/Text/Font.h"

namespace
{
// Connects the script properties of a text mesh to the native component. Each function receives
// the script object, and Of turns it into the TextMesh or raises a script exception, so the code
// after it can use the reference without a null test. Getters read the stored field, except the
// font getter, which may fall back to a default. Setters go through the TextMesh setters, which
// compare first and rebuild the mesh only on a change. The table at the end pairs each function
// with its script name, and the text components module hands that table to the registry.
TextMesh& Of(ScriptingObjectPtr self) { return *ScriptingObjectToObjectOrRaise<TextMesh>(self); }

ScriptingStringPtr TextMesh_Get_text(ScriptingObjectPtr self) { return CreateScriptingStringFromStdString(Of(self).GetText()); }
void TextMesh_Set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    // A null script string counts as empty text, so it clears the mesh's text instead of being
    // converted.
    Of(self).SetText(text != nullptr ? ScriptingStringToStdString(text) : std::string());
}
// This gives the font actually used for drawing: with none set, a script reads the built-in
// default here and not null.
ScriptingObjectPtr TextMesh_Get_font(ScriptingObjectPtr self) { return ObjectToScriptingObject(Of(self).GetFont()); }
void TextMesh_Set_font(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    // Null from the script removes the font set on the component, and the text is then drawn with
    // the default.
    Of(self).SetFont(PPtr<Font>(ScriptingObjectToObject<Font>(font)));
}
int TextMesh_Get_fontSize(ScriptingObjectPtr self) { return Of(self).GetFontSize(); }
// The font size goes into the layout itself, unlike characterSize, which scales the finished
// layout.
void TextMesh_Set_fontSize(ScriptingObjectPtr self, int value) { Of(self).SetFontSize(value); }
int TextMesh_Get_fontStyle(ScriptingObjectPtr self) { return Of(self).GetFontStyle(); }
// A change is applied at once and not gathered up, so a script that changes size, style and color
// in turn causes three rebuilds.
void TextMesh_Set_fontStyle(ScriptingObjectPtr self, int value) { Of(self).SetFontStyle(value); }
float TextMesh_Get_offsetZ(ScriptingObjectPtr self) { return Of(self).GetOffsetZ(); }
// Only moves the mesh along local z, in local units that characterSize does not scale.
void TextMesh_Set_offsetZ(ScriptingObjectPtr self, float value) { Of(self).SetOffsetZ(value); }
int TextMesh_Get_alignment(ScriptingObjectPtr self) { return Of(self).GetAlignment(); }
// Alignment and anchor are ints for scripts but 16-bit in the component, so a script reads back
// the narrowed value.
void TextMesh_Set_alignment(ScriptingObjectPtr self, int value) { Of(self).SetAlignment(value); }
int TextMesh_Get_anchor(ScriptingObjectPtr self) { return Of(self).GetAnchor(); }
void TextMesh_Set_anchor(ScriptingObjectPtr self, int value) { Of(self).SetAnchor(value); }
float TextMesh_Get_characterSize(ScriptingObjectPtr self) { return Of(self).GetCharacterSize(); }
// Scales the glyphs and the anchor offset together, so the text grows about its anchor: going from
// 1 to 2 doubles its width and height.
void TextMesh_Set_characterSize(ScriptingObjectPtr self, float value) { Of(self).SetCharacterSize(value); }
float TextMesh_Get_lineSpacing(ScriptingObjectPtr self) { return Of(self).GetLineSpacing(); }
void TextMesh_Set_lineSpacing(ScriptingObjectPtr self, float value) { Of(self).SetLineSpacing(value); }
float TextMesh_Get_tabSize(ScriptingObjectPtr self) { return Of(self).GetTabSize(); }
void TextMesh_Set_tabSize(ScriptingObjectPtr self, float value) { Of(self).SetTabSize(value); }
bool TextMesh_Get_richText(ScriptingObjectPtr self) { return Of(self).GetRichText(); }
void TextMesh_Set_richText(ScriptingObjectPtr self, bool value) { Of(self).SetRichText(value); }

// The color travels through a pointer to the caller's struct, which is why this pair has no plain
// return value or by-value argument.
void TextMesh_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    // Bytes become fractions of 255, so 255 reads as 1.0 and 51 as 0.2.
    const ColorRGBA32 c = Of(self).GetColor();
    *value = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void TextMesh_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    // The component keeps 8 bits per channel, so a script may not read back exactly what it set:
    // 0.5 lies between 127/255 and 128/255. The comparison in SetColor also runs on the bytes, and
    // a change too small to alter one causes no rebuild.
    Of(self).SetColor(ColorRGBA32::FromColorRGBAf(*value));
}

// The strings are the names the script side binds to, so they must match its declarations exactly,
// whatever the C++ functions are called. A new property needs its entries here as well as its
// functions above.
const InternalCallEntry kTextMeshInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.TextMesh::get_text", TextMesh_Get_text),
    NORVA_BINDING("NorvaEngine.TextMesh::set_text", TextMesh_Set_text),
    NORVA_BINDING("NorvaEngine.TextMesh::get_font", TextMesh_Get_font),
    NORVA_BINDING("NorvaEngine.TextMesh::set_font", TextMesh_Set_font),
    NORVA_BINDING("NorvaEngine.TextMesh::get_fontSize", TextMesh_Get_fontSize),
    NORVA_BINDING("NorvaEngine.TextMesh::set_fontSize", TextMesh_Set_fontSize),
    NORVA_BINDING("NorvaEngine.TextMesh::get_fontStyle", TextMesh_Get_fontStyle),
    NORVA_BINDING("NorvaEngine.TextMesh::set_fontStyle", TextMesh_Set_fontStyle),
    NORVA_BINDING("NorvaEngine.TextMesh::get_offsetZ", TextMesh_Get_offsetZ),
    NORVA_BINDING("NorvaEngine.TextMesh::set_offsetZ", TextMesh_Set_offsetZ),
    NORVA_BINDING("NorvaEngine.TextMesh::get_alignment", TextMesh_Get_alignment),
    NORVA_BINDING("NorvaEngine.TextMesh::set_alignment", TextMesh_Set_alignment),
    NORVA_BINDING("NorvaEngine.TextMesh::get_anchor", TextMesh_Get_anchor),
    NORVA_BINDING("NorvaEngine.TextMesh::set_anchor", TextMesh_Set_anchor),
    NORVA_BINDING("NorvaEngine.TextMesh::get_characterSize", TextMesh_Get_characterSize),
    NORVA_BINDING("NorvaEngine.TextMesh::set_characterSize", TextMesh_Set_characterSize),
    NORVA_BINDING("NorvaEngine.TextMesh::get_lineSpacing", TextMesh_Get_lineSpacing),
    NORVA_BINDING("NorvaEngine.TextMesh::set_lineSpacing", TextMesh_Set_lineSpacing),
    NORVA_BINDING("NorvaEngine.TextMesh::get_tabSize", TextMesh_Get_tabSize),
    NORVA_BINDING("NorvaEngine.TextMesh::set_tabSize", TextMesh_Set_tabSize),
    NORVA_BINDING("NorvaEngine.TextMesh::get_richText", TextMesh_Get_richText),
    NORVA_BINDING("NorvaEngine.TextMesh::set_richText", TextMesh_Set_richText),
    NORVA_BINDING("NorvaEngine.TextMesh::INTERNAL_get_color", TextMesh_INTERNAL_get_color),
    NORVA_BINDING("NorvaEngine.TextMesh::INTERNAL_set_color", TextMesh_INTERNAL_set_color),
};
}

// The span refers to the static table without copying it, so it stays valid for as long as the
// program runs.
std::span<const InternalCallEntry> GetTextMeshInternalCalls() { return kTextMeshInternalCalls; }
