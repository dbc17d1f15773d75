// The mixer's inner loops: sample conversion, panning and summing of blocks.
// They are plain loops over restrict pointers so that the compiler vectorises
// them; each output value is computed exactly as the one-frame-at-a-time path
// computes it.
#include <cstring>
#include "Platform/AudioKit/internal/KitInternal.h"

namespace AudioKit
{
// Converts stored samples to floats, places them in a stereo field and sums them into mix buffers.
// ConvertSoundFrames takes a run of frames and writes count times channels floats; the range must
// lie inside the sound, as nothing here checks it. The pan functions count frames and write two
// floats for each, while the add and scale functions count single samples. Input and output must
// not overlap, as restrict promises the compiler.
void ConvertSoundFrames(const Sound::Data& sound, uint32_t start, uint32_t count, float* __restrict out)
{
    const size_t values = size_t(count) * size_t(sound.channels);
    const size_t first = size_t(start) * size_t(sound.channels);
    const uint8_t* __restrict bytes = sound.samples.data();
    switch (sound.format)
    {
    case SOUND_FORMAT_PCM8:
        for (size_t i = 0; i < values; ++i)
            out[i] = float(int8_t(bytes[first + i])) * (1.0f / 128.0f);
        break;
    case SOUND_FORMAT_PCM16:
    {
        const uint8_t* at = bytes + first * 2;
        for (size_t i = 0; i < values; ++i)
        {
            int16_t v;
            std::memcpy(&v, at + i * 2, 2);
            out[i] = float(v) * (1.0f / 32768.0f);
        }
        break;
    }
    case SOUND_FORMAT_PCMFLOAT:
        std::memcpy(out, bytes + first * 4, values * 4);
        break;
    // 24-bit and 32-bit integers take the frame-by-frame path.
    default:
        for (uint32_t i = 0; i < count; ++i)
            ReadSoundFrame(sound, start + i, out + size_t(i) * size_t(sound.channels));
        break;
    }
}

// One input value feeds both sides, so out needs room for count * 2 floats.
void PanMonoFrames(const float* __restrict in, unsigned count, float gain, float left, float right, float* __restrict out)
{
    for (unsigned i = 0; i < count; ++i)
    {
        out[size_t(i) * 2] = in[i] * gain * left;
        out[size_t(i) * 2 + 1] = in[i] * gain * right;
    }
}

// Each side is scaled on its own, and nothing crosses from left to right.
void PanStereoFrames(const float* __restrict in, unsigned count, float gain, float left, float right, float* __restrict out)
{
    for (unsigned i = 0; i < count; ++i)
    {
        out[size_t(i) * 2] = in[size_t(i) * 2] * gain * left;
        out[size_t(i) * 2 + 1] = in[size_t(i) * 2 + 1] * gain * right;
    }
}

void AddSamples(float* __restrict out, const float* __restrict in, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] += in[i];
}

// Adds to what out already holds, so the caller clears it before the first source.
void AddScaledSamples(float* __restrict out, const float* __restrict in, size_t count, float scale)
{
    for (size_t i = 0; i < count; ++i)
        out[i] += in[i] * scale;
}

void ScaleSamples(float* __restrict samples, size_t count, float scale)
{
    for (size_t i = 0; i < count; ++i)
        samples[i] *= scale;
}
}
