// The engine's class table: every engine class with its class ID, base and
// flags, in ascending class ID order. Serialized files store these IDs: they
// never change. The class IDs (kClass<ClassName>), the registry's rows and each
// declared class's checks are all generated from this one list.
#pragma once

// Flags of a class table row.
enum EngineClassFlags : int
{
    // The Flags column of a table row is pasted onto the prefix kEngineClass, so NoFlags in a row
    // becomes this name and both enumerators must keep that prefix. The paste joins one token
    // only: a row that needs two flags at once cannot write them with an "or" between them, and
    // needs an enumerator of its own that holds the combined bits.
    kEngineClassNoFlags = 0,
    // Flags are single bits, so test this one with a bitwise "and" rather than by comparing the
    // whole value; a further flag takes the next free bit, 1 << 1. The flag belongs to its own row
    // and is not inherited: Behaviour (8) is marked Abstract and gets kFlags 1, while Camera (20),
    // which derives from it, says NoFlags and gets 0.
    kEngineClassAbstract = 1 << 0, // registered without a factory: never produced
};

// The base of a class with none (Object).
enum : int
{
    // The Object row gives None as its base, which the row macro pastes into kClassNone, so this
    // name has to exist although the table has no row called None. The value must lie outside the
    // class IDs, because 0 is already Object itself. It equals the -1 that RegisterClass_Object
    // passes as its base: GetClassRTTI finds no record for -1, so Object's base pointer stays null
    // and every walk up the base links ends there.
    kClassNone = -1
};

// X(ClassName, classID, BaseName, Flags): Flags is NoFlags or Abstract.
// One row per line, kept as typed: the formatter would align the escapes.
// clang-format off
#define NORVA_ENGINE_CLASSES(X) \
    X(Object, 0, None, Abstract) \
    X(GameObject, 1, EditorExtension, NoFlags) \
    X(Component, 2, EditorExtension, NoFlags) \
    X(LevelGameManager, 3, GameManager, Abstract) \
    X(Transform, 4, Component, NoFlags) \
    X(TimeManager, 5, GlobalGameManager, NoFlags) \
    X(GlobalGameManager, 6, GameManager, Abstract) \
    X(Behaviour, 8, Component, Abstract) \
    X(GameManager, 9, Object, Abstract) \
    X(AudioManager, 11, GlobalGameManager, NoFlags) \
    X(ParticleAnimator, 12, Component, NoFlags) \
    X(InputManager, 13, GlobalGameManager, NoFlags) \
    X(EllipsoidParticleEmitter, 15, ParticleEmitter, NoFlags) \
    X(Pipeline, 17, Component, NoFlags) \
    X(EditorExtension, 18, Object, NoFlags) \
    X(Physics2DSettings, 19, GlobalGameManager, NoFlags) \
    X(Camera, 20, Behaviour, NoFlags) \
    X(Material, 21, NamedObject, NoFlags) \
    X(MeshRenderer, 23, Renderer, NoFlags) \
    X(Renderer, 25, Component, Abstract) \
    X(ParticleRenderer, 26, Renderer, NoFlags) \
    X(Texture, 27, NamedObject, Abstract) \
    X(Texture2D, 28, Texture, NoFlags) \
    X(SceneSettings, 29, LevelGameManager, NoFlags) \
    X(GraphicsSettings, 30, GlobalGameManager, NoFlags) \
    X(MeshFilter, 33, Component, NoFlags) \
    X(OcclusionPortal, 41, Component, NoFlags) \
    X(Mesh, 43, NamedObject, NoFlags) \
    X(Skybox, 45, Behaviour, NoFlags) \
    X(QualitySettings, 47, GlobalGameManager, NoFlags) \
    X(Shader, 48, TextAsset, NoFlags) \
    X(TextAsset, 49, NamedObject, NoFlags) \
    X(Rigidbody2D, 50, Component, NoFlags) \
    X(Collider2D, 53, Behaviour, Abstract) \
    X(Rigidbody, 54, Component, NoFlags) \
    X(PhysicsManager, 55, GlobalGameManager, NoFlags) \
    X(Collider, 56, Component, Abstract) \
    X(Joint, 57, Component, Abstract) \
    X(CircleCollider2D, 58, Collider2D, NoFlags) \
    X(HingeJoint, 59, Joint, NoFlags) \
    X(PolygonCollider2D, 60, PolygonColliderBase2D, NoFlags) \
    X(BoxCollider2D, 61, Collider2D, NoFlags) \
    X(PhysicsMaterial2D, 62, NamedObject, NoFlags) \
    X(MeshCollider, 64, Collider, NoFlags) \
    X(BoxCollider, 65, Collider, NoFlags) \
    X(EdgeCollider2D, 68, Collider2D, NoFlags) \
    X(PolygonColliderBase2D, 69, Collider2D, Abstract) \
    X(ComputeShader, 72, NamedObject, NoFlags) \
    X(AnimationClip, 74, Motion, NoFlags) \
    X(ConstantForce, 75, Behaviour, NoFlags) \
    X(WorldParticleCollider, 76, Component, NoFlags) \
    X(TagManager, 78, GlobalGameManager, NoFlags) \
    X(AudioListener, 81, AudioBehaviour, NoFlags) \
    X(AudioSource, 82, AudioBehaviour, NoFlags) \
    X(AudioClip, 83, NamedObject, NoFlags) \
    X(RenderTexture, 84, Texture, NoFlags) \
    X(MeshParticleEmitter, 87, ParticleEmitter, NoFlags) \
    X(ParticleEmitter, 88, Component, Abstract) \
    X(Cubemap, 89, Texture2D, NoFlags) \
    X(Avatar, 90, NamedObject, NoFlags) \
    X(AnimatorController, 91, RuntimeAnimatorController, NoFlags) \
    X(GUILayer, 92, Behaviour, NoFlags) \
    X(RuntimeAnimatorController, 93, NamedObject, Abstract) \
    X(ScriptMapper, 94, GlobalGameManager, NoFlags) \
    X(Animator, 95, Behaviour, NoFlags) \
    X(TrailRenderer, 96, Renderer, NoFlags) \
    X(DelayedCallManager, 98, GlobalGameManager, NoFlags) \
    X(TextMesh, 102, Component, NoFlags) \
    X(RenderSettings, 104, LevelGameManager, NoFlags) \
    X(Light, 108, Behaviour, NoFlags) \
    X(CGProgram, 109, TextAsset, NoFlags) \
    X(Animation, 111, Behaviour, NoFlags) \
    X(MonoBehaviour, 114, Behaviour, NoFlags) \
    X(MonoScript, 115, TextAsset, NoFlags) \
    X(MonoManager, 116, GlobalGameManager, NoFlags) \
    X(Texture3D, 117, Texture, NoFlags) \
    X(Projector, 119, Behaviour, NoFlags) \
    X(LineRenderer, 120, Renderer, NoFlags) \
    X(Flare, 121, NamedObject, NoFlags) \
    X(Halo, 122, Behaviour, NoFlags) \
    X(LensFlare, 123, Behaviour, NoFlags) \
    X(FlareLayer, 124, Behaviour, NoFlags) \
    X(HaloLayer, 125, Behaviour, NoFlags) \
    X(NavMeshLayers, 126, GlobalGameManager, NoFlags) \
    X(HaloManager, 127, LevelGameManager, NoFlags) \
    X(Font, 128, NamedObject, NoFlags) \
    X(PlayerSettings, 129, GlobalGameManager, NoFlags) \
    X(NamedObject, 130, EditorExtension, Abstract) \
    X(GUITexture, 131, GUIElement, NoFlags) \
    X(GUIText, 132, GUIElement, NoFlags) \
    X(GUIElement, 133, Behaviour, Abstract) \
    X(PhysicMaterial, 134, NamedObject, NoFlags) \
    X(SphereCollider, 135, Collider, NoFlags) \
    X(CapsuleCollider, 136, Collider, NoFlags) \
    X(SkinnedMeshRenderer, 137, Renderer, NoFlags) \
    X(FixedJoint, 138, Joint, NoFlags) \
    X(RaycastCollider, 140, Collider, NoFlags) \
    X(BuildSettings, 141, GlobalGameManager, NoFlags) \
    X(AssetBundle, 142, NamedObject, NoFlags) \
    X(CharacterController, 143, Collider, NoFlags) \
    X(CharacterJoint, 144, Joint, NoFlags) \
    X(SpringJoint, 145, Joint, NoFlags) \
    X(WheelCollider, 146, Collider, NoFlags) \
    X(ResourceManager, 147, GlobalGameManager, NoFlags) \
    X(NetworkView, 148, Behaviour, NoFlags) \
    X(NetworkManager, 149, GlobalGameManager, NoFlags) \
    X(PreloadData, 150, NamedObject, NoFlags) \
    X(ConfigurableJoint, 153, Joint, NoFlags) \
    X(TerrainCollider, 154, Collider, NoFlags) \
    X(MasterServerInterface, 155, GlobalGameManager, NoFlags) \
    X(TerrainData, 156, NamedObject, NoFlags) \
    X(LightmapSettings, 157, LevelGameManager, NoFlags) \
    X(WebCamTexture, 158, Texture, NoFlags) \
    X(InteractiveCloth, 160, Cloth, NoFlags) \
    X(ClothRenderer, 161, Renderer, NoFlags) \
    X(SkinnedCloth, 163, Cloth, NoFlags) \
    X(AudioReverbFilter, 164, AudioFilter, NoFlags) \
    X(AudioHighPassFilter, 165, AudioFilter, NoFlags) \
    X(AudioChorusFilter, 166, AudioFilter, NoFlags) \
    X(AudioReverbZone, 167, Behaviour, NoFlags) \
    X(AudioEchoFilter, 168, AudioFilter, NoFlags) \
    X(AudioLowPassFilter, 169, AudioFilter, NoFlags) \
    X(AudioDistortionFilter, 170, AudioFilter, NoFlags) \
    X(SparseTexture, 171, Texture, NoFlags) \
    X(AudioBehaviour, 180, Behaviour, Abstract) \
    X(AudioFilter, 181, Behaviour, Abstract) \
    X(WindZone, 182, Behaviour, NoFlags) \
    X(Cloth, 183, Behaviour, Abstract) \
    X(SubstanceArchive, 184, NamedObject, NoFlags) \
    X(ProceduralMaterial, 185, Material, NoFlags) \
    X(ProceduralTexture, 186, Texture, NoFlags) \
    X(OffMeshLink, 191, Behaviour, NoFlags) \
    X(OcclusionArea, 192, Component, NoFlags) \
    X(Tree, 193, Component, NoFlags) \
    X(NavMesh, 194, NamedObject, NoFlags) \
    X(NavMeshAgent, 195, Behaviour, NoFlags) \
    X(NavMeshSettings, 196, LevelGameManager, NoFlags) \
    X(LightProbes, 197, NamedObject, NoFlags) \
    X(ParticleSystem, 198, Component, NoFlags) \
    X(ParticleSystemRenderer, 199, Renderer, NoFlags) \
    X(LODGroup, 205, Component, NoFlags) \
    X(Motion, 207, NamedObject, Abstract) \
    X(NavMeshObstacle, 208, Behaviour, NoFlags) \
    X(SpriteRenderer, 212, Renderer, NoFlags) \
    X(Sprite, 213, NamedObject, NoFlags) \
    X(LightProbeGroup, 220, Behaviour, NoFlags) \
    X(AnimatorOverrideController, 221, RuntimeAnimatorController, NoFlags) \
    X(CanvasRenderer, 222, Component, NoFlags) \
    X(Canvas, 223, Behaviour, NoFlags) \
    X(RectTransform, 224, Transform, NoFlags) \
    X(CanvasGroup, 225, Behaviour, NoFlags) \
    X(AnchoredJoint2D, 229, Joint2D, Abstract) \
    X(Joint2D, 230, Behaviour, Abstract) \
    X(SpringJoint2D, 231, AnchoredJoint2D, NoFlags) \
    X(DistanceJoint2D, 232, AnchoredJoint2D, NoFlags) \
    X(HingeJoint2D, 233, AnchoredJoint2D, NoFlags) \
    X(SliderJoint2D, 234, AnchoredJoint2D, NoFlags) \
    X(WheelJoint2D, 235, AnchoredJoint2D, NoFlags)
// clang-format on

// What the class table says about one class, by class ID, for checks made where
// a class is declared.
template<int ClassID>
struct ClassTableRow;

// Makes one enumerator from a row: X(Camera, 20, Behaviour, NoFlags) becomes kClassCamera = 20
// with a comma after it. The base and flags go unused here, but the macro must take all four
// arguments because the table calls whatever X it is given with four. A class name used twice
// fails to compile, as the enumerator would be declared twice. An ID used twice passes here, since
// enumerators may share a value, and is stopped by the row macro instead.
#define NORVA_CLASS_TABLE_ID(name, id, base, flags) kClass##name = id,
// Makes the specialization that holds one row's facts: X(Camera, 20, Behaviour, NoFlags) gives
// ClassTableRow<20> with kName "Camera", kBaseClassID 8 and kFlags 0. Two rows with one ID define
// the same specialization twice and do not compile, and neither does a row whose base is neither a
// class of the table nor None. An ID without a row, such as 7, leaves ClassTableRow<7> declared
// but undefined, so reading its members is a compile error rather than a wrong answer.
#define NORVA_CLASS_TABLE_ROW(name, id, base, flags)       \
    template<>                                             \
    struct ClassTableRow<id>                               \
    {                                                      \
        static constexpr const char* kName = #name;        \
        static constexpr int kBaseClassID = kClass##base;  \
        static constexpr int kFlags = kEngineClass##flags; \
    };

// Turns a class table into the constants kClass<ClassName> (an enum named
// EnumName) and one ClassTableRow per class. The engine's table goes through it
// below; a tool or a test with classes of its own declares them the same way.
#define NORVA_DEFINE_CLASS_TABLE(EnumName, TABLE) \
    enum EnumName : int                           \
    {                                             \
        TABLE(NORVA_CLASS_TABLE_ID)               \
    };                                            \
    TABLE(NORVA_CLASS_TABLE_ROW)

// The table is expanded twice, and the enum has to come first: rows name their base by its
// constant, and a base may stand further down the list, as with GameObject (1), whose base
// EditorExtension is 18. The specializations belong to a global template, so this line must stay
// at global scope, and a second table seen by the same source file needs other class names and
// IDs. The highest ID here is 235 (WheelJoint2D). A row above that also needs a larger
// kLargestClassIDPlusOne in ClassRegistry.h, or IsDerivedFromClassID answers false for the new
// class, even against itself.
NORVA_DEFINE_CLASS_TABLE(EngineClassID, NORVA_ENGINE_CLASSES)
