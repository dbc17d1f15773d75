// The engine's custom animation bindings, registered with the generic binding
// cache at start-up: blend-shape weights of skinned renderers, the material
// slots of renderers, material properties through the renderer's property
// block, the sprite of sprite renderers and the enabled flag of script
// components.
#include "Runtime/Animation/EngineAnimationBindings.h"

#include <cstdlib>
#include <cstring>
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// The 0.001 dead band applies on both sides of zero: 0.001 itself reads as off, 0.5 and -1 as on.
// NaN fails both comparisons and so is off.
bool IsOnValue(float value) { return value > 0.001f || value < -0.001f; }

// Text shorter than the prefix compares unequal, so callers may skip ahead by the prefix length
// after a match without running past the end.
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// Bindings that serve only one value type leave the other's operations empty.
class FloatOnlyBinding : public IAnimationBinding
{
public:
    void WriteObjectReference(const BoundBinding&, InstanceID) const override {}
    InstanceID ReadObjectReference(const BoundBinding&) const override { return 0; }
    std::string PropertyPathToAttribute(Object&, const std::string&) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundBinding&) const override { return std::string(); }
};

// The clip keeps a hash of the channel name, and binding turns it into a channel index on the mesh
// the renderer holds at that moment. Reads and writes then use the index alone, with no name
// lookup per sample.
class BlendshapePropertyBinding : public FloatOnlyBinding
{
public:
    float ReadFloat(const BoundBinding& bound) const override
    {
        return static_cast<SkinnedMeshRenderer*>(bound.targetObject)->GetBlendShapeWeight(int(bound.target));
    }
    void WriteFloat(const BoundBinding& bound, float value) const override
    {
        static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(int(bound.target), value);
    }
    // Only the part after the prefix is hashed: "blendShape.Smile" stores the CRC of "Smile". The
    // full attribute would give a hash that BindToTarget could not match to a channel name.
    bool AttributeToBinding(const std::string& attribute, bool isObjectReference, GenericBinding& out) const override
    {
        if (isObjectReference || !StartsWith(attribute, kPrefix))
            return false;
        out.attribute = Crc32(attribute.c_str() + std::strlen(kPrefix));
        return true;
    }
    int BindToTarget(Object& component, const GenericBinding& binding, BoundBinding& bound) const override
    {
        // A renderer without a mesh ends the same way as an unknown channel: -1, with bound.target
        // left as it was.
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(component).GetMesh();
        const int channel = mesh != nullptr ? mesh->GetBlendShapeData().GetChannelIndexByHash(binding.attribute) : -1;
        if (channel < 0)
            return -1;
        bound.target = channel;
        return kFloatValueType;
    }
    // Turns a serialized weight path into a curve attribute: "m_BlendShapeWeights.Array.data[3]"
    // yields "blendShape." plus the name of channel 3. An empty string means that the path or the
    // target does not fit this binding.
    std::string PropertyPathToAttribute(Object& target, const std::string& propertyPath) const override
    {
        if (!StartsWith(propertyPath, kWeightPathPrefix) || !IsDerivedFromClassID(target.GetClassID(), kClassSkinnedMeshRenderer))
            return std::string();
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        if (mesh == nullptr)
            return std::string();
        // A decimal number as atoi reads it; a negative one names no channel.
        const long index = std::strtol(propertyPath.c_str() + std::strlen(kWeightPathPrefix), nullptr, 10);
        // The index comes from text, so it is checked against the channel count before the name is
        // fetched; with 4 channels, 3 passes and 4 gives an empty string.
        const BlendShapeData& shapes = mesh->GetBlendShapeData();
        if (index < 0 || index >= long(shapes.GetChannelCount()))
            return std::string();
        return std::string(kPrefix) + shapes.GetChannelName(int(index));
    }
    // Builds the path from the bound channel index, so it needs a binding that BindToTarget has
    // filled; target 3 gives "m_BlendShapeWeights.Array.data[3]".
    std::string AttributeToPropertyPath(const BoundBinding& bound) const override
    {
        return std::string(kWeightPathPrefix) + std::to_string(bound.target) + "]";
    }

private:
    static constexpr const char* kPrefix = "blendShape.";
    static constexpr const char* kWeightPathPrefix = "m_BlendShapeWeights.Array.data[";
};

// Here the attribute is the material slot number itself, not a hash. BindToTarget accepts whatever
// slot it is given, so reading and writing each have to check the range.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundBinding&) const override { return 0.0f; }
    void WriteFloat(const BoundBinding&, float) const override {}
    void WriteObjectReference(const BoundBinding& bound, InstanceID value) const override
    {
        Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
        // The count is taken at every write because binding did not check it, and the renderer may
        // hold fewer materials than the clip addresses. A slot outside the range is skipped.
        if (bound.target < 0 || bound.target >= renderer.GetMaterialCount())
            return;
        // The ID may find no object, or one that is not a material. Both cases put null in the
        // slot, and the class check is what makes the cast valid.
        Object* object = FindObjectByInstanceID(value);
        Material* material = object != nullptr && IsDerivedFromClassID(object->GetClassID(), kClassMaterial)
                                 ? static_cast<Material*>(object)
                                 : nullptr;
        renderer.SetMaterial(int(bound.target), material);
    }
    InstanceID ReadObjectReference(const BoundBinding& bound) const override
    {
        Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
        return bound.target >= 0 && bound.target < renderer.GetMaterialCount() ? renderer.GetMaterial(int(bound.target)) : 0;
    }
    // Accepts only reference curves of the form "m_Materials.Array.data[2]", which stores 2 as the
    // attribute.
    bool AttributeToBinding(const std::string& attribute, bool isObjectReference, GenericBinding& out) const override
    {
        if (!isObjectReference || attribute.empty() || attribute.find(']') == std::string::npos ||
            !StartsWith(attribute, kPrefix))
            return false;
        // Parsing stops at the first character that is not a digit, so the closing bracket needs
        // no trimming.
        const long index = std::strtol(attribute.c_str() + std::strlen(kPrefix), nullptr, 10);
        // Other negative numbers pass as their 32-bit pattern: -2 is stored as 0xFFFFFFFE, and
        // BindToTarget turns it back into -2.
        if (index == -1)
            return false;
        out.attribute = uint32_t(index);
        return true;
    }
    // The result is the class of the objects the curve refers to, where a float binding would
    // return a value type.
    int BindToTarget(Object&, const GenericBinding& binding, BoundBinding& bound) const override
    {
        // The slot is signed in clip data; a negative one stays out of every range check.
        bound.target = int32_t(binding.attribute);
        return kClassMaterial;
    }
    std::string PropertyPathToAttribute(Object&, const std::string&) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundBinding&) const override { return std::string(); }

private:
    static constexpr const char* kPrefix = "m_Materials.Array.data[";
};

// Attribute: property-name hash in bits 0-27, component in 28-29, kind in 30-31.
// Bound: the full property ID in the low word, the top four attribute bits above it.
class RendererMaterialAnimationBinding : public FloatOnlyBinding
{
public:
    // These numbers are stored in bits 30-31 of the attribute, which is serialized with the clip,
    // so changing one would alter the meaning of existing bindings.
    enum Kind
    {
        kVector = 0,
        kColor = 1,
        kFloat = 2,
    };

    // Looks for the value in the order it takes effect: the renderer's property block first, then
    // the first material that has the property. If neither holds it, the result is 0.
    float ReadFloat(const BoundBinding& bound) const override
    {
        Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
        const int property = PropertyOf(bound);
        const int component = ComponentOf(bound);
        const int kind = KindOf(bound);
        if (const MaterialPropertyBlock* block = renderer.GetPropertyBlockPtr())
        {
            if (kind == kVector || kind == kFloat)
            {
                // A float asks the block for one word and a vector for four, from which the
                // component picks one.
                if (const uint32_t* words = block->Find(property, 1, kind == kFloat ? 1 : 4))
                {
                    float value;
                    // The block hands out raw 32-bit words, so the bits are copied into a float
                    // instead of reading the word through a float pointer.
                    std::memcpy(&value, words + (kind == kFloat ? 0 : component), sizeof(value));
                    return value;
                }
            }
            else
            {
                ColorRGBAf color;
                if (block->GetColor(property, color))
                    return color.GetPtr()[component];
            }
        }
        // Empty slots and materials without the property are passed over; later materials are not
        // consulted once one has it.
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        {
            Material* material = renderer.GetMaterialObject(i);
            if (material == nullptr || !material->HasProperty(property))
                continue;
            // Vectors share the colour getter, since both are four floats indexed by component: x
            // or r is 0, w or a is 3.
            return kind == kFloat ? material->GetFloat(property) : material->GetColor(property).GetPtr()[component];
        }
        return 0.0f;
    }
    // Writes go to the renderer's own property block and not to its materials, so other renderers
    // using the same material keep their values.
    void WriteFloat(const BoundBinding& bound, float value) const override
    {
        Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
        const int property = PropertyOf(bound);
        // A property ID of -1 marks a name that was not found at binding. Such a curve still
        // counts as bound, and its writes end here before the block is touched.
        if (property == -1)
            return;
        MaterialPropertyBlock& block = renderer.GetPropertyBlockRef();
        // One curve drives one component, so colours and vectors pass a width of 4 with their
        // component index, while a plain float passes width 1 and index 0.
        const int kind = KindOf(bound);
        if (kind == kColor)
            block.SetColorComponent(property, value, 4, ComponentOf(bound));
        else if (kind == kVector)
            block.SetFloat(property, value, 4, ComponentOf(bound));
        else
            block.SetFloat(property, value, 1, 0);
        // Has to follow the block write, so that the hash is computed from the new value.
        renderer.ComputeCustomPropertiesHash();
    }
    // Packs name, component and kind into one attribute. "material._Color.g" hashes "_Color" and
    // adds component 1 and kind 1, so the top four bits are 0101. A name without a dot is a plain
    // float, with top bits 1000.
    bool AttributeToBinding(const std::string& attribute, bool isObjectReference, GenericBinding& out) const override
    {
        if (isObjectReference || !StartsWith(attribute, kPrefix))
            return false;
        const std::string rest = attribute.substr(std::strlen(kPrefix));
        const size_t dot = rest.find('.');
        if (dot == std::string::npos)
        {
            out.attribute = ComputeFastPropertyNameHash(rest.c_str()) | uint32_t(kFloat) << 30;
            return true;
        }
        // Exactly one character must follow the first dot. "_Color.r" has its dot at 6 and a
        // length of 8, so it passes; "_Color.rg" and "_Color." do not.
        if (rest.size() != dot + 2)
            return false;
        static const char kColorLetters[] = "rgba";
        static const char kVectorLetters[] = "xyzw";
        const char letter = rest[dot + 1];
        const char* colorAt = std::strchr(kColorLetters, letter);
        const char* vectorAt = std::strchr(kVectorLetters, letter);
        // strchr also finds the terminating zero of a string, so a zero character would otherwise
        // be taken for a fifth component.
        if (letter == '\0' || (colorAt == nullptr && vectorAt == nullptr))
            return false;
        // The two letter sets share no letter, so the letter alone settles the kind: "a" means
        // colour component 3 and "w" means vector component 3.
        const uint32_t kind = colorAt != nullptr ? kColor : kVector;
        const uint32_t component = uint32_t(colorAt != nullptr ? colorAt - kColorLetters : vectorAt - kVectorLetters);
        out.attribute = ComputeFastPropertyNameHash(rest.substr(0, dot).c_str()) | component << 28 | kind << 30;
        return true;
    }
    int BindToTarget(Object&, const GenericBinding& binding, BoundBinding& bound) const override
    {
        // The mask removes the component and kind bits, leaving the 28-bit name hash that the
        // lookup expects.
        const int property = FindFastPropertyNameIDByHash(binding.attribute & 0x0FFFFFFFu);
        // The cast to uint32_t keeps an ID of -1 from spreading its sign into the upper word. With
        // top bits 0101 the target is 0x5FFFFFFFF, from which PropertyOf still reads -1,
        // ComponentOf 1 and KindOf 1.
        bound.target = intptr_t(uint32_t(property)) | intptr_t(binding.attribute >> 28) << 32;
        return kFloatValueType;
    }

private:
    static int PropertyOf(const BoundBinding& bound) { return int(uint32_t(bound.target & 0xFFFFFFFF)); }
    static int ComponentOf(const BoundBinding& bound) { return int((bound.target >> 32) & 3); }
    static int KindOf(const BoundBinding& bound) { return int((bound.target >> 34) & 3); }

    static constexpr const char* kPrefix = "material.";
};

// Object-reference curves on "m_Sprite" swap the drawn sprite.
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundBinding&) const override { return 0.0f; }
    void WriteFloat(const BoundBinding&, float) const override {}
    void WriteObjectReference(const BoundBinding& bound, InstanceID value) const override
    {
        static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(PPtr<Sprite>(value));
    }
    InstanceID ReadObjectReference(const BoundBinding& bound) const override
    {
        return static_cast<SpriteRenderer*>(bound.targetObject)->GetSprite().GetInstanceID();
    }
    // There is a single property to name, so the attribute carries no information and stays 0;
    // BindToTarget does not look at it.
    bool AttributeToBinding(const std::string& attribute, bool isObjectReference, GenericBinding& out) const override
    {
        if (!isObjectReference || attribute != "m_Sprite")
            return false;
        out.attribute = 0;
        return true;
    }
    int BindToTarget(Object&, const GenericBinding&, BoundBinding&) const override { return kClassSprite; }
    std::string PropertyPathToAttribute(Object&, const std::string&) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundBinding&) const override { return std::string(); }
};

// Drives the enabled flag through GetEnabled and SetEnabled instead of a byte in memory. The curve
// is a float one, converted by IsOnValue on writing and to 1 or 0 on reading.
class MonoBehaviourPropertyBinding : public FloatOnlyBinding
{
public:
    float ReadFloat(const BoundBinding& bound) const override
    {
        return static_cast<MonoBehaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
    }
    void WriteFloat(const BoundBinding& bound, float value) const override
    {
        static_cast<MonoBehaviour*>(bound.targetObject)->SetEnabled(IsOnValue(value));
    }
    bool AttributeToBinding(const std::string& attribute, bool isObjectReference, GenericBinding& out) const override
    {
        if (isObjectReference || attribute != "m_Enabled")
            return false;
        out.attribute = Crc32(attribute.c_str());
        return true;
    }
    // The attribute is not checked again, since the custom type alone already selects this flag.
    int BindToTarget(Object&, const GenericBinding&, BoundBinding&) const override { return kBoolValueType; }
};

// The cache stores these pointers without deleting them, so the objects belong to this code and
// must outlive every bound binding that refers to them.
BlendshapePropertyBinding* g_BlendShapes = nullptr;
RendererAnimationBinding* g_RendererMaterials = nullptr;
RendererMaterialAnimationBinding* g_MaterialProperties = nullptr;
SpriteRendererAnimationBinding* g_Sprites = nullptr;
MonoBehaviourPropertyBinding* g_ScriptEnabled = nullptr;
}

// Allocates new objects without looking for earlier ones, so each call should be matched by
// CleanupRendererAnimationBindings before the next.
void RegisterRendererAnimationBindings(GenericBindingCache& cache)
{
    g_RendererMaterials = new RendererAnimationBinding();
    g_MaterialProperties = new RendererMaterialAnimationBinding();
    cache.RegisterCustomBinding(kClassRenderer, kCustomRendererMaterial, g_RendererMaterials);
    cache.RegisterCustomBinding(kClassRenderer, kCustomRendererMaterialProperty, g_MaterialProperties);
}

// Resetting the pointers makes a second call harmless, because deleting null does nothing.
void CleanupRendererAnimationBindings()
{
    delete g_RendererMaterials;
    delete g_MaterialProperties;
    g_RendererMaterials = nullptr;
    g_MaterialProperties = nullptr;
}

// Registers the renderer pair as well, so a caller that uses this function should not also call
// RegisterRendererAnimationBindings.
void RegisterEngineAnimationBindings(GenericBindingCache& cache)
{
    g_BlendShapes = new BlendshapePropertyBinding();
    g_Sprites = new SpriteRendererAnimationBinding();
    g_ScriptEnabled = new MonoBehaviourPropertyBinding();
    cache.RegisterCustomBinding(kClassSkinnedMeshRenderer, kCustomBlendShape, g_BlendShapes);
    RegisterRendererAnimationBindings(cache);
    cache.RegisterCustomBinding(kClassSpriteRenderer, kCustomSpriteRendererSprite, g_Sprites);
    cache.RegisterCustomBinding(kClassMonoBehaviour, kCustomScriptEnabled, g_ScriptEnabled);
}

void CleanupEngineAnimationBindings()
{
    delete g_BlendShapes;
    delete g_Sprites;
    delete g_ScriptEnabled;
    g_BlendShapes = nullptr;
    g_Sprites = nullptr;
    g_ScriptEnabled = nullptr;
    // The renderer bindings were allocated by their own function and are released by its
    // counterpart.
    CleanupRendererAnimationBindings();
}
