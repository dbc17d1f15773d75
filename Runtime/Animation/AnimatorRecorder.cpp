// The Animator's recorder: recording frames of its evaluation, showing a
// recorded frame again by swapping its memory in, and the memory as one block
// that such a swap needs. Also the statistics text.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Kinemo/EvaluationRecords.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Core/Logging/LogAssert.h"

// Recording at a negative speed counts as playback too: ApplyTimeStep then steps back through the
// recorded frames and RecordFrame adds none.
bool Animator::IsPlayingBack() const
{
    return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f);
}

// Fails only when there is no evaluation memory yet. In playback mode it returns true but leaves
// the mode and the recorded frames as they are, since Init is not reached.
bool Animator::StartRecording(int frameCount)
{
    if (m_EvalData.memory == nullptr)
        return false;
    MakeMemoryContiguous();
    if (m_RecorderMode == kRecorderPlayback)
        return true;
    m_Recorder.Init(frameCount);
    m_RecorderMode = kRecorderRecord;
    return true;
}

void Animator::StartPlayback()
{
    if (m_RecorderMode != kRecorderRecord)
        m_RecorderMode = kRecorderPlayback;
}

float Animator::GetPlaybackTime() const { return m_RecorderMode == kRecorderPlayback ? m_PlaybackTime : -1.0f; }

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        SetPlaybackTimeInternal(time);
}

// While recording in reverse, the step moves the recorder's time: at time 5.0 with speed -2 and a
// step of 0.1 it seeks 4.8. In the other modes the scaled step simply becomes the evaluation's
// delta time.
void Animator::ApplyTimeStep(float step)
{
    if (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f)
        SetPlaybackTimeInternal(m_Recorder.GetCurrentTime() + m_Speed * step);
    else
        m_EvalData.input->m_DeltaTime = m_Speed * step;
    // Must follow the seek above, which sets m_PlaybackDeltaTime. In playback this replaces the
    // delta time written by the else branch, so m_Speed does not move a shown frame.
    if (IsPlayingBack())
    {
        // A frame is shown once with what is left of the step, then still.
        m_EvalData.input->m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0f;
    }
}

void Animator::RecordFrame(float step)
{
    // Speed 0 still records, with a frame length of 0. Only negative speed stops recording,
    // because the recorded frames are being read back then.
    if (m_RecorderMode == kRecorderRecord && m_Speed >= 0.0f && m_EvalData.memory != nullptr)
        m_Recorder.RecordFrame(step * m_Speed, *m_EvalData.memory);
}

void Animator::ReleaseMemory()
{
    EvaluationDataSet& data = m_EvalData;
    if (data.memory == nullptr)
        return;
    // A non-zero memoryBlockSize marks memory held as one block; zero marks memory built in
    // separate pieces. The two must be freed differently, so the pointer and the size always have
    // to change together.
    if (data.memoryBlockSize != 0)
        m_Allocator.Deallocate(data.memory); // one block, its controller memory inside
    else
    {
        kinemo::DestroyControllerMemory(data.memory->m_ControllerMemory.Get(), m_Allocator);
        kinemo::DestroyAvatarMemory(data.memory, m_Allocator);
    }
    data.memory = nullptr;
    data.memoryBlockSize = 0;
}

void Animator::MakeMemoryContiguous()
{
    // Already one block, or nothing to convert. The second test makes repeated calls cheap, so
    // callers need not check first.
    if (m_EvalData.memory == nullptr || m_EvalData.memoryBlockSize != 0)
        return;
    uint32_t size = 0;
    kinemo::AvatarMemory* block = kinemo::CopyAvatarMemoryBlob(*m_EvalData.memory, m_Allocator, size);
    // If the copy fails, the old memory stays in use in pieces with size 0, and
    // SetPlaybackTimeInternal then skips copying in place.
    if (block == nullptr)
        return;
    // Only after the copy, which reads from the memory released here.
    ReleaseMemory();
    m_EvalData.memory = block;
    m_EvalData.memoryBlockSize = size;
}

void Animator::SetPlaybackTimeInternal(float time)
{
    float frameTime = 0.0f;
    const kinemo::AvatarMemory* frame = m_Recorder.SeekFrame(time, frameTime);
    // Without a recorded frame or memory to show it in, the playback time falls back to 0 and the
    // current memory is left untouched.
    if (frame == nullptr || m_EvalData.memory == nullptr)
    {
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    MakeMemoryContiguous();
    m_PlaybackTime = time;
    // Into the current block when the frame fits (measured before anything is
    // written), else into a new one; the old memory stays until a copy succeeds.
    uint32_t size = 0;
    kinemo::AvatarMemory* copy = nullptr;
    // A null result means the frame did not fit, and the next step allocates a new block instead.
    if (m_EvalData.memoryBlockSize != 0)
        copy = kinemo::CopyAvatarMemoryInto(*frame, m_EvalData.memory, m_EvalData.memoryBlockSize, size);
    if (copy == nullptr)
    {
        copy = kinemo::CopyAvatarMemoryBlob(*frame, m_Allocator, size);
        if (copy == nullptr)
        {
            m_PlaybackDeltaTime = 0.0f;
            m_PlaybackTime = 0.0f;
            return;
        }
        ReleaseMemory();
    }
    m_EvalData.memory = copy;
    m_EvalData.memoryBlockSize = size;
    // The evaluation runs on from the recorded frame to the requested time: with a frame at 1.00
    // and a request for 1.02, 0.02 is left for ApplyTimeStep to hand out once.
    m_PlaybackDeltaTime = time - frameTime;
}

std::string Animator::GetStats() const
{
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    if (!IsInitialized() || controller == nullptr)
        return "Not initialized";
    const RuntimeAnimatorController::ClipList clips = controller->GetAnimationClips();
    AnimationClipStatistics sum;
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // A reference that doesn't resolve adds nothing to the sums, yet it is still in the
        // printed clip count, which is the size of the list.
        const AnimationClip* clip = reference.Resolve();
        if (clip == nullptr)
            continue;
        AnimationClipStatistics one;
        clip->CollectStatistics(one);
        sum.muscleClipSize += one.muscleClipSize;
        sum.positionCurves += one.positionCurves;
        sum.rotationCurves += one.rotationCurves;
        sum.scaleCurves += one.scaleCurves;
        sum.muscleCurves += one.muscleCurves;
        sum.genericCurves += one.genericCurves;
        sum.pptrCurves += one.pptrCurves;
        sum.totalCurves += one.totalCurves;
        sum.constantCurves += one.constantCurves;
        sum.denseCurves += one.denseCurves;
        sum.streamCurves += one.streamCurves;
    }
    // Single-precision ratios: no curves at all prints the ratios of 0 by 0.
    const float total = float(sum.totalCurves);
    // Each share is taken of all curves: 50 constant curves out of 200 print as 25.0%.
    const auto percent = [total](int32_t part) { return double(float(part) / total * 100.0f); };
    return FormatString("Clip Count: %d\n", int(clips.size())) +
           FormatString("Curves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n", sum.positionCurves,
                        sum.rotationCurves, sum.scaleCurves, sum.muscleCurves, sum.genericCurves, sum.pptrCurves) +
           FormatString("Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n", sum.totalCurves,
                        sum.constantCurves, percent(sum.constantCurves), sum.denseCurves, percent(sum.denseCurves),
                        sum.streamCurves, percent(sum.streamCurves));
}
