// IPhysics and IRaycast over the physics components and the main scene.
#include "Runtime/Physics/PhysicsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SkinnedCloth.h"

// Gives other engine code access to physics through two interfaces. PhysicsModule forwards its
// calls to the components, the cooking functions and the kit's SDK, and holds no state. KitRaycast
// answers rays against the dynamics scene and takes the scene mutex for each query through
// DynamicsSceneLock. A batch gathers candidate shapes once, narrows them per segment with box
// tests, and only then casts against single shapes. Hits are reported as instance IDs, not
// pointers.
std::mutex& GetDynamicsSceneMutex()
{
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive together.
    static std::mutex mutex;
    return mutex;
}

DynamicsSceneLock::DynamicsSceneLock()
{
    try
    {
        // Locking a std::mutex reports failure by throwing. The assignment then never happens and
        // m_Lock stays empty, so callers have to test Held() before they touch the scene. The
        // mutex is not recursive: a thread that holds one of these locks must not create another.
        m_Lock = std::unique_lock<std::mutex>(GetDynamicsSceneMutex());
    }
    catch (const std::system_error&)
    {
        // Not held: the caller answers without querying.
    }
}

namespace
{
class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }

    void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) override
    {
        state.position = body.GetPosition();
        state.rotation = body.GetRotation();
        state.velocity = body.GetVelocity();
        state.angularVelocity = body.GetAngularVelocity();
    }

    Vector3f GetRigidbodyVelocity(Rigidbody& body) override { return body.GetVelocity(); }

    Vector3f GetGravity() override { return GetPhysicsManager().GetGravity(); }

    // The pointer's real type depends on the flag: a convex mesh or a triangle mesh. The caller
    // has to remember which one it asked for, since the two have separate release functions. Null
    // when there is no SDK.
    void* CreateNxMeshFromNxStream(bool convex, MemoryStream& stream) override
    {
        NxPhysicsSDK* sdk = GetDynamicsSDK();
        if (sdk == nullptr)
            return nullptr;
        if (convex)
            return sdk->createConvexMesh(stream);
        return sdk->createTriangleMesh(stream);
    }

    // Does nothing once the SDK is gone, because there is no owner left to return the mesh to.
    void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) override
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseTriangleMesh(mesh);
    }

    void ReleaseNxConvexMesh(NxConvexMesh& mesh) override
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseConvexMesh(mesh);
    }

    // Null means either that there is no SDK or that it returned no field for this description.
    NxHeightField* CreateNxHeightField(const NxHeightFieldDesc& desc) override
    {
        NxPhysicsSDK* sdk = GetDynamicsSDK();
        return sdk != nullptr ? sdk->createHeightField(desc) : nullptr;
    }

    void ReleaseNxHeightField(NxHeightField& field) override
    {
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseHeightField(field);
    }

    void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) override { collider.SetHeight(height); }

    ScriptingObjectPtr ConvertContactToScript(const void* record) override
    {
        // The record is untyped in the interface and must point to a PhysicsContactRecord. The
        // leading :: is needed because the member of the same name hides the free function.
        return record != nullptr ? ::ConvertContactToScript(*static_cast<const PhysicsContactRecord*>(record)) : nullptr;
    }

    PPtr<PhysicMaterial> GetColliderSharedMaterial(Collider& collider) override { return collider.GetMaterial(); }

    PPtr<Mesh> GetMeshColliderSharedMesh(MeshCollider& collider) override { return collider.GetSharedMesh(); }

    // Writes the cooked data into the caller's stream, whereas CreateNxMeshFromMesh goes straight
    // to a kit mesh.
    bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int scaleFlags, MemoryStream& stream) override
    {
        return CookCollisionMesh(mesh, convex, transform, scaleFlags, stream);
    }

    // The result is untyped for the same reason as in CreateNxMeshFromNxStream, so keep the convex
    // flag with it.
    void* CreateNxMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int scaleFlags) override
    {
        return CreateNxMesh(mesh, convex, transform, scaleFlags);
    }

    MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) override { return CookCollisionMeshToStream(mesh, convex); }

    // The counterpart of CookMeshToNewStream, so that the stream is freed by the module that made
    // it. A null stream is allowed, as delete ignores it.
    void DeleteMemoryStream(MemoryStream* stream) override { delete stream; }

    void SkinnedClothAfterSkinning(SkinnedCloth& cloth, void* positions, void* normals, void* tangents, int stride) override
    {
        cloth.AfterSkinning(positions, normals, tangents, stride);
    }
};

// A box as centre and half-extent.
struct CentreBox
{
    Vector3f centre;
    Vector3f extent;

    bool Overlaps(const CentreBox& other) const
    {
        // Two boxes meet when, on each axis, their centres are no further apart than the sum of
        // their half-extents; touching counts. On x, centres 5 and 11 with half-extents 5 and 1
        // give 6 <= 6, an overlap, while a centre at 12 gives 7 and fails.
        return std::fabs(centre.x - other.centre.x) <= extent.x + other.extent.x &&
               std::fabs(centre.y - other.centre.y) <= extent.y + other.extent.y &&
               std::fabs(centre.z - other.centre.z) <= extent.z + other.extent.z;
    }
};

// Keeps flat boxes, such as those of a plane or an axis-aligned segment, from being missed through
// rounding.
constexpr float kBoxMargin = 1e-5f;

// Bounds from (0, 0, 0) to (2, 4, 6) give centre (1, 2, 3) and half-extent (1, 2, 3), plus the
// margin on each axis.
CentreBox GrownBox(const NxBounds3& bounds)
{
    const Vector3f extent = (bounds.max - bounds.min) * 0.5f;
    return {(bounds.min + bounds.max) * 0.5f, extent + Vector3f(kBoxMargin, kBoxMargin, kBoxMargin)};
}

class CandidateCollector : public NxUserEntityReport<NxShape*>
{
public:
    explicit CandidateCollector(std::vector<NxShape*>& shapes)
        : m_Shapes(shapes)
    {
    }
    bool onEvent(uint32_t count, NxShape** shapes) override
    {
        // Appends, because the kit may deliver the shapes in several portions; returning true asks
        // for the next one.
        m_Shapes.insert(m_Shapes.end(), shapes, shapes + count);
        return true;
    }

private:
    std::vector<NxShape*>& m_Shapes;
};

void FillServiceHit(Collider& collider, const Vector3f& point, const Vector3f& normal, RaycastServiceHit& hit)
{
    hit.point = point;
    hit.normal = normal;
    hit.colliderInstanceID = collider.GetInstanceID();
    Rigidbody* body = collider.GetAttachedRigidbody();
    // A collider without a rigidbody reports its own ID as the body, so this field is filled for
    // static geometry as well.
    hit.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}

class KitRaycast : public IRaycast
{
public:
    // Every candidate shape in the segments' box is tested, however many there are.
    int RaycastBatch(const RaycastSegment* segments, int segmentCount, RaycastBatchResult* results, uint32_t layerMask,
                     bool staticOnly) override
    {
        NxScene* scene = GetDynamicsScene();
        // A return of 0 covers unusable arguments and an unavailable scene or lock as well as a
        // batch without hits.
        if (scene == nullptr || segments == nullptr || results == nullptr || segmentCount <= 0)
            return 0;
        DynamicsSceneLock lock;
        if (!lock.Held())
            return 0;

        // One box around all segments means one scene query for the batch. Segments far apart
        // still work but bring in more candidates, which the box tests below sort out.
        NxBounds3 all;
        for (int i = 0; i < segmentCount; ++i)
        {
            all.include(segments[i].start);
            all.include(segments[i].end);
        }
        all.min -= Vector3f(kBoxMargin, kBoxMargin, kBoxMargin);
        all.max += Vector3f(kBoxMargin, kBoxMargin, kBoxMargin);

        std::vector<NxShape*> candidates;
        CandidateCollector collector(candidates);
        // The shapes go to the collector and not to a fixed buffer, hence the zero size and null
        // pointer.
        scene->overlapAABBShapes(all, staticOnly ? NX_STATIC_SHAPES : NX_ALL_SHAPES, 0, nullptr, &collector, layerMask);
        // boxes[c] belongs to candidates[c]; the loops below rely on the shared index.
        std::vector<CentreBox> boxes(candidates.size());
        for (size_t c = 0; c < candidates.size(); ++c)
        {
            NxBounds3 bounds;
            candidates[c]->getWorldBounds(bounds);
            boxes[c] = GrownBox(bounds);
        }

        // Hits are packed without gaps, so the results need room for one per segment. If segments
        // 0 and 2 of three hit, results[0] and results[1] carry segmentIndex 0 and 2, and the
        // return value is 2.
        int resultCount = 0;
        for (int i = 0; i < segmentCount; ++i)
        {
            const Vector3f& start = segments[i].start;
            const Vector3f& end = segments[i].end;
            const CentreBox segmentBox = {(start + end) * 0.5f, Abs(end - start) * 0.5f};
            // A cheap way out before the square root and the ray setup when no shape is near this
            // segment.
            if (std::none_of(boxes.begin(), boxes.end(), [&](const CentreBox& box) { return box.Overlaps(segmentBox); }))
                continue;
            const float length = Magnitude(end - start);
            // Avoids dividing by a length near zero. Written as a negation so that a NaN length is
            // skipped too.
            if (!(length > 1e-6f))
                continue;
            NxRay ray;
            ray.orig = start;
            ray.dir = (end - start) / length;
            const Vector3f half = ray.dir * (length * 0.5f);
            const CentreBox rayBox = {start + half, Abs(half) + Vector3f(kBoxMargin, kBoxMargin, kBoxMargin)};

            float best = std::numeric_limits<float>::infinity();
            for (size_t c = 0; c < candidates.size(); ++c)
            {
                if (!boxes[c].Overlaps(rayBox))
                    continue;
                NxRaycastHit kitHit;
                // The cast is limited to the segment's length, so shapes beyond its end do not
                // count.
                if (!candidates[c]->raycast(ray, length, NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL, kitHit, false))
                    continue;
                const float squared = SqrMagnitude(kitHit.worldImpact - start);
                Collider* collider = ColliderOfShape(candidates[c]);
                // Keeps the nearest solid hit. Squared distances order the same way as distances,
                // and on a tie the earlier candidate stays. The null test must precede the trigger
                // test, which uses the collider.
                if (squared >= best || collider == nullptr || collider->GetIsTrigger())
                    continue;
                best = squared;
                // A nearer hit overwrites the same slot; the count moves on only after all
                // candidates are done.
                results[resultCount].segmentIndex = i;
                FillServiceHit(*collider, kitHit.worldImpact, kitHit.worldNormal, results[resultCount].hit);
            }
            if (best != std::numeric_limits<float>::infinity())
                ++resultCount;
        }
        return resultCount;
    }

    // The lock is held until the hit has been copied out, since that still reads the collider and
    // its body. On false the caller's hit is not written.
    bool RaycastSingle(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastServiceHit& hit) override
    {
        DynamicsSceneLock lock;
        RaycastHit found;
        if (!lock.Held() || !Raycast(ray, maxDistance, found, layerMask) || found.collider == nullptr)
            return false;
        FillServiceHit(*found.collider, found.point, found.normal, hit);
        return true;
    }
};
}

// Returns a new object on each call, and the caller owns it.
IPhysics* CreatePhysicsModuleInterface() { return new PhysicsModule(); }

IRaycast* CreateKitRaycast() { return new KitRaycast(); }
