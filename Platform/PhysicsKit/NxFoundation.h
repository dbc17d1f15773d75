// The physics kit's foundation: poses, bounds, double-precision positions, the
// byte stream that cooking writes and mesh creation reads, the error sink, and
// the flag words every kit object shares. The kit is our own layer over Bullet;
// its interface follows the calls the engine's physics components make.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// Interface version the engine asks for.
constexpr uint32_t NX_PHYSICS_SDK_VERSION = 0x02080300;

// A rigid pose: rotation M, then translation t (x' = M x + t).
struct NxMat34
{
    Matrix3x3f M;
    Vector3f t;

    NxMat34()
        : M()
        , t(0.0f, 0.0f, 0.0f)
    {
    }
    NxMat34(const Matrix3x3f& rotation, const Vector3f& translation)
        : M(rotation)
        , t(translation)
    {
    }
    static NxMat34 FromQuat(const Quaternionf& q, const Vector3f& position);

    Vector3f TransformPoint(const Vector3f& p) const { return M.MultiplyVector3(p) + t; }
    Vector3f Rotate(const Vector3f& v) const { return M.MultiplyVector3(v); }
    // Transposed rotation: the inverse of a rigid pose's rotation.
    Vector3f RotateInverse(const Vector3f& v) const;
    Vector3f TransformPointInverse(const Vector3f& p) const { return RotateInverse(p - t); }
    Quaternionf GetQuat() const;
    // The inverse of a rigid pose (rotation transposed).
    NxMat34 GetInverseRT() const;
    // True when every entry is finite.
    bool IsFinite() const;
};

// a * b: b's frame expressed through a.
NxMat34 operator*(const NxMat34& a, const NxMat34& b);

// R(q) v for a unit quaternion.
Vector3f NxRotate(const Quaternionf& q, const Vector3f& v);

// Axis-aligned bounds; empty is min +3.4028235e38, max -3.4028235e38.
struct NxBounds3
{
    Vector3f min;
    Vector3f max;

    NxBounds3() { setEmpty(); }
    void setEmpty();
    bool isEmpty() const { return min.x > max.x; }
    void include(const Vector3f& p);
    void combine(const NxBounds3& b);
};

// A position in double precision (character controllers).
struct NxExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;

    NxExtendedVec3() = default;
    NxExtendedVec3(double inX, double inY, double inZ)
        : x(inX)
        , y(inY)
        , z(inZ)
    {
    }
};

struct NxRay
{
    Vector3f orig;
    Vector3f dir; // unit length

    NxRay() = default;
    NxRay(const Vector3f& origin, const Vector3f& direction)
        : orig(origin)
        , dir(direction)
    {
    }
};

// The byte stream of cooked meshes. Reads answer false, leaving the destination
// untouched and the read position where it was, when fewer bytes are left.
class NxStream
{
public:
    virtual ~NxStream() {}
    virtual uint8_t readByte() = 0;
    virtual uint16_t readWord() = 0;
    virtual uint32_t readDword() = 0;
    virtual float readFloat() = 0;
    virtual double readDouble() = 0;
    virtual bool readBuffer(void* buffer, uint32_t size) = 0;
    virtual NxStream& storeByte(uint8_t b) = 0;
    virtual NxStream& storeWord(uint16_t w) = 0;
    virtual NxStream& storeDword(uint32_t d) = 0;
    virtual NxStream& storeFloat(float f) = 0;
    virtual NxStream& storeDouble(double f) = 0;
    virtual NxStream& storeBuffer(const void* buffer, uint32_t size) = 0;
};

// Error codes of the output stream.
enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,
    NXE_DB_PRINT = 208,
};

// Where the kit reports its errors; installed with the SDK (may be null).
class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() {}
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    // Answer whether to go on (true) after a failed internal check.
    virtual bool reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// Where the kit takes its memory from; installed with the SDK (may be null).
class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() {}
    virtual void* malloc(size_t size) = 0;
    virtual void free(void* memory) = 0;
};

// ---- Flag words ----

enum NxShapeType
{
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_WHEEL = 4,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6,
    NX_SHAPE_HEIGHTFIELD = 7,
};

// Shape flags.
enum NxShapeFlag : uint32_t
{
    NX_TRIGGER_ON_ENTER = 1 << 0, // report overlaps starting
    NX_TRIGGER_ON_LEAVE = 1 << 1, // report overlaps ending
    NX_TRIGGER_ON_STAY = 1 << 2,  // report overlaps going on
    NX_TRIGGER_ENABLE = NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_LEAVE | NX_TRIGGER_ON_STAY,
    NX_SF_VISUALIZATION = 1 << 3,
    NX_SF_DISABLE_COLLISION = 1 << 4,    // takes no part in contacts
    NX_SF_DISABLE_RAYCASTING = 1 << 6,   // ray casts and sweeps pass through
    NX_SF_DYNAMIC_DYNAMIC_CCD = 1 << 13, // continuous detection against moving bodies too
};

// Body flags (the frozen bits are the engine's RigidbodyConstraints bits).
enum NxBodyFlag : uint32_t
{
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_FROZEN_POS_X = 1 << 1,
    NX_BF_FROZEN_POS_Y = 1 << 2,
    NX_BF_FROZEN_POS_Z = 1 << 3,
    NX_BF_FROZEN_ROT_X = 1 << 4,
    NX_BF_FROZEN_ROT_Y = 1 << 5,
    NX_BF_FROZEN_ROT_Z = 1 << 6,
    NX_BF_FROZEN_POS = NX_BF_FROZEN_POS_X | NX_BF_FROZEN_POS_Y | NX_BF_FROZEN_POS_Z,
    NX_BF_FROZEN_ROT = NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z,
    NX_BF_FROZEN = NX_BF_FROZEN_POS | NX_BF_FROZEN_ROT,
    NX_BF_KINEMATIC = 1 << 7, // moved by the program, not by forces
    NX_BF_VISUALIZATION = 1 << 8,
    NX_BF_ENERGY_SLEEP_TEST = 1 << 11,
};

// Actor flags.
enum NxActorFlag : uint32_t
{
    NX_AF_DISABLE_COLLISION = 1 << 0, // no contacts with anything
    NX_AF_DISABLE_RESPONSE = 1 << 1,
    NX_AF_FORCE_CONE_FRICTION = 1 << 5, // friction limited by a cone instead of a box
};

enum NxForceMode
{
    NX_FORCE = 0,           // mass x distance / time^2, over the step
    NX_IMPULSE = 1,         // mass x distance / time, at once
    NX_VELOCITY_CHANGE = 2, // distance / time, at once, mass ignored
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5, // distance / time^2, over the step, mass ignored
};

// Which shapes a query sees.
enum NxShapesType
{
    NX_STATIC_SHAPES = 1 << 0,
    NX_DYNAMIC_SHAPES = 1 << 1,
    NX_ALL_SHAPES = NX_STATIC_SHAPES | NX_DYNAMIC_SHAPES,
};

// Fields a ray-cast hit asks for (the kit fills them all).
enum NxRaycastBit : uint32_t
{
    NX_RAYCAST_SHAPE = 1 << 0,
    NX_RAYCAST_IMPACT = 1 << 1,
    NX_RAYCAST_NORMAL = 1 << 2,
    NX_RAYCAST_FACE_INDEX = 1 << 3,
    NX_RAYCAST_DISTANCE = 1 << 4,
    NX_RAYCAST_UV = 1 << 5,
    NX_RAYCAST_FACE_NORMAL = 1 << 6,
    NX_RAYCAST_MATERIAL = 1 << 7,
};

// Sweep flags.
enum NxSweepFlags : uint32_t
{
    NX_SF_STATICS = 1 << 0,
    NX_SF_DYNAMICS = 1 << 1,
    NX_SF_ASYNC = 1 << 2,
    NX_SF_ALL_HITS = 1 << 3,
};

// Contact report events of an actor pair.
enum NxContactPairFlag : uint32_t
{
    NX_IGNORE_PAIR = 1 << 0, // the shape pair never collides
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3,
};

// Material flags and combine modes.
enum NxMaterialFlag : uint32_t
{
    NX_MF_ANISOTROPIC = 1 << 0,
    NX_MF_DISABLE_FRICTION = 1 << 4,
    NX_MF_DISABLE_STRONG_FRICTION = 1 << 5,
};

enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3,
};

typedef uint16_t NxMaterialIndex;

// Largest finite float; break limits of +infinity reach the kit as this.
constexpr float NX_MAX_REAL = 3.40282347e+38f;
