// The immediate-mode GUI's style record (a name, eight state looks, four
// rectangle offsets, a font and the text layout settings) and RectOffset, with
// their transfers.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialization/TransferBase.h"

class TypeTreeTransfer;

// Integer insets of a rectangle's four edges.
struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    bool operator==(const RectOffset& o) const
    {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }

    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

// The look of one state (normal, hover, ...): a background texture and a text colour.
struct GUIStyleState
{
    int32_t m_Background = 0; // instance ID of a Texture2D, 0 for none
    ColorRGBAf m_TextColor = ColorRGBAf(0, 0, 0, 1);

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GUIStyle
{
public:
    enum
    {
        kStateCount = 8
    };

    GUIStyle() = default;

    std::string m_Name;
    // Normal, hover, active, focused, then the same four for the "on" look.
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font = 0; // instance ID of a Font, 0 for none
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    // Not stored: the text editor's scroll while it draws the text, subtracted from cursor positions.
    Vector2f m_ClipOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    // Binary write and read in the stored order; the reference visitor sees the
    // eight backgrounds, then the font.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The font of styles without their own (instance ID, 0 for none): the current
// skin's font, set when the skin is made current.
void SetGUIStyleDefaultFont(int32_t fontInstanceID);
int32_t GetGUIStyleDefaultFont();

namespace GUIStyleTransferDetail
{
template<class T>
constexpr bool kIsTypeTree = std::is_same_v<T, TypeTreeTransfer>;

// "PPtr<Class>" with its two ints (flagged 0x1 in type trees), or the reference alone.
template<class TransferFunction>
void TransferReference(TransferFunction& transfer, int32_t& instanceID, const char* name, const char* typeName)
{
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        transfer.BeginField(name, typeName, &instanceID, kNoTransferMetaFlags);
        transfer.Transfer(fileID, "m_FileID", 0x1);
        transfer.Transfer(pathID, "m_PathID", 0x1);
        transfer.EndField();
    }
    else
        transfer.TransferPPtrInstanceID(instanceID);
}

// Four floats under a "ColorRGBA" node, like a script Color field.
template<class TransferFunction>
void TransferColor(TransferFunction& transfer, ColorRGBAf& color, const char* name)
{
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        transfer.BeginField(name, "ColorRGBA", &color, 0x200000);
        transfer.Transfer(color.r, "r", 0x1);
        transfer.Transfer(color.g, "g", 0x1);
        transfer.Transfer(color.b, "b", 0x1);
        transfer.Transfer(color.a, "a", 0x1);
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
}

// A string node whose "Array" carries 0x1, aligned after the array.
template<class TransferFunction>
void TransferName(TransferFunction& transfer, std::string& name, const char* fieldName)
{
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        int32_t length = 0;
        char element = 0;
        transfer.BeginField(fieldName, "string", &name, kNoTransferMetaFlags);
        transfer.BeginArrayField("Array", "Array", &length, 0x1);
        transfer.Transfer(element, "data");
        transfer.EndArrayField();
        transfer.Align();
        transfer.EndField();
    }
    else
        transfer.Transfer(name, fieldName);
}
}

template<class TransferFunction>
void GUIStyleState::Transfer(TransferFunction& transfer)
{
    GUIStyleTransferDetail::TransferReference(transfer, m_Background, "m_Background", "PPtr<Texture2D>");
    GUIStyleTransferDetail::TransferColor(transfer, m_TextColor, "m_TextColor");
}

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                         "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    GUIStyleTransferDetail::TransferName(transfer, m_Name, "m_Name");
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(m_States[i], kStateNames[i]);
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    GUIStyleTransferDetail::TransferReference(transfer, m_Font, "m_Font", "PPtr<Font>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset", 0x200000);
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
extern template void GUIStyle::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
extern template void GUIStyle::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
extern template void GUIStyle::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
extern template void GUIStyle::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
