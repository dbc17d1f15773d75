// A pass's render state from its parsed template, and the record of which
// properties the pass reads.
#include <algorithm>
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Tintscript/ShaderBuild.h"

namespace Tintscript
{
namespace
{
// A value that names a property keeps only the property; its constant is unused.
FloatValue CopyValue(const FloatValue& value)
{
    // A nameID of -1 means that no property is named. For example, (nameID 7, constant 0.5) is
    // copied as (7, 0.0), while (-1, 0.5) is copied unchanged.
    FloatValue copy;
    copy.nameID = value.nameID;
    copy.constant = value.nameID == -1 ? value.constant : 0.0f;
    return copy;
}

// The components are copied even when the whole vector names a property, and each goes through
// CopyValue on its own, so a vector may mix constants with components that name properties.
VectorValue CopyVector(const VectorValue& value)
{
    VectorValue copy;
    copy.nameID = value.nameID;
    for (int i = 0; i < 4; ++i)
        copy.components[i] = CopyValue(value.components[i]);
    return copy;
}

// Records the read and returns the cleaned copy in one step. A constant needs no check here,
// because AddPassPropertyUse refuses its nameID of -1.
FloatValue RegisteredValue(const FloatValue& value, std::vector<int>& list, PassPropertyUse& set)
{
    RegisterPropertyUse(list, set, value.nameID, kPropertyBytesFloat);
    return CopyValue(value);
}

// A whole-vector property counts 16 bytes; otherwise each named component 4.
VectorValue RegisteredVector(const VectorValue& value, std::vector<int>& list, PassPropertyUse& set)
{
    // When the whole vector is named, names held by its components are not registered. Without a
    // vector name, naming x and w by two new properties and leaving y and z constant adds 2 * 4 =
    // 8 bytes.
    if (value.nameID != -1)
        RegisterPropertyUse(list, set, value.nameID, kPropertyBytesVector);
    else
        for (const FloatValue& component : value.components)
            RegisterPropertyUse(list, set, component.nameID, kPropertyBytesFloat);
    return CopyVector(value);
}

// The template keeps (pass, fail, depth-fail, compare); the pass state (compare, pass, fail, depth-fail).
void CopyStencilFace(FloatValue (&face)[kStencilOpCount], const ParserStencilOperations& parsed)
{
    face[kStencilCompare] = CopyValue(parsed.compare);
    face[kStencilPass] = CopyValue(parsed.pass);
    face[kStencilFail] = CopyValue(parsed.fail);
    face[kStencilDepthFail] = CopyValue(parsed.depthFail);
}
}

// The result says whether the ID may be counted at all, not whether it was new to the pass. An ID
// already present also gives true.
bool AddPassPropertyUse(PassPropertyUse& passProperties, int nameID, int bytes)
{
    // The unsigned cast turns other negative IDs into very large numbers, so the one comparison
    // refuses them together with the IDs from kShaderPropBuiltinVector upwards.
    if (nameID == -1 || uint32_t(nameID) >= kShaderPropBuiltinVector)
        return false;
    std::vector<int>& ids = passProperties.ids;
    // The IDs stay sorted and unique, which the binary search depends on. With ids {3, 9} and
    // nameID 5, the position found is that of 9 and the insertion gives {3, 5, 9}.
    const std::vector<int>::iterator at = std::lower_bound(ids.begin(), ids.end(), nameID);
    if (at == ids.end() || *at != nameID)
    {
        ids.insert(at, nameID);
        // Bytes are added on the first sighting only, so the first registered size stands: a
        // property counted as a float and later read as a vector stays at 4 bytes.
        passProperties.byteTotal += bytes;
    }
    return true;
}

// The sub-shader list is shared by its passes and keeps the order of first appearance, hence the
// linear search. The search also runs for IDs the pass already had: a program parameter enters the
// pass set alone, and a texture stage naming the same property must still reach this list.
void RegisterPropertyUse(std::vector<int>& subShaderPropertyIDs, PassPropertyUse& passProperties, int nameID, int bytes)
{
    if (AddPassPropertyUse(passProperties, nameID, bytes) &&
        std::find(subShaderPropertyIDs.begin(), subShaderPropertyIDs.end(), nameID) == subShaderPropertyIDs.end())
        subShaderPropertyIDs.push_back(nameID);
}

// Adds to the list and the set without clearing them, so earlier entries stay. The calls below fix
// the order in which new IDs reach the sub-shader list.
void BuildPassState(PassState& state, const ParserShaderState& parsed, std::vector<int>& list, PassPropertyUse& set)
{
    state.alphaTestReference = RegisteredValue(parsed.alphaTestReference, list, set);
    state.shininess = RegisteredValue(parsed.shininess, list, set);
    state.constantColor = RegisteredVector(parsed.color, list, set);
    state.diffuse = RegisteredVector(parsed.materialDiffuse, list, set);
    state.ambient = RegisteredVector(parsed.materialAmbient, list, set);
    state.specular = RegisteredVector(parsed.materialSpecular, list, set);
    state.emission = RegisteredVector(parsed.materialEmission, list, set);
    state.stencilReference = RegisteredValue(parsed.stencilReference, list, set);
    state.lightingOn = parsed.lighting != 0;
    state.separateSpecular = parsed.separateSpecular != 0;
    state.fogStart = RegisteredValue(parsed.fogStart, list, set);
    state.fogEnd = RegisteredValue(parsed.fogEnd, list, set);
    state.fogDensity = RegisteredValue(parsed.fogDensity, list, set);
    state.fogColor = RegisteredVector(parsed.fogColor, list, set);
    state.fogMode = parsed.fogMode;
    state.colorMaterialMode = parsed.colorMaterialMode;

    // The device state values are resolved when their objects are made, not registered.
    state.blend[kBlendSrcColor] = CopyValue(parsed.srcBlend);
    state.blend[kBlendDstColor] = CopyValue(parsed.dstBlend);
    state.blend[kBlendSrcAlpha] = CopyValue(parsed.srcBlendAlpha);
    state.blend[kBlendDstAlpha] = CopyValue(parsed.dstBlendAlpha);
    state.blend[kBlendColorOp] = CopyValue(parsed.blendOp);
    state.blend[kBlendAlphaOp] = CopyValue(parsed.blendOpAlpha);
    state.blend[kBlendWriteMask] = CopyValue(parsed.colorMask);
    state.blend[kBlendAlphaTestFunc] = CopyValue(parsed.alphaTestCompare);
    state.blend[kBlendAlphaToCoverage] = CopyValue(parsed.alphaToMask);
    state.depth[kDepthWrite] = CopyValue(parsed.depthWrite);
    state.depth[kDepthFunc] = CopyValue(parsed.depthCompare);
    state.raster[kRasterCull] = CopyValue(parsed.cullMode);
    state.raster[kRasterDepthBias] = CopyValue(parsed.constantDepthBias);
    state.raster[kRasterSlopeDepthBias] = CopyValue(parsed.slopeDepthBias);
    state.stencilMasks[kStencilReadMask] = CopyValue(parsed.stencilReadMask);
    state.stencilMasks[kStencilWriteMask] = CopyValue(parsed.stencilWriteMask);
    CopyStencilFace(state.stencil[kStencilBothFaces], parsed.stencil);
    CopyStencilFace(state.stencil[kStencilFrontFaces], parsed.stencilFront);
    CopyStencilFace(state.stencil[kStencilBackFaces], parsed.stencilBack);

    // This must come last, since the device objects are made from the blend, depth, raster and
    // stencil values copied above. The global sheet is passed for values that name a property
    // instead of holding a constant.
    state.CreateDeviceStates(0, &GetGlobalPropertySheet());
}
}
