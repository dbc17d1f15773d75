// AnimationClip: time range, events, change notification, statistics and the
// stored form (compressed rotation curves and the muscle clip constant included).
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/StoredConstantSize.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include "Runtime/Animation/AnimationEventInvocation.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinemo/ClipSampling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Filters/Mesh/MeshTransfer.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// One receiver for the whole process. It stays null until SetClipChangedCallback is called, so
// each use tests it first.
ClipChangedCallback g_ClipChangedCallback = nullptr;

const uint32_t kMuscleBlockSize = 4096;
const uint32_t kCurveListMetaFlag = 1;

// An inverted range, start at +infinity and stop at -infinity. It marks the cache as not computed,
// and it is also the neutral start for folding: the first real key replaces both ends through min
// and max.
std::pair<float, float> NotComputedRange() { return {kInfinity, -kInfinity}; }

// Widens [start, stop] by a curve's first and last key only, so the keys must already be in time
// order. Keys at 0.5, 1 and 3 folded into (0, 2) give (0, 3). An empty curve leaves the range as
// it was.
template<class Keys>
void FoldRange(const Keys& curve, float& start, float& stop)
{
    if (curve.GetKeyCount() == 0)
        return;
    start = std::min(start, curve.GetKey(0).time);
    stop = std::max(stop, curve.GetKey(curve.GetKeyCount() - 1).time);
}

// Strict comparison, so events of equal time count as equivalent. That is what lets a stable sort
// keep their order and lower_bound find the first of them.
bool EventTimeLess(const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; }

// Stored keys are taken as they come, except that they must be in time order.
template<class Curve>
void SortStoredKeys(Curve& curve)
{
    const auto& keys = curve.GetKeys();
    auto less = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Data already in order is left in place and only the curve's cache is dropped, which avoids
    // copying the keys.
    if (std::is_sorted(keys.begin(), keys.end(), less))
    {
        curve.InvalidateCache();
        return;
    }
    // The keys are sorted in a copy because the curve exposes them read-only; Assign then puts the
    // whole set back. Times 0, 2, 1 come back as 0, 1, 2, and keys of equal time keep their stored
    // order.
    std::vector<typename Curve::Keyframe> sorted(keys.begin(), keys.end());
    std::stable_sort(sorted.begin(), sorted.end(), less);
    curve.Assign(sorted.data(), sorted.data() + sorted.size());
}
}

// An upper bound on what the stream can still deliver: the smaller of what is left in the reader's
// window and what is left in the source. At position 900 of a 1000-byte source with 256 bytes left
// in the window, the result is 100. A reader that is out of range or has no source gives 0.
size_t BytesLeftToRead(BinaryReadTransfer& transfer)
{
    CachedBlockReader& cache = transfer.GetCachedReader();
    if (cache.IsOutOfRange() || cache.GetSource() == nullptr)
        return 0;
    const size_t position = cache.GetPosition();
    const size_t sourceLength = cache.GetSource()->GetSourceLength();
    // Both values are unsigned, so the comparison has to come before the subtraction; a position
    // past the end would otherwise wrap to a huge count.
    return std::min(cache.GetBytesLeftInWindow(), sourceLength > position ? sourceLength - position : size_t(0));
}

void SetClipChangedCallback(ClipChangedCallback callback) { g_ClipChangedCallback = callback; }

// The order of these calls is the stored layout, and it differs from the order of the struct's
// members. Changing it breaks the reading of existing data.
template<class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
    transfer.Align();
}

template<class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
    transfer.Align();
}

// Float and reference curves store the attribute before the path.
template<class Record, class TransferFunction>
void TransferPropertyCurve(Record& record, TransferFunction& transfer)
{
    transfer.Transfer(record.curve, "curve");
    transfer.Transfer(record.attribute, "attribute");
    transfer.Align();
    transfer.Transfer(record.path, "path");
    transfer.Align();
    transfer.Transfer(record.classID, "classID");
    transfer.Transfer(record.script, "script");
}

template<class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    TransferPropertyCurve(*this, transfer);
}

template<class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    TransferPropertyCurve(*this, transfer);
}

// The range cache starts as (0, 0), which is not the not-computed mark. GetTimeRange therefore
// returns (0, 0) until loading or a change notification resets the cache.
AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode)
    , m_MuscleAllocator(kMuscleBlockSize)
    , m_RangeCache(0.0f, 0.0f)
    , m_Bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
}

AnimationClip::~AnimationClip()
{
    // The receiver gets null in place of the clip but still sees the full user list, so this must
    // run before the nodes are unlinked below.
    if (g_ClipChangedCallback != nullptr)
        g_ClipChangedCallback(nullptr, m_StateUsers);
    DropMuscleData();
    NotifyMotionUsers();
    // The nodes live in the states and outlive the clip. Each Unlink moves the head's next pointer
    // on, so the loop ends when the head points to itself, and no state keeps a pointer into the
    // destroyed clip.
    while (m_StateUsers.next != &m_StateUsers)
        m_StateUsers.next->Unlink();
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyMotionUsers();
    // Reset before the state users are told, so that a receiver asking for the time range gets one
    // computed from the loaded curves.
    m_RangeCache = NotComputedRange();
    NotifyStateUsers();
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_AnimationType < kLegacyAnimationType || m_AnimationType > kHumanoidAnimationType)
    {
        DropMuscleData();
        m_AnimationType = kLegacyAnimationType;
    }
}

bool AnimationClip::UsableByAnimator() const
{
    return m_AnimationType == kGenericAnimationType || m_AnimationType == kHumanoidAnimationType;
}

void AnimationClip::NotifyStateUsers()
{
    if (g_ClipChangedCallback != nullptr)
        g_ClipChangedCallback(this, m_StateUsers);
}

std::pair<float, float> AnimationClip::GetTimeRange()
{
    // Either end differing from the mark means a computed range. A computed result is finite for
    // finite key times because the empty case below is replaced by (0, 1).
    if (m_RangeCache.first != kInfinity || m_RangeCache.second != -kInfinity)
        return m_RangeCache;
    float start = kInfinity;
    float stop = -kInfinity;
    for (const QuaternionCurve& record : m_RotationCurves)
        FoldRange(record.curve, start, stop);
    for (const Vector3Curve& record : m_PositionCurves)
        FoldRange(record.curve, start, stop);
    for (const Vector3Curve& record : m_ScaleCurves)
        FoldRange(record.curve, start, stop);
    for (const FloatCurve& record : m_FloatCurves)
        FoldRange(record.curve, start, stop);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        start = std::min(start, record.curve.front().time);
        // The last reference key is held for one frame, so the range runs one sample past it. With
        // a last key at 2.0 and 60 samples per second, stop is about 2.017.
        stop = std::max(stop, record.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Front and back are the extremes because AddEvent, SetEvents and reading all keep the
        // events sorted by time.
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    // No keys and no events at all: the clip gets a nominal length of one second.
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_RangeCache = {start, stop};
    return m_RangeCache;
}

float AnimationClip::GetLength()
{
    // Stored times of 0.5 to 2.0 in the muscle clip give 1.5 here, while a legacy clip with keys
    // from 0.5 to 2.0 gives 2.0. An animator clip without a muscle constant also falls through to
    // the curve range.
    if (m_AnimationType != kLegacyAnimationType && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetTimeRange().second;
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    Events::iterator at = std::lower_bound(m_Events.begin(), m_Events.end(), event, EventTimeLess);
    // The state pointer marks a sender only while an event is firing, so the stored copy starts
    // without one.
    m_Events.insert(at, event)->state = nullptr;
    NotifyMotionUsers();
    m_RangeCache = NotComputedRange();
    NotifyStateUsers();
}

void AnimationClip::SetEvents(const std::vector<AnimationEvent>& events)
{
    m_Events.assign(events.begin(), events.end());
    std::stable_sort(m_Events.begin(), m_Events.end(), EventTimeLess);
    NotifyMotionUsers();
    m_RangeCache = NotComputedRange();
    NotifyStateUsers();
}

void AnimationClip::NotifyClipChanged(bool dropMuscleData)
{
    // Dropped before anyone is notified, so that users reacting to the change do not find the old
    // constant.
    if (dropMuscleData)
        DropMuscleData();
    NotifyMotionUsers();
    m_RangeCache = NotComputedRange();
    NotifyStateUsers();
}

void AnimationClip::DropMuscleData()
{
    // The constant lives in the muscle allocator, so the pointer is cleared before Reset releases
    // its memory. Pointers obtained earlier from GetMuscleClip are invalid afterwards.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_MuscleAllocator.Reset();
    // Swapping with an empty temporary frees the vectors' storage, which clear() would keep.
    decltype(m_ClipBindingConstant.genericBindings)().swap(m_ClipBindingConstant.genericBindings);
    decltype(m_ClipBindingConstant.pptrCurveMapping)().swap(m_ClipBindingConstant.pptrCurveMapping);
}

// Creates the constant on first need and returns the existing one afterwards. m_MuscleClipSize
// must be set before the first call, since it decides the reservation; the memory belongs to the
// allocator and is given back only through it.
kinemo::ClipMuscleConstant& AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip == nullptr)
    {
        m_MuscleAllocator.Reserve(m_MuscleClipSize);
        m_MuscleClip = kinemo::NewInAllocator<kinemo::ClipMuscleConstant>(m_MuscleAllocator, 16);
    }
    return *m_MuscleClip;
}

kinemo::ClipMuscleConstant& AnimationClip::PrepareMuscleClip(uint32_t storedSize)
{
    // A size of 0 means no real data to MuscleClipIfPresent and CollectStatistics, so a request
    // for 0 is stored as 1.
    m_MuscleClipSize = storedSize != 0 ? storedSize : 1;
    return EnsureMuscleClip();
}

void AnimationClip::FireEventsInWindow(float from, float to, Object& target)
{
    // An empty window fires nothing, so a paused clip does not repeat its events.
    if (from == to || m_Events.empty())
        return;
    // Copies: a handler may edit the clip's events.
    if (from < to)
    {
        // The window excludes its start, so an event at exactly 0 would fail the test in the loop.
        // It is fired here when playback starts from 0.
        if (from == 0.0f && m_Events.front().time == 0.0f)
            InvokeAnimationEvent(m_Events.front(), nullptr, target);
        // The size is read again on each pass because a handler may change the list. For a window
        // from 0.2 to 0.5, an event at 0.2 is left out and one at 0.5 fires.
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (m_Events[i].time > from && m_Events[i].time <= to)
                InvokeAnimationEvent(m_Events[i], nullptr, target);
        return;
    }
    // Time moved backwards, which is treated as a loop: first the tail after from, then the head
    // before to. From 0.9 to 0.1, an event at 0.95 fires before one at 0.05.
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time > from)
            InvokeAnimationEvent(m_Events[i], nullptr, target);
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time < to)
            InvokeAnimationEvent(m_Events[i], nullptr, target);
}

void AnimationClip::CollectStatistics(AnimationClipStatistics& statistics) const
{
    // Starts from zero, so nothing the caller left in the structure survives. Without muscle data
    // only the size is filled in.
    statistics = AnimationClipStatistics();
    statistics.muscleClipSize = int32_t(m_MuscleClipSize);
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        // Each binding counts once in the total and at most once in a category. A transform
        // binding whose attribute is not 1, 2 or 3 appears in the total alone.
        statistics.totalCurves += 1;
        if (binding.classID == kClassTransform)
        {
            if (binding.attribute == 1)
                statistics.positionCurves += 1;
            else if (binding.attribute == 2)
                statistics.rotationCurves += 1;
            else if (binding.attribute == 3)
                statistics.scaleCurves += 1;
        }
        else if (binding.isPPtrCurve != 0)
            statistics.pptrCurves += 1;
        else if (binding.classID == kClassAnimator && binding.customType == 8)
            statistics.muscleCurves += 1;
        else
            statistics.genericCurves += 1;
    }
    // These three come from the clip's own storage, sorted by how the curves are kept, and are not
    // added to totalCurves.
    if (const kinemo::Clip* clip = m_MuscleClip->m_Clip.Get())
    {
        statistics.constantCurves = int32_t(clip->m_ConstantClip.data.size);
        statistics.denseCurves = int32_t(clip->m_DenseClip.m_CurveCount);
        statistics.streamCurves = int32_t(clip->m_StreamedClip.curveCount);
    }
}

// One routine serves reading, writing and the passes that only visit fields; the branches are
// chosen at compile time. The field order is the stored layout, and m_Compressed and
// m_MuscleClipSize must come before the data that depends on them.
template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", 0x10);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 0x10);
    transfer.Align();

    std::vector<CompressedAnimationCurve> compressed;
    if constexpr (TransferFunction::IsReading())
    {
        QuaternionCurves stored;
        // Both lists are always in the stream, so both are read whichever one is used; skipping
        // one would shift every later field.
        transfer.Transfer(stored, "m_RotationCurves", kCurveListMetaFlag);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kCurveListMetaFlag);
        if (m_Compressed)
        {
            // Cleared before resizing so that each curve is decompressed into a fresh record, with
            // no keys, path or cached hash from an earlier load.
            m_RotationCurves.clear();
            m_RotationCurves.resize(compressed.size());
            for (size_t i = 0; i < compressed.size(); ++i)
                DecompressRotationCurve(compressed[i], m_RotationCurves[i]);
        }
        else
            m_RotationCurves.swap(stored);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        QuaternionCurves none;
        if (m_Compressed)
        {
            bool warned = false;
            compressed.resize(m_RotationCurves.size());
            for (size_t i = 0; i < m_RotationCurves.size(); ++i)
            {
                const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
                // Only the first key needs testing, since keys are in time order. The small
                // tolerance lets rounding noise through: -0.000001 passes, -0.01 warns. The
                // message appears once per write, however many curves qualify.
                if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
                {
                    warned = true;
                    LogInfo(FormatString("Animation Clip %s contains negative time keys. This may cause your animation "
                                         "to look wrong, as negative time keys are not supported in compressed "
                                         "animation clips!",
                                         GetName()),
                            __LINE__, GetInstanceID());
                }
                CompressRotationCurve(compressed[i], m_RotationCurves[i]);
            }
        }
        // Exactly one of the two lists carries the rotations; the other is written empty to keep
        // the layout the reader expects.
        transfer.Transfer(m_Compressed ? none : m_RotationCurves, "m_RotationCurves", kCurveListMetaFlag);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kCurveListMetaFlag);
    }
    else
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kCurveListMetaFlag);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kCurveListMetaFlag);
    }

    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kCurveListMetaFlag);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kCurveListMetaFlag);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kCurveListMetaFlag);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kCurveListMetaFlag);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");

    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        if constexpr (TransferFunction::IsReading())
        {
            // The reservation only gathers the constant in one block; a stored size
            // beyond the bytes left cannot be a real constant and reserves nothing.
            if (m_MuscleClip == nullptr && m_MuscleClipSize > BytesLeftToRead(transfer))
                m_MuscleClipSize = 0;
        }
        // Set up before the constant is transferred, so that the transfer works with the clip's
        // own allocator and the data lasts as long as the constant.
        kinemo::TransferAllocatorScope scope(m_MuscleAllocator);
        EnsureMuscleClip();
        if (m_MuscleClip != nullptr)
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        else
        {
            kinemo::ClipMuscleConstant scratch;
            transfer.Transfer(scratch, "m_MuscleClip");
        }
    }
    else
    {
        // References: none in the constant. Type tree: described on a scratch default.
        kinemo::memory::ChainedAllocator scratchAllocator(kMuscleBlockSize);
        // Declared after the allocator and before the scratch constant: locals are destroyed in
        // reverse, so the allocator outlasts both.
        kinemo::TransferAllocatorScope scope(scratchAllocator);
        kinemo::ClipMuscleConstant scratch;
        if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
            transfer.Transfer(scratch, "m_MuscleClip");
    }

    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kCurveListMetaFlag);
    if constexpr (TransferFunction::IsReading())
    {
        // The events are searched by time.
        std::stable_sort(m_Events.begin(), m_Events.end(), EventTimeLess);
        // GetTimeRange and the negative-time check take the first and last keys as the extremes,
        // which holds only once these curves are sorted.
        for (QuaternionCurve& record : m_RotationCurves)
            SortStoredKeys(record.curve);
        for (Vector3Curve& record : m_PositionCurves)
            SortStoredKeys(record.curve);
        for (Vector3Curve& record : m_ScaleCurves)
            SortStoredKeys(record.curve);
        for (FloatCurve& record : m_FloatCurves)
            SortStoredKeys(record.curve);
        // Runs after the bindings have been read, because a failed check empties them; done
        // earlier, the stream would fill them again.
        CheckMuscleCurves();
    }
}

void AnimationClip::CheckMuscleCurves()
{
    // Once, as the clip is read: sampling then trusts the curve data.
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return;
    std::string why;
    if (kinemo::CheckClip(*m_MuscleClip, why))
        return;
    ErrorString("Animation clip '" + std::string(GetName()) + "' has broken curve data (" + why + "); it plays without curves.");
    // Only the curves and their bindings go, together, so that no binding refers to a missing
    // curve. The constant stays allocated and m_MuscleClipSize is unchanged, so the clip still
    // counts as having a muscle clip.
    kinemo::ClearClipCurves(*m_MuscleClip);
    decltype(m_ClipBindingConstant.genericBindings)().swap(m_ClipBindingConstant.genericBindings);
    decltype(m_ClipBindingConstant.pptrCurveMapping)().swap(m_ClipBindingConstant.pptrCurveMapping);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
IMPLEMENT_ENGINE_CLASS(AnimationClip)
