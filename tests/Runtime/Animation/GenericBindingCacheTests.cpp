// The generic binding cache: field tables from type trees, the binding rules
// per class (active flag, component fields, the animator's own curves, custom
// bindings) and value access with its change reports.
#include <cmath>
#include <initializer_list>
#include <limits>
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprite/SpriteRenderer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "tests/Runtime/Animation/AnimationTestEnvironment.h"

namespace
{
// Used twice in Sample, once hidden and once visible, so a difference in what binds can only come
// from the transfer flags.
struct Inner
{
    bool on = false;
    float amount = 0.0f;

    static const char* GetTypeString() { return "Inner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(on, "on");
        transfer.Transfer(amount, "amount");
    }
};

// One field for each case of the binding rules. The float, the bool and the flagged byte bind, as
// do both members of nested; the plain byte, the integer and everything under hidden do not.
struct Sample
{
    float speed = 0.0f;
    uint8_t plain = 0;
    uint8_t toggled = 0;
    bool flag = false;
    int32_t count = 0;
    Inner hidden;
    Inner nested;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(speed, "speed");
        transfer.Transfer(plain, "plain");
        // The flag is the only thing that sets this field apart from plain, which has the same
        // uint8_t type. With it the byte is treated as a bool, without it the byte gets no entry.
        transfer.Transfer(toggled, "toggled", kToggleMetaFlag);
        transfer.Transfer(flag, "flag");
        transfer.Transfer(count, "count");
        // The flag on the parent shuts out its whole subtree: neither hidden.on nor hidden.amount
        // appears among the expected entries, though neither carries a flag itself.
        transfer.Transfer(hidden, "hidden", kNotAnimatableMetaFlag);
        transfer.Transfer(nested, "nested");
    }
};

// Builds the record that a clip would hold for one curve. The path is 0 for the root and the Crc32
// of the relative path for a child. classID is narrowed to 16 bits and customType to 8, so larger
// values would wrap silently; 4000 and 200, used further down, still fit.
GenericBinding Binding(uint32_t path, int classID, uint32_t attribute, int customType = 0, bool reference = false)
{
    GenericBinding binding;
    binding.path = path;
    binding.classID = uint16_t(classID);
    binding.attribute = attribute;
    binding.customType = uint8_t(customType);
    binding.isPPtrCurve = reference ? 1 : 0;
    return binding;
}

class GenericBindingCacheTest : public AnimationTest
{
protected:
    // The Transform is dereferenced without a check, so the component list has to include
    // "Transform".
    Transform& MakeRoot(const char* name, const std::vector<const char*>& components)
    {
        GameObject& gameObject = MakeGameObject(name, components);
        return *static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
    }
    // The cast is unchecked, so T must fit the object found for classID. The ID may name a base
    // class: kClassRenderer finds a MeshRenderer.
    template<class T>
    static T& ComponentOf(Transform& transform, int classID)
    {
        return *static_cast<T*>(transform.GetGameObject().QueryComponentImplementation(classID));
    }
    // A mesh with one single-frame blend-shape channel per name, in order.
    Mesh& BlendShapeMesh(std::initializer_list<const char*> names)
    {
        Mesh& mesh = *static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(mesh.GetInstanceID());
        BlendShapeData& data = mesh.GetBlendShapeData();
        for (const char* name : names)
        {
            // The shape has to be added before its channel, because the channel takes its frame
            // index from shapes.size() - 1. For the second name that gives index 1, with a frame
            // count of 1.
            data.shapes.push_back(MeshBlendShape{0, 0, false, false});
            data.fullWeights.push_back(100.0f);
            data.channels.push_back(
                MeshBlendShapeChannel{name, ComputeBlendShapeNameHash(name), int32_t(data.shapes.size() - 1), 1});
        }
        return mesh;
    }
    GenericBindingCache& cache = GetGenericBindingCache();
};
}

// The known check value for "123456789" fixes the CRC variant, on which the stored hashes depend.
// Continuing from a finished hash gives the same result as hashing the joined string, so a child's
// path hash can be built from its parent's without putting the string together.
TEST(GenericBindingHash, Crc32IsZlibsAndRunsOverJoinedPaths)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(ContinueCrc32(ContinueCrc32(Crc32("a"), "/", 1), "bc", 2), Crc32("a/bc"));
}

// Builds a type tree from a live object and collects the bindable fields from it. Each entry is
// then checked by hash for its byte offset and kind.
TEST(GenericBindingFieldTable, BindsFloatsBoolsAndToggledBytesByDottedPath)
{
    Sample sample;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &sample, sizeof(sample));
    // Transfer writes only the members, so the root node has to be opened and closed by hand
    // around it. Its name is not part of the paths: the entry is "speed", not "Base.speed".
    transfer.BeginField("Base", "Sample", &sample, kNoTransferMetaFlags);
    sample.Transfer(transfer);
    transfer.EndField();
    std::vector<FieldBindingEntry> entries;
    CollectFieldBindings(tree, nullptr, entries);

    const char* base = reinterpret_cast<const char*>(&sample);
    struct Expected
    {
        const char* path;
        const void* field;
        int kind;
    };
    const Expected expected[] = {
        {"speed", &sample.speed, kGenericFloatField},
        {"toggled", &sample.toggled, kGenericBoolField},
        {"flag", &sample.flag, kGenericBoolField},
        {"nested.on", &sample.nested.on, kGenericBoolField},
        {"nested.amount", &sample.nested.amount, kGenericFloatField},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    // Entries are ordered by hash and not by declaration. The strict comparison also rules out two
    // entries with the same hash.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].hash, entries[i].hash);
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.path);
        auto found =
            std::find_if(entries.begin(), entries.end(), [&](const FieldBindingEntry& f) { return f.hash == Crc32(e.path); });
        ASSERT_NE(found, entries.end());
        // The offset counts from the start of the object, also for nested members: nested.amount
        // is measured from sample, not from nested.
        EXPECT_EQ(found->offset, static_cast<const char*>(e.field) - base);
        EXPECT_EQ(found->kind, e.kind);
        EXPECT_EQ(found->classID, -1);
    }
}

// A GameObject binding accepts m_IsActive and nothing else, and refuses it for the root. A failed
// bind returns -1 and leaves the target unbound.
TEST_F(GenericBindingCacheTest, ActiveFlagBindsOnChildrenOnly)
{
    Transform& root = MakeRoot("Root", {"Transform"});
    Transform& child = MakeChild(root, "Child");
    const uint32_t isActive = Crc32("m_IsActive");
    BoundBinding bound;
    EXPECT_EQ(cache.BindGeneric(Binding(0, kClassGameObject, isActive), root, bound), -1);
    EXPECT_EQ(bound.kind, kGenericUnbound);
    EXPECT_EQ(cache.BindGeneric(Binding(Crc32("Child"), kClassGameObject, Crc32("m_Layer")), child, bound), -1);

    ASSERT_EQ(cache.BindGeneric(Binding(Crc32("Child"), kClassGameObject, isActive), child, bound), kBoolValueType);
    EXPECT_EQ(bound.kind, kGenericGameObjectActive);
    EXPECT_EQ(bound.targetObject, &child.GetGameObject());
    EXPECT_EQ(ReadGenericFloat(bound), 1.0f);
    // Activation notifies through its own setter, never through the caller.
    EXPECT_FALSE(WriteGenericFloat(bound, 0.0005f));
    EXPECT_FALSE(child.GetGameObject().IsSelfActive());
    EXPECT_EQ(ReadGenericFloat(bound), 0.0f);
    EXPECT_FALSE(WriteGenericFloat(bound, -1.0f));
    EXPECT_TRUE(child.GetGameObject().IsSelfActive());
}

// For plain fields the return value of a write says whether the stored value changed, which lets a
// caller skip the notification when a curve holds still.
TEST_F(GenericBindingCacheTest, ComponentFieldsBindAndReportChangesOnce)
{
    Transform& root = MakeRoot("Fields", {"Transform", "Animation"});
    Animation& animation = ComponentOf<Animation>(root, kClassAnimation);

    BoundBinding bound;
    ASSERT_EQ(cache.BindGeneric(Binding(0, kClassTransform, Crc32("m_LocalPosition.y")), root, bound), kFloatValueType);
    EXPECT_EQ(bound.kind, kGenericFloatField);
    EXPECT_EQ(bound.targetObject, &root);
    EXPECT_TRUE(WriteGenericFloat(bound, 2.5f));
    EXPECT_FALSE(WriteGenericFloat(bound, 2.5f));
    EXPECT_EQ(root.GetLocalPosition().y, 2.5f);
    EXPECT_EQ(ReadGenericFloat(bound), 2.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(WriteGenericFloat(bound, nan));
    // NaN never equals itself, so writing it again counts as a change each time.
    EXPECT_TRUE(WriteGenericFloat(bound, nan));

    // The behaviour's enabled byte carries the toggle flag; a byte without it does not bind.
    BoundBinding plainByte;
    EXPECT_EQ(cache.BindGeneric(Binding(0, kClassAnimation, Crc32("m_AnimatePhysics")), root, plainByte), -1);
    BoundBinding enabled;
    ASSERT_EQ(cache.BindGeneric(Binding(0, kClassAnimation, Crc32("m_Enabled")), root, enabled), kBoolValueType);
    EXPECT_EQ(enabled.kind, kGenericBoolField);
    EXPECT_EQ(enabled.targetObject, &animation);
    // A new Animation starts enabled, so the first 0 is a change and the second is not. The float
    // is stored as a bool and reads back as exactly 0 or 1.
    EXPECT_TRUE(WriteGenericFloat(enabled, 0.0f));
    EXPECT_FALSE(WriteGenericFloat(enabled, 0.0f));
    EXPECT_FALSE(animation.GetEnabled());
    EXPECT_TRUE(WriteGenericFloat(enabled, 1.0f));
    EXPECT_EQ(ReadGenericFloat(enabled), 1.0f);
    EXPECT_NE(cache.GetClassTable(kClassAnimation), nullptr);
}

// Refusals must leave the BoundBinding in its unbound state, so a caller can hold on to it without
// reaching a stale target.
TEST_F(GenericBindingCacheTest, UnbindableRecordsReportMinusOne)
{
    Transform& root = MakeRoot("Refusals", {"Transform", "Animation"});
    struct Case
    {
        const char* name;
        GenericBinding binding;
        bool reference;
        int expected;
    };
    // The last case is no refusal: a curve on the animator itself reports a float type, even
    // though this object has no Animator, but binds to no target. A caller therefore cannot take a
    // result other than -1 as proof that there is something to write to.
    const Case cases[] = {
        {"unknown field", Binding(0, kClassTransform, Crc32("m_Nothing")), false, -1},
        {"reference curve on a float field", Binding(0, kClassTransform, Crc32("m_LocalPosition.x"), 0, true), false, -1},
        {"reference curve on a built-in field", Binding(0, kClassAnimation, Crc32("m_Animation"), 0, true), true, -1},
        {"missing component", Binding(0, kClassMeshRenderer, Crc32("m_Enabled")), false, -1},
        {"class beyond the table", Binding(0, 4000, Crc32("m_Enabled")), false, -1},
        {"custom type without a binding", Binding(0, kClassAnimation, 1, 19), false, -1},
        {"custom type beyond the table", Binding(0, kClassAnimation, 1, 200), false, -1},
        {"the animator's own curve", Binding(0, kClassAnimator, Crc32("Speed")), false, kFloatValueType},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundBinding bound;
        // The two entry points are separate from the record's own reference flag. The float field
        // case sends a record marked as a reference through BindGeneric to show that the flag
        // alone gets it refused.
        const int result =
            c.reference ? cache.BindObjectReference(c.binding, root, bound) : cache.BindGeneric(c.binding, root, bound);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(bound.kind, kGenericUnbound);
        EXPECT_EQ(bound.target, 0);
        EXPECT_EQ(bound.targetObject, nullptr);
    }
}

// The attribute holds the hash of the name after "blendShape.", and the channel is looked up only
// when binding. The same record therefore fails without a mesh and succeeds once one is set.
TEST_F(GenericBindingCacheTest, BlendShapeBindingServesChannelsByNameHash)
{
    Transform& root = MakeRoot("Face", {"Transform", "SkinnedMeshRenderer"});
    auto& renderer = ComponentOf<SkinnedMeshRenderer>(root, kClassSkinnedMeshRenderer);
    IAnimationBinding* custom = cache.GetCustomBinding(kCustomBlendShape);
    ASSERT_NE(custom, nullptr);
    GenericBinding binding = Binding(0, kClassSkinnedMeshRenderer, 0, kCustomBlendShape);
    ASSERT_TRUE(custom->AttributeToBinding("blendShape.smile", false, binding));
    EXPECT_EQ(binding.attribute, ComputeBlendShapeNameHash("smile"));
    EXPECT_FALSE(custom->AttributeToBinding("blendShape.smile", true, binding));
    BoundBinding bound;
    // No mesh yet: nothing to bind.
    EXPECT_EQ(cache.BindGeneric(binding, root, bound), -1);

    renderer.SetMesh(&BlendShapeMesh({"blink", "smile"}));
    ASSERT_EQ(cache.BindGeneric(binding, root, bound), kFloatValueType);
    EXPECT_EQ(bound.kind, kCustomBlendShape);
    // The target is the channel index found by hash: blink is 0 and smile is 1.
    EXPECT_EQ(bound.target, 1);
    EXPECT_EQ(bound.targetObject, &renderer);
    // As with activation, the weight is set through the renderer and the write returns false,
    // though the new weight is in place right after.
    EXPECT_FALSE(WriteGenericFloat(bound, 30.0f));
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 30.0f);
    EXPECT_EQ(ReadGenericFloat(bound), 30.0f);
}

// A property path addresses a channel by index, an attribute by name, so the conversion needs the
// renderer's mesh. The channel order is the reverse of the previous test's, so index 1 is blink
// here.
TEST_F(GenericBindingCacheTest, BlendShapeWeightPathsTurnIntoAttributesAndBack)
{
    Transform& root = MakeRoot("Face", {"Transform", "SkinnedMeshRenderer"});
    auto& renderer = ComponentOf<SkinnedMeshRenderer>(root, kClassSkinnedMeshRenderer);
    auto& bare =
        ComponentOf<SkinnedMeshRenderer>(MakeRoot("Bare", {"Transform", "SkinnedMeshRenderer"}), kClassSkinnedMeshRenderer);
    Object& plain = ComponentOf<Object>(MakeRoot("Plain", {"Transform", "MeshRenderer"}), kClassMeshRenderer);
    renderer.SetMesh(&BlendShapeMesh({"smile", "blink"}));
    IAnimationBinding* custom = cache.GetCustomBinding(kCustomBlendShape);
    ASSERT_NE(custom, nullptr);

    struct Case
    {
        Object* target;
        const char* path;
        const char* attribute;
    };
    // The index is parsed leniently, with leading blanks and a plus sign allowed, but must then
    // name an existing channel. With two channels 2 is out of range, as are -1 and a number too
    // large to represent. Another property, a renderer without a mesh and a renderer of another
    // class give an empty attribute too.
    const Case cases[] = {
        {&renderer, "m_BlendShapeWeights.Array.data[1]", "blendShape.blink"},
        {&renderer, "m_BlendShapeWeights.Array.data[ +1]", "blendShape.blink"},
        {&renderer, "m_BlendShapeWeights.Array.data[0]", "blendShape.smile"},
        {&renderer, "m_BlendShapeWeights.Array.data[]", "blendShape.smile"}, // no digits read as 0
        {&renderer, "m_BlendShapeWeights.Array.data[2]", ""},
        {&renderer, "m_BlendShapeWeights.Array.data[-1]", ""},
        {&renderer, "m_BlendShapeWeights.Array.data[99999999999999999999]", ""},
        {&renderer, "m_Materials.Array.data[1]", ""},
        {&bare, "m_BlendShapeWeights.Array.data[1]", ""},
        {&plain, "m_BlendShapeWeights.Array.data[1]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(custom->PropertyPathToAttribute(*c.target, c.path), c.attribute) << c.path;

    // Path to attribute to bound curve to path, for both channels.
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::string path = "m_BlendShapeWeights.Array.data[" + std::to_string(channel) + "]";
        const std::string attribute = custom->PropertyPathToAttribute(renderer, path);
        GenericBinding binding = Binding(0, kClassSkinnedMeshRenderer, 0, kCustomBlendShape);
        ASSERT_TRUE(custom->AttributeToBinding(attribute, false, binding));
        BoundBinding bound;
        ASSERT_EQ(cache.BindGeneric(binding, root, bound), kFloatValueType);
        EXPECT_EQ(bound.target, channel);
        // The path is rebuilt from the bound channel index, so it comes out in the plain form
        // without blanks or signs.
        EXPECT_EQ(custom->AttributeToPropertyPath(bound), path);
        EXPECT_EQ(custom->PropertyPathToAttribute(renderer, custom->AttributeToPropertyPath(bound)), attribute);
    }
}

// Covers two custom bindings on one renderer: material slots, which take only object references,
// and material properties, which take only floats and end up in the renderer's property block.
TEST_F(GenericBindingCacheTest, RendererBindingsSwapSlotsAndWriteThePropertyBlock)
{
    Transform& root = MakeRoot("Painted", {"Transform", "MeshRenderer"});
    Renderer& renderer = ComponentOf<Renderer>(root, kClassRenderer);
    Material* first = Material::CreateMaterial(nullptr, 0);
    Material* second = Material::CreateMaterial(nullptr, 0);
    m_Made.push_back(first->GetInstanceID());
    m_Made.push_back(second->GetInstanceID());
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, first);

    IAnimationBinding* slots = cache.GetCustomBinding(kCustomRendererMaterial);
    GenericBinding slot = Binding(0, kClassRenderer, 0, kCustomRendererMaterial, true);
    EXPECT_FALSE(slots->AttributeToBinding("m_Materials.Array.data[-1]", true, slot));
    EXPECT_FALSE(slots->AttributeToBinding("m_Materials.Array.data[0]", false, slot));
    ASSERT_TRUE(slots->AttributeToBinding("m_Materials.Array.data[0]", true, slot));
    BoundBinding bound;
    ASSERT_EQ(cache.BindObjectReference(slot, root, bound), kClassMaterial);
    EXPECT_EQ(ReadGenericObjectReference(bound), first->GetInstanceID());
    // The slot is swapped at once even though the write returns false.
    EXPECT_FALSE(WriteGenericObjectReference(bound, second->GetInstanceID()));
    EXPECT_EQ(renderer.GetMaterialObject(0), second);
    // A slot past the renderer's materials changes nothing.
    ASSERT_TRUE(slots->AttributeToBinding("m_Materials.Array.data[3]", true, slot));
    // Binding does not compare the slot with the material count, so slot 3 binds on a renderer
    // with one material. The bounds are applied on access instead: the write is ignored and the
    // read gives 0.
    ASSERT_EQ(cache.BindObjectReference(slot, root, bound), kClassMaterial);
    WriteGenericObjectReference(bound, first->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(ReadGenericObjectReference(bound), 0);

    IAnimationBinding* properties = cache.GetCustomBinding(kCustomRendererMaterialProperty);
    const int glow = GetFastPropertyNameID("_Glow");
    const int tint = GetFastPropertyNameID("_Tint");
    GenericBinding property = Binding(0, kClassRenderer, 0, kCustomRendererMaterialProperty);
    // A name needs the "material." prefix, and a suffix after the property must be exactly one
    // known component letter.
    EXPECT_FALSE(properties->AttributeToBinding("material._Tint.rg", false, property));
    EXPECT_FALSE(properties->AttributeToBinding("material._Tint.q", false, property));
    EXPECT_FALSE(properties->AttributeToBinding("_Tint.x", false, property));
    ASSERT_TRUE(properties->AttributeToBinding("material._Glow", false, property));
    // The top four bits sit beside the name hash: bits 28 and 29 hold the component index, bits 30
    // and 31 the kind of value. A property without a suffix has kind 2.
    EXPECT_EQ(property.attribute, ComputeFastPropertyNameHash("_Glow") | 2u << 30);
    ASSERT_EQ(cache.BindGeneric(property, root, bound), kFloatValueType);
    WriteGenericFloat(bound, 0.75f);
    ASSERT_NE(renderer.GetPropertyBlockPtr(), nullptr);
    const uint32_t* words = renderer.GetPropertyBlockPtr()->Find(glow, 1, 1);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(ReadGenericFloat(bound), 0.75f);

    ASSERT_TRUE(properties->AttributeToBinding("material._Tint.z", false, property));
    // The suffix z is component 2, and the x, y, z, w letters leave the kind bits at 0.
    EXPECT_EQ(property.attribute, ComputeFastPropertyNameHash("_Tint") | 2u << 28);
    ASSERT_EQ(cache.BindGeneric(property, root, bound), kFloatValueType);
    WriteGenericFloat(bound, 0.5f);
    // The write stores the property as a vector of four words, although only z is animated, so z
    // is found at word 2.
    const uint32_t* vector = renderer.GetPropertyBlockPtr()->Find(tint, 1, 4);
    ASSERT_NE(vector, nullptr);
    float z;
    // The block keeps raw 32-bit words; copying the bytes recovers the float without reading a
    // uint32_t through a float pointer.
    std::memcpy(&z, vector + 2, sizeof(z));
    EXPECT_EQ(z, 0.5f);
    EXPECT_EQ(ReadGenericFloat(bound), 0.5f);
    // The shared materials stay untouched.
    EXPECT_EQ(renderer.GetMaterialObject(0), second);
}

TEST_F(GenericBindingCacheTest, SpriteCurvesBindOnlyAsObjectReferencesAndSwapTheSprite)
{
    Transform& root = MakeRoot("Flipbook", {"Transform", "SpriteRenderer"});
    SpriteRenderer& renderer = ComponentOf<SpriteRenderer>(root, kClassSpriteRenderer);
    Sprite* frames[2];
    for (Sprite*& frame : frames)
    {
        frame = static_cast<Sprite*>(ProduceObject(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(frame->GetInstanceID());
    }

    IAnimationBinding* sprites = cache.GetCustomBinding(kCustomSpriteRendererSprite);
    ASSERT_NE(sprites, nullptr);
    // The attribute starts at 7 so that the check below can show the conversion really resets it
    // to 0. A renderer has just one sprite, so there is nothing for an attribute to select.
    GenericBinding binding = Binding(0, kClassSpriteRenderer, 7, kCustomSpriteRendererSprite, true);
    EXPECT_FALSE(sprites->AttributeToBinding("m_Sprite", false, binding));
    EXPECT_FALSE(sprites->AttributeToBinding("m_Color", true, binding));
    ASSERT_TRUE(sprites->AttributeToBinding("m_Sprite", true, binding));
    EXPECT_EQ(binding.attribute, 0u);
    BoundBinding bound;
    ASSERT_EQ(cache.BindObjectReference(binding, root, bound), kClassSprite);
    EXPECT_EQ(bound.targetObject, &renderer);
    EXPECT_EQ(ReadGenericObjectReference(bound), 0);
    // Going back to the first frame shows that a sprite which was shown before can be set again,
    // as a looping flipbook needs.
    for (Sprite* frame : {frames[0], frames[1], frames[0]})
    {
        WriteGenericObjectReference(bound, frame->GetInstanceID());
        EXPECT_EQ(renderer.GetSprite().Resolve(), frame);
        EXPECT_EQ(ReadGenericObjectReference(bound), frame->GetInstanceID());
    }
    // The binding has no float value.
    EXPECT_EQ(sprites->ReadFloat(bound), 0.0f);
}

// A read takes the renderer's own block first and falls back to its materials; a write touches
// only the block. This way renderers that share a material can be animated apart from each other.
TEST_F(GenericBindingCacheTest, MaterialCurvesReadTheFirstMaterialAndWriteEachRendererOwnBlock)
{
    Material* shared = Material::CreateMaterialFromText(
        "Shader \"Test/Tinted\" {\n"
        "Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
        "SubShader { Pass { } }\n}\n",
        0);
    ASSERT_NE(shared, nullptr);
    m_Made.push_back(shared->GetShader()->GetInstanceID());
    m_Made.push_back(shared->GetInstanceID());
    const int color = GetFastPropertyNameID("_Color");
    // The four components differ, so reading the wrong one would show. All are exact binary
    // fractions, which makes the plain equality checks valid.
    shared->SetColor(color, ColorRGBAf(0.25f, 0.5f, 0.75f, 0.125f));
    ASSERT_TRUE(shared->HasProperty(color));

    IAnimationBinding* properties = cache.GetCustomBinding(kCustomRendererMaterialProperty);
    GenericBinding alpha = Binding(0, kClassRenderer, 0, kCustomRendererMaterialProperty);
    ASSERT_TRUE(properties->AttributeToBinding("material._Color.a", false, alpha));
    // The colour letters r, g, b, a set kind 1, and a is component 3. That makes the attribute for
    // .a differ from the one .w would give, although both mean the fourth component.
    EXPECT_EQ(alpha.attribute, ComputeFastPropertyNameHash("_Color") | 3u << 28 | 1u << 30);
    GenericBinding red = alpha;
    ASSERT_TRUE(properties->AttributeToBinding("material._Color.r", false, red));
    // Both refused conversions are handed the record that is bound below, and it still reads the
    // red value there, so a refusal must leave the record as it was.
    EXPECT_FALSE(properties->AttributeToBinding("material._Color.ab", false, red));
    EXPECT_FALSE(cache.GetCustomBinding(kCustomRendererMaterial)->AttributeToBinding("m_Materials.Array.data[2]", false, red));

    Renderer* renderers[2];
    BoundBinding bound[2];
    for (int i = 0; i < 2; ++i)
    {
        Transform& root = MakeRoot(i == 0 ? "First" : "Second", {"Transform", "MeshRenderer"});
        renderers[i] = &ComponentOf<Renderer>(root, kClassRenderer);
        renderers[i]->SetMaterialCount(2);
        // Slot 0 stays without a material, so the read has to step over the empty slot to reach
        // the colour in slot 1.
        renderers[i]->SetMaterial(1, shared);
        ASSERT_EQ(cache.BindGeneric(red, root, bound[i]), kFloatValueType);
    }
    // Before any write the value comes from the first material that has it.
    EXPECT_EQ(renderers[0]->GetPropertyBlockPtr(), nullptr);
    EXPECT_EQ(ReadGenericFloat(bound[0]), 0.25f);
    WriteGenericFloat(bound[0], 0.875f);
    ASSERT_NE(renderers[0]->GetPropertyBlockPtr(), nullptr);
    EXPECT_EQ(ReadGenericFloat(bound[0]), 0.875f);
    // The other renderer and the shared material keep their value.
    EXPECT_EQ(ReadGenericFloat(bound[1]), 0.25f);
    // Only a write creates the block. This renderer has been bound and read but still has none.
    EXPECT_EQ(renderers[1]->GetPropertyBlockPtr(), nullptr);
    EXPECT_EQ(shared->GetColor(color).r, 0.25f);
}
