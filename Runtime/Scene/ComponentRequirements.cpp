// The component requirement, conflict and multiple-instance tables.
#include "Runtime/Scene/ComponentRequirements.h"

#include <algorithm>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// The first two kinds are pair rows, which reach the classes derived from the first name as well;
// the last kind marks just the class it names.
enum RowKind
{
    kRequires,
    kConflicts,
    kAllowsMultiple,
};

// Classes are given by name and looked up when the tables are built, so a row whose name yields no
// ID in range is dropped without a message.
struct Row
{
    RowKind kind;
    const char* a;
    const char* b; // null for a multiple-instance row
};

// Applied in this order.
const Row kRows[] = {
    {kRequires, "Renderer", "Transform"},
    {kRequires, "MeshFilter", "Transform"},
    {kRequires, "ParticleAnimator", "Transform"},
    {kRequires, "EllipsoidParticleEmitter", "Transform"},
    {kRequires, "WorldParticleCollider", "Transform"},
    {kRequires, "ParticleSystem", "Transform"},
    {kRequires, "ParticleSystemRenderer", "Transform"},
    {kRequires, "Camera", "Transform"},
    {kRequires, "Light", "Transform"},
    {kRequires, "SpriteRenderer", "Transform"},
    {kConflicts, "MeshFilter", "SpriteRenderer"},
    {kConflicts, "MeshRenderer", "SpriteRenderer"},
    {kConflicts, "SpriteRenderer", "MeshFilter"},
    {kConflicts, "SpriteRenderer", "MeshRenderer"},
    {kRequires, "Rigidbody", "Transform"},
    {kConflicts, "Rigidbody", "Rigidbody2D"},
    {kConflicts, "Rigidbody", "Collider2D"},
    {kConflicts, "Rigidbody", "Joint2D"},
    {kConflicts, "Collider", "Rigidbody2D"},
    {kConflicts, "Collider", "Collider2D"},
    {kConflicts, "Collider", "Joint2D"},
    {kConflicts, "Joint", "Rigidbody2D"},
    {kConflicts, "Joint", "Collider2D"},
    {kConflicts, "Joint", "Joint2D"},
    {kConflicts, "ConstantForce", "Rigidbody2D"},
    {kConflicts, "ConstantForce", "Collider2D"},
    {kConflicts, "ConstantForce", "Joint2D"},
    {kRequires, "Rigidbody2D", "Transform"},
    {kRequires, "Collider2D", "Transform"},
    {kRequires, "Joint2D", "Transform"},
    {kAllowsMultiple, "SpringJoint2D", nullptr},
    {kAllowsMultiple, "DistanceJoint2D", nullptr},
    {kAllowsMultiple, "HingeJoint2D", nullptr},
    {kAllowsMultiple, "SliderJoint2D", nullptr},
    {kAllowsMultiple, "WheelJoint2D", nullptr},
    {kRequires, "Joint2D", "Rigidbody2D"},
    {kConflicts, "Rigidbody2D", "Rigidbody"},
    {kConflicts, "Rigidbody2D", "Collider"},
    {kConflicts, "Rigidbody2D", "Joint"},
    {kConflicts, "Rigidbody2D", "ConstantForce"},
    {kConflicts, "Collider2D", "Rigidbody"},
    {kConflicts, "Collider2D", "Collider"},
    {kConflicts, "Collider2D", "Joint"},
    {kConflicts, "Collider2D", "ConstantForce"},
    {kConflicts, "Joint2D", "Rigidbody"},
    {kConflicts, "Joint2D", "Collider"},
    {kConflicts, "Joint2D", "Joint"},
    {kConflicts, "Joint2D", "ConstantForce"},
    {kRequires, "GUIElement", "Transform"},
    {kRequires, "AudioSource", "Transform"},
    {kRequires, "AudioListener", "Transform"},
    {kRequires, "AudioReverbZone", "Transform"},
    {kRequires, "AudioLowPassFilter", "AudioBehaviour"},
    {kRequires, "AudioEchoFilter", "AudioBehaviour"},
    {kRequires, "AudioDistortionFilter", "AudioBehaviour"},
    {kRequires, "AudioReverbFilter", "AudioBehaviour"},
    {kRequires, "AudioHighPassFilter", "AudioBehaviour"},
    {kRequires, "AudioChorusFilter", "AudioBehaviour"},
    {kRequires, "TextMesh", "Transform"},
    {kRequires, "TextMesh", "MeshRenderer"},
    {kRequires, "Collider", "Transform"},
    {kRequires, "Joint", "Rigidbody"},
    {kRequires, "ConstantForce", "Rigidbody"},
    {kRequires, "FlareLayer", "Camera"},
    {kRequires, "GUILayer", "Camera"},
    {kRequires, "Halo", "Transform"},
    {kRequires, "Canvas", "RectTransform"},
    {kRequires, "Cloth", "Transform"},
    {kRequires, "ClothRenderer", "InteractiveCloth"},
    {kRequires, "SkinnedCloth", "SkinnedMeshRenderer"},
    {kAllowsMultiple, "HingeJoint", nullptr},
    {kAllowsMultiple, "FixedJoint", nullptr},
    {kAllowsMultiple, "CharacterJoint", nullptr},
    {kAllowsMultiple, "ConfigurableJoint", nullptr},
    {kAllowsMultiple, "SpringJoint", nullptr},
    {kAllowsMultiple, "AudioSource", nullptr},
    {kAllowsMultiple, "OffMeshLink", nullptr},
    {kAllowsMultiple, "Skybox", nullptr},
    {kAllowsMultiple, "MonoBehaviour", nullptr},
    {kAllowsMultiple, "NetworkView", nullptr},
    {kAllowsMultiple, "BoxCollider", nullptr},
    {kAllowsMultiple, "SphereCollider", nullptr},
    {kAllowsMultiple, "CapsuleCollider", nullptr},
    {kAllowsMultiple, "MeshCollider", nullptr},
    {kAllowsMultiple, "CircleCollider2D", nullptr},
    {kAllowsMultiple, "BoxCollider2D", nullptr},
    {kAllowsMultiple, "EdgeCollider2D", nullptr},
    {kAllowsMultiple, "PolygonCollider2D", nullptr},
};

struct Tables
{
    // Indexed by class ID: every class ID stays below kLargestClassIDPlusOne.
    std::vector<std::vector<int>> required;
    // One-directional: a row fills the lists on the side of its first name only. A mutual conflict
    // therefore needs two rows, as MeshFilter with SpriteRenderer and SpriteRenderer with
    // MeshFilter have.
    std::vector<std::vector<int>> conflicting;
    // Not inherited: a derived class needs a row of its own, which is why the table names each
    // joint and collider class separately.
    std::vector<bool> multiple;
    bool built = false;
};

// Null until the first create or query, and again after destruction.
Tables* gTables = nullptr;
// The getters return references, so the answer for an ID out of range has to be an object that
// outlives the call.
const std::vector<int> kEmpty;

// Keeps the list ascending and free of duplicates, which the binary search relies on: 5 put into
// 3, 7 gives 3, 5, 7, and a second 5 changes nothing. The finished lists thus don't depend on the
// order of the rows.
void InsertSorted(std::vector<int>& list, int classID)
{
    std::vector<int>::iterator it = std::lower_bound(list.begin(), list.end(), classID);
    if (it == list.end() || *it != classID)
        list.insert(it, classID);
}

// B into the list of A and of every class derived from A.
void ApplyPairRow(std::vector<std::vector<int>>& lists, int a, int b)
{
    std::vector<int> derived;
    // The result has to include a itself, since nothing else here writes to a's own list. Only
    // this side is spread over derived classes; b is stored as the single ID the row names.
    FindAllDerivedClasses(a, derived, false);
    for (int classID : derived)
        InsertSorted(lists[classID], b);
}

bool IsValidClassID(int classID) { return classID >= 0 && classID < kLargestClassIDPlusOne; }
}

void CreateComponentRequirementTables()
{
    // Allocates an empty holder only; the rows are applied at the first query.
    if (gTables == nullptr)
        gTables = NORVA_NEW(Tables, kMemResource);
}

void DestroyComponentRequirementTables()
{
    NORVA_DELETE(gTables, kMemResource);
    // With the pointer null, a later query allocates and builds afresh. References handed out by
    // the getters before this point are dead.
    gTables = nullptr;
}

// Each query calls this first, and after the first build it returns at once. Classes must be known
// by name before that build, because a row skipped then is not tried again while these tables
// exist.
void InitializeComponentRequirements()
{
    CreateComponentRequirementTables();
    if (gTables->built)
        return;
    gTables->built = true;
    // Every list is sized before the first row, as ApplyPairRow indexes by class ID without a
    // range check.
    gTables->required.assign(kLargestClassIDPlusOne, std::vector<int>());
    gTables->conflicting.assign(kLargestClassIDPlusOne, std::vector<int>());
    gTables->multiple.assign(kLargestClassIDPlusOne, false);

    for (const Row& row : kRows)
    {
        const int a = StringToClassIDCStr(row.a);
        if (!IsValidClassID(a))
            continue;
        // Handled before the second name is looked up, because that name is null in these rows.
        if (row.kind == kAllowsMultiple)
        {
            gTables->multiple[a] = true;
            continue;
        }
        const int b = StringToClassIDCStr(row.b);
        if (!IsValidClassID(b))
            continue;
        ApplyPairRow(row.kind == kRequires ? gTables->required : gTables->conflicting, a, b);
    }
}

// Holds direct requirements only, in ascending ID order. The Joint row adds Rigidbody, while the
// Transform that Rigidbody needs stands in Rigidbody's own list, so a caller has to follow the
// chain. The reference stays valid until the tables are destroyed.
const std::vector<int>& GetRequiredComponentsEntry(int classID)
{
    InitializeComponentRequirements();
    return IsValidClassID(classID) ? gTables->required[classID] : kEmpty;
}

const std::vector<int>& GetConflictingClasses(int classID)
{
    InitializeComponentRequirements();
    return IsValidClassID(classID) ? gTables->conflicting[classID] : kEmpty;
}

bool AllowsMultipleInstances(int classID)
{
    InitializeComponentRequirements();
    // The range test comes first and guards the index; an ID out of range counts as
    // single-instance.
    return IsValidClassID(classID) && gTables->multiple[classID];
}
