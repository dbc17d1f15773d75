// A material's saved property values: textures with their placement, floats and
// colours (as the user gave them) keyed by property ID, stored by name; completed
// from a shader's declared defaults and applied to its runtime sheet.
#pragma once

#include <map>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

class Texture;

namespace Tintscript
{
class PropertySheet;
}

struct NorvaTexEnv
{
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() { return "NorvaTexEnv"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class NorvaPropertySheet
{
public:
    typedef std::map<int, NorvaTexEnv> TexEnvs;
    typedef std::map<int, float> Floats;
    typedef std::map<int, ColorRGBAf> Colors;

    // The declared properties the saved ones lack, with their defaults (texture
    // companion vectors are no colours); true when any was added.
    bool AddNewShaderProperties(const Tintscript::PropertySheet& defaults);
    // Saved values over the defaults of the properties the sheet declares; colours
    // the sheet marks as such go to linear space when the project renders in it.
    void AssignDefinedPropertiesTo(Tintscript::PropertySheet& sheet) const;
    // Copies of the other's entries this one lacks.
    void MergeMissingFrom(const NorvaPropertySheet& other);
    void Clear();

    static const char* GetTypeString() { return "NorvaPropertySheet"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    TexEnvs m_TexEnvs;
    Floats m_Floats;
    Colors m_Colors;
};

// A colour to the space the runtime sheet keeps it in: r, g and b to linear when
// the project renders in linear space; alpha unchanged.
ColorRGBAf ColorToActiveSpace(const ColorRGBAf& color);
// Back from the sheet's space to the colour the user gives and reads.
ColorRGBAf ColorFromActiveSpace(const ColorRGBAf& color);
bool IsLinearColorSpace();
