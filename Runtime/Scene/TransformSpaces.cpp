// Transform: local and world values, conversions between the spaces, the
// transform type of combined scales and the cached world matrices.
#include "Runtime/Scene/Transform.h"

#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Scene/internal/TransformMath.h"

using namespace TransformMath;

namespace
{
// Scale matrix of the inverse scales (0 for a scale too small to invert).
Matrix4x4f InverseScaleMatrix(const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetScale(InverseScaleOrZero(scale));
    return m;
}

// R(q)·S(s) as a 3x3 matrix.
void RotationScaleMatrix(const Quaternionf& rotation, const Vector3f& scale, Matrix3x3f& out)
{
    QuaternionToMatrix3x3(rotation, out);
    for (int r = 0; r < 3; r++)
    {
        // Each column is multiplied by one scale component, which is the same as applying the
        // scale before the rotation.
        out.Get(r, 0) *= scale.x;
        out.Get(r, 1) *= scale.y;
        out.Get(r, 2) *= scale.z;
    }
}

// out = a·b, out may alias either.
void Multiply3x3(const Matrix3x3f& a, const Matrix3x3f& b, Matrix3x3f& out)
{
    // The product is finished in a local before out is written; GetWorldRotationAndScale passes
    // out as both an operand and the result.
    Matrix3x3f result = a;
    result *= b;
    out = result;
}

// OR of bits 1 and 2, XOR of bit 4.
int CombineScaleTypes(int type, int levelType)
{
    // Two mirrored levels cancel, so the odd-negative bit has to toggle, while the other bits
    // accumulate. A uniform level below a non-uniform one leaves both bits set, which
    // DropUniformBesideNonUniform settles at the end.
    return ((type | levelType) & ~kOddNegativeScaleTransformType) | ((type ^ levelType) & kOddNegativeScaleTransformType);
}

// Non-uniform wins when both bits are present, so the types handed to callers carry at most one of
// the two.
int DropUniformBesideNonUniform(int type)
{
    return (type & kNonUniformScaleTransformType) != 0 ? (type & ~kUniformScaleTransformType) : type;
}
}

// ---- Local values ----

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    // The conversions use the conjugate as the inverse rotation, which holds only for unit
    // quaternions.
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // Has to follow the new scale: GetLocalMatrix and the inverse conversions skip the scale
    // entirely when the type says there is none.
    UpdateScaleType();
    SendTransformChanged(kPositionRotationScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalScale = scale;
    UpdateScaleType();
    SendTransformChanged(kPositionRotationScaleChanged);
}

// Stores the rotation as given, without normalizing it, and sends no change notification. The
// scale type is still brought up to date.
void Transform::SetLocalTRSSilently(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
    UpdateScaleType();
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees) { SetLocalRotation(EulerToQuaternion(degrees * kDegToRad)); }

// Normalizes again on reading, since SetLocalTRSSilently and the raw setters can store a rotation
// that is not of unit length.
Vector3f Transform::GetLocalEulerAngles() const { return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadToDeg; }

// ---- World values ----

Vector3f Transform::GetPosition()
{
    // The local position is already in the parent's space, so the walk starts at the parent. Each
    // level scales, rotates, then offsets: a local (1, 0, 0) under an unrotated parent at (5, 0,
    // 0) with scale 2 ends at (7, 0, 0).
    Vector3f position = m_LocalPosition;
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
        position = level->m_LocalPosition + RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, position));
    return position;
}

Quaternionf Transform::GetRotation()
{
    Quaternionf rotation = m_LocalRotation;
    // Ancestors are applied on the left. Scales take no part, so a mirrored ancestor does not
    // change the result.
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
        rotation = level->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    // Same steps as GetPosition and GetRotation, done in a single walk; neither value depends on
    // the other.
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
    {
        position = level->m_LocalPosition + RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, position));
        rotation = level->m_LocalRotation * rotation;
    }
}

int Transform::GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation)
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int type = m_ScaleType;
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
    {
        position = level->m_LocalPosition + RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, position));
        rotation = level->m_LocalRotation * rotation;
        // Combined level by level with the toggling rule, so the mirrored bit is already right at
        // the top and needs no recount as in FinishTransformType.
        type = CombineScaleTypes(type, level->m_ScaleType);
    }
    return DropUniformBesideNonUniform(type);
}

// Recurses to the root and multiplies on the way back: parent's world matrix times local matrix.
// As a full 3x3 product it keeps the skew that a rotated child gets from a non-uniformly scaled
// parent.
void Transform::GetWorldRotationAndScale(Matrix3x3f& out)
{
    Matrix3x3f local;
    RotationScaleMatrix(m_LocalRotation, m_LocalScale, local);
    if (Transform* parent = GetParent())
    {
        parent->GetWorldRotationAndScale(out);
        Multiply3x3(out, local, out);
    }
    else
        out = local;
}

void Transform::GetWorldScaleSkewMatrix(Matrix3x3f& out)
{
    Matrix3x3f inverseRotation;
    // Removing the world rotation from the left of the world matrix leaves just scale and skew.
    QuaternionToMatrix3x3(Conjugate(GetRotation()), inverseRotation);
    Matrix3x3f world;
    GetWorldRotationAndScale(world);
    Multiply3x3(inverseRotation, world, out);
}

Vector3f Transform::GetLossyScale()
{
    Matrix3x3f skew;
    GetWorldScaleSkewMatrix(skew);
    // Takes the diagonal and drops the skew beside it, so the result is exact only without skew. A
    // child turned 90 degrees about z under a parent scaled (2, 1, 1) has no skew and reports (1,
    // 2, 1).
    return Vector3f(skew[0], skew[4], skew[8]);
}

// ---- Conversions ----

Vector3f Transform::TransformPoint(const Vector3f& point)
{
    Vector3f p = point;
    // Starts at this transform, not at the parent as GetPosition does, because the point is given
    // in this transform's own space.
    for (Transform* level = this; level != nullptr; level = level->GetParent())
        p = level->m_LocalPosition + RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, p));
    return p;
}

// Like TransformPoint but without the offsets: positions do not affect a vector, while scales do.
Vector3f Transform::TransformVector(const Vector3f& vector)
{
    Vector3f v = vector;
    for (Transform* level = this; level != nullptr; level = level->GetParent())
        v = RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, v));
    return v;
}

// Rotation only, so unlike TransformVector it leaves the length unchanged when the rotations are
// of unit length.
Vector3f Transform::TransformDirection(const Vector3f& direction) { return RotateVectorByQuat(GetRotation(), direction); }

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    Vector3f p = point;
    // The ancestors are undone first, from the root down, so that p is in the parent's space when
    // this level is removed.
    if (Transform* parent = GetParent())
        p = parent->InverseTransformPoint(p);
    // Undoes offset, rotation and scale in the reverse of the order TransformPoint applies them.
    // With position (5, 0, 0), scale 2 and no rotation, (7, 0, 0) becomes (1, 0, 0). An axis whose
    // scale is too small to invert yields 0.
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_ScaleType != kNoScaleTransformType)
        p = Scale(p, InverseScaleOrZero(m_LocalScale));
    return p;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector)
{
    Vector3f v = vector;
    if (Transform* parent = GetParent())
        v = parent->InverseTransformVector(v);
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v);
    if (m_ScaleType != kNoScaleTransformType)
        v = Scale(v, InverseScaleOrZero(m_LocalScale));
    return v;
}

// ---- World setters ----

void Transform::SetPositionSilently(const Vector3f& position)
{
    Transform* parent = GetParent();
    // Only the ancestors matter here; the transform's own rotation and scale do not influence
    // where its origin lies.
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    // Chosen so that the parent's world rotation times the local one gives the requested rotation
    // again.
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionSilently(position);
    SetRotationSilently(rotation);
    // The product with the parent's conjugate gathers rounding error, and more if an ancestor's
    // rotation was stored raw, so it is brought back to unit length.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionSilently(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationSilently(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

// Keeps the computed rotation as it is; SetRotation differs by normalizing before the
// notification.
void Transform::SetRotationRaw(const Quaternionf& rotation)
{
    SetRotationSilently(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilently(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationRaw(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionSilently(position);
    SetRotationSilently(rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // With its own scale at 1, the world matrix read below holds the ancestors and the local
    // rotation only. Leaving the old scale in would divide it out of the result.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverseWorld;
    GetWorldRotationAndScale(inverseWorld);
    inverseWorld.Invert();
    Matrix3x3f local;
    Multiply3x3(inverseWorld, worldRotationAndScale, local);
    // What remains is the scale in the frame of the current local rotation, so that rotation must
    // be in place before the call. Entries off the diagonal are discarded. Under a parent of scale
    // 2 without rotations, a requested diagonal of 6 gives 3. No notification is sent.
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    UpdateScaleType();
}

Vector3f Transform::CalculateAlignedPosition(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    // Moving the transform moves all its points by the same amount, so the gap between target and
    // current point is added to the position. With the transform at x = 1, the point at x = 3 and
    // the target at x = 10, the new x is 8.
    return GetPosition() + (worldTarget - TransformPoint(localPoint));
}

void Transform::AlignLocalPointToWorld(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    SetPosition(CalculateAlignedPosition(worldTarget, localPoint));
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    // Brings the world axis into the transform's own frame, so the turn can be multiplied on the
    // right as in RotateAroundLocal. The position is left alone: the transform turns in place.
    Vector3f axis = InverseTransformDirection(worldAxis);
    const float lengthSquared = SqrMagnitude(axis);
    // An axis of almost no length gives no direction to turn about; nothing changes and no
    // notification goes out.
    if (lengthSquared <= kEpsilon)
        return;
    axis = axis / std::sqrt(lengthSquared);
    const float s = std::sin(radians * 0.5f);
    const Quaternionf turn(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
    m_LocalRotation = NormalizeSafe(m_LocalRotation * turn);
    SendTransformChanged(kRotationChanged);
}

// The axis is in the transform's own frame, so the turn applies after the local
// rotation (on the right); turning first would use the parent's axis instead.
void Transform::RotateAroundLocal(const Vector3f& localAxis, float radians)
{
    // The axis must have unit length. Normalizing the product afterwards restores a valid
    // rotation, but with a longer or shorter axis the angle would differ from the one asked for.
    const float s = std::sin(radians * 0.5f);
    const Quaternionf turn(localAxis.x * s, localAxis.y * s, localAxis.z * s, std::cos(radians * 0.5f));
    m_LocalRotation = NormalizeSafe(m_LocalRotation * turn);
    SendTransformChanged(kRotationChanged);
}

// ---- Matrices ----

int Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_ScaleType == kNoScaleTransformType)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_ScaleType;
}

// Expects a type gathered by OR, in which the odd-negative bit only says that some level is
// mirrored. The bit is then recounted over the whole chain: two mirrored levels clear it, three
// set it. Without the bit the walk is skipped.
int Transform::FinishTransformType(int type, Transform& transform)
{
    if ((type & kOddNegativeScaleTransformType) != 0)
    {
        type &= ~kOddNegativeScaleTransformType;
        for (Transform* level = &transform; level != nullptr; level = level->GetParent())
            type ^= level->m_ScaleType & kOddNegativeScaleTransformType;
    }
    return DropUniformBesideNonUniform(type);
}

int Transform::CalculateTransformMatrixIterative(Matrix4x4f& out)
{
    if (m_MatrixCacheValid != 0)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }
    Matrix4x4f world;
    int type = GetLocalMatrix(world);
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
    {
        if (level->m_MatrixCacheValid != 0)
        {
            // A cached world matrix already covers every level above it, so the walk can end here.
            MultiplyMatrices3x4(level->m_CachedLocalToWorld, world, world);
            type |= level->m_CachedTransformType;
            break;
        }
        Matrix4x4f local;
        type |= level->GetLocalMatrix(local);
        MultiplyMatrices3x4(local, world, world);
    }
    // Fills the cache of this transform only; the levels passed on the way stay uncached.
    // CalculateTransformMatrix caches the levels of its chain as well.
    m_CachedLocalToWorld = world;
    m_CachedTransformType = static_cast<uint8_t>(FinishTransformType(type, *this));
    m_MatrixCacheValid = 1;
    NoteTransformEdit();
    out = world;
    return m_CachedTransformType;
}

int Transform::CalculateTransformMatrix(Matrix4x4f& out)
{
    if (m_MatrixCacheValid != 0)
    {
        out = m_CachedLocalToWorld;
        return m_CachedTransformType;
    }

    // The chain from this transform up to (not including) the nearest valid cache.
    Transform* chain[kMaxCachedAncestors + 1];
    int chainLength = 0;
    chain[chainLength++] = this;
    Transform* base = nullptr;
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
    {
        if (level->m_MatrixCacheValid != 0)
        {
            base = level;
            break;
        }
        // The array is full with this transform and kMaxCachedAncestors ancestors. Caching the
        // next level up gives the chain a valid base, whatever the remaining depth.
        if (chainLength == kMaxCachedAncestors + 1)
        {
            // Deeper than the walk keeps: the level above is computed on its own and cached.
            Matrix4x4f unused;
            level->CalculateTransformMatrixIterative(unused);
            base = level;
            break;
        }
        chain[chainLength++] = level;
    }

    int typesSoFar = 0;
    // Runs from the highest level down to this transform, because each level's world matrix needs
    // its parent's finished first.
    for (int i = chainLength - 1; i >= 0; i--)
    {
        Transform& level = *chain[i];
        Matrix4x4f local;
        level.GetLocalMatrix(local);
        int type = typesSoFar | level.m_ScaleType;
        if (base != nullptr)
        {
            MultiplyMatrices3x4(base->m_CachedLocalToWorld, local, level.m_CachedLocalToWorld);
            type |= base->m_CachedTransformType;
        }
        else
            level.m_CachedLocalToWorld = local;
        // Carries the plain OR downwards; the finished type with the recounted mirror bit goes
        // into the level's cache.
        typesSoFar = type;
        level.m_CachedTransformType = static_cast<uint8_t>(FinishTransformType(type, level));
        level.m_MatrixCacheValid = 1;
        NoteTransformEdit();
        // The level just completed is the parent of the next one in the chain.
        base = &level;
    }

    // This transform is chain[0] and was handled last, so its own cache is valid by now.
    out = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

void Transform::GetWorldToLocalMatrix(Matrix4x4f& out)
{
    Matrix4x4f m;
    // The inverse is built from the parts instead of inverting the world matrix: inverse scale,
    // then inverse rotation and offset to its right, then the parent's inverse further right. A
    // scale too small to invert gives a row of zeros.
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleType != kNoScaleTransformType)
        MultiplyMatrices3x4(InverseScaleMatrix(m_LocalScale), m, m);
    if (Transform* parent = GetParent())
    {
        Matrix4x4f parentWorldToLocal;
        parent->GetWorldToLocalMatrix(parentWorldToLocal);
        MultiplyMatrices3x4(m, parentWorldToLocal, m);
    }
    out = m;
}

// Only the axes are free of scale; the position still includes the scales of the ancestors.
void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out)
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out)
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTRInverse(position, rotation);
}

int Transform::CalculateTransformMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale)
{
    // Multiplies the x scales of the levels, which is meaningful as long as each level is uniform:
    // 2 under 3 gives 6. The non-uniform branch below replaces it with 1.
    uniformScale = m_LocalScale.x;
    int type = GetLocalMatrix(matrix);
    for (Transform* level = GetParent(); level != nullptr; level = level->GetParent())
    {
        Matrix4x4f local;
        level->GetLocalMatrix(local);
        MultiplyMatrices3x4(local, matrix, matrix);
        uniformScale *= level->m_LocalScale.x;
        type = CombineScaleTypes(type, level->m_ScaleType);
    }

    if ((type & kNonUniformScaleTransformType) != 0)
    {
        // With non-uniform scale the world matrix is split in two: matrix keeps position and
        // rotation, and scaleMatrix takes what is left, so that matrix times scaleMatrix is the
        // world matrix again. Otherwise the scale stays inside matrix.
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverseTR;
        inverseTR.SetTRInverse(position, rotation);
        MultiplyMatrices3x4(inverseTR, matrix, scaleMatrix);
        // Both matrices share the same position, so only rounding error can remain in the offset.
        scaleMatrix[12] = scaleMatrix[13] = scaleMatrix[14] = 0.0f;
        matrix.SetTR(position, rotation);
        uniformScale = 1.0f;
    }
    else
        scaleMatrix.SetIdentity();
    return DropUniformBesideNonUniform(type);
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f world;
    const int type = CalculateTransformMatrix(world);
    // Neither scale bit is set, so there is nothing to extract from the world matrix.
    if ((type & (kUniformScaleTransformType | kNonUniformScaleTransformType)) == 0)
    {
        out.SetIdentity();
        return type;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    MultiplyMatrices3x4(inverseTR, world, out);
    out[12] = out[13] = out[14] = 0.0f;
    return type;
}
