// The kit's effects (low-pass, high-pass, echo, distortion, chorus, the room
// reverb and the 3D reverb bus), its spectrum analysis, the result texts and
// the standard reverb environments.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <fftw3.h>
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/internal/KitInternal.h"

namespace AudioKit
{
namespace
{
// Processes blocks of interleaved float samples, measures spectra and looks up result texts and
// reverb presets. ProcessBuiltinDSP picks a Run function by dsp.type and takes its settings from
// dsp.parameters, which SetBuiltinDefaults fills with starting values. Filter history, delay lines
// and reverb lines stay in DSP::Data or ReverbBus between calls, so blocks of one stream must be
// fed in order and one unit must not serve two streams. ProcessReverbBus shares RunReverb with the
// room reverb but leaves the dry signal out.
const double kPi = 3.14159265358979323846;

// Millibels to a gain factor.
float FromMillibels(float mB) { return mB <= -10000.0f ? 0.0f : std::pow(10.0f, mB / 2000.0f); }

// Recomputes the filter only when the clamped cutoff, the resonance or the rate has changed,
// sparing the sine and cosine on most blocks. highPass is not part of that comparison, so a unit
// has to keep its type once it has run.
void UpdateBiquad(DSP::Data& dsp, bool highPass, int rate)
{
    // The upper limit stays just under half the sample rate, 23520 Hz at 48000, where the filter
    // formulas still hold.
    const float cutoff = std::clamp(dsp.parameters[0], 10.0f, 0.49f * float(rate));
    const float resonance = std::clamp(dsp.parameters[1], 0.1f, 10.0f);
    if (dsp.coefficientsFor[0] == cutoff && dsp.coefficientsFor[1] == resonance && dsp.coefficientsRate == rate)
        return;
    dsp.coefficientsFor[0] = cutoff;
    dsp.coefficientsFor[1] = resonance;
    dsp.coefficientsRate = rate;
    // A two-pole section; resonance 1 is the flat (Butterworth) response.
    const double w0 = 2.0 * kPi * double(cutoff) / double(rate);
    const double q = 0.70710678118654752 * double(resonance);
    // Example for a low-pass at a quarter of the rate with resonance 1: c is 0 and alpha 0.7071,
    // so a0 is 1.7071. The stored values become 0.2929, 0.5858, 0.2929, 0 and 0.1716, and a
    // constant input passes with gain 1.1716 / 1.1716 = 1.
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    double b0, b1, b2;
    if (highPass)
    {
        // The high-pass terms add up to zero, so a constant input is removed.
        b0 = (1.0 + c) / 2.0;
        b1 = -(1.0 + c);
        b2 = (1.0 + c) / 2.0;
    }
    else
    {
        b0 = (1.0 - c) / 2.0;
        b1 = 1.0 - c;
        b2 = (1.0 - c) / 2.0;
    }
    // Everything is divided by a0 here so that RunBiquad needs no division per sample. The last
    // two are the feedback terms, which RunBiquad subtracts.
    dsp.biquadCoefficients[0] = float(b0 / a0);
    dsp.biquadCoefficients[1] = float(b1 / a0);
    dsp.biquadCoefficients[2] = float(b2 / a0);
    dsp.biquadCoefficients[3] = float(-2.0 * c / a0);
    dsp.biquadCoefficients[4] = float((1.0 - alpha) / a0);
}

// Each channel keeps its last two inputs and outputs in dsp.biquad, in double, so the filter runs
// on smoothly across block borders. Input is read before output is written, so in and out may be
// the same buffer.
void RunBiquad(DSP::Data& dsp, const float* in, float* out, unsigned frames, int channels)
{
    const float* k = dsp.biquadCoefficients;
    if (channels == 2)
    {
        // Both channels' sections side by side: the same arithmetic, twice the overlap.
        double* l = dsp.biquad[0];
        double* r = dsp.biquad[1];
        for (unsigned i = 0; i < frames; ++i)
        {
            const double xl = in[size_t(i) * 2];
            const double xr = in[size_t(i) * 2 + 1];
            const double yl = k[0] * xl + k[1] * l[0] + k[2] * l[1] - k[3] * l[2] - k[4] * l[3];
            const double yr = k[0] * xr + k[1] * r[0] + k[2] * r[1] - k[3] * r[2] - k[4] * r[3];
            // The older value must be moved on before the newer one replaces it; the other way
            // round would lose a step of history.
            l[1] = l[0];
            l[0] = xl;
            l[3] = l[2];
            l[2] = yl;
            r[1] = r[0];
            r[0] = xr;
            r[3] = r[2];
            r[2] = yr;
            out[size_t(i) * 2] = float(yl);
            out[size_t(i) * 2 + 1] = float(yr);
        }
        return;
    }
    for (int c = 0; c < channels && c < kMaxInputChannels; ++c)
    {
        double* s = dsp.biquad[c]; // x1, x2, y1, y2
        for (unsigned i = 0; i < frames; ++i)
        {
            const size_t at = size_t(i) * size_t(channels) + size_t(c);
            const double x = in[at];
            const double y = k[0] * x + k[1] * s[0] + k[2] * s[1] - k[3] * s[2] - k[4] * s[3];
            s[1] = s[0];
            s[0] = x;
            s[3] = s[2];
            s[2] = y;
            out[at] = float(y);
        }
    }
}

// A feedback delay: the line holds one delay's worth of frames, so the slot about to be
// overwritten is the one written exactly that long ago. An impulse of 1 with decay 0.5 and wet 1
// comes back as 1, 0.5, 0.25 and so on.
void RunEcho(DSP::Data& dsp, const float* in, float* out, unsigned frames, int channels, int rate)
{
    // 500 ms at 48000 Hz is 24000 frames. At least one frame is kept so that the modulo below has
    // a valid divisor.
    const size_t delay = std::max<size_t>(1, size_t(double(std::max(dsp.parameters[0], 1.0f)) * rate / 1000.0));
    const size_t length = delay * size_t(channels);
    // A new delay time or channel count starts from silence, which cuts off echoes still sounding.
    if (dsp.delayLine.size() != length)
    {
        dsp.delayLine.assign(length, 0.0f);
        dsp.delayPosition = 0;
    }
    const float decay = dsp.parameters[1], dry = dsp.parameters[3], wet = dsp.parameters[4];
    for (unsigned i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const size_t at = size_t(i) * size_t(channels) + size_t(c);
            float& delayed = dsp.delayLine[dsp.delayPosition * size_t(channels) + size_t(c)];
            const float x = in[at];
            // delayed is a reference into the line, so its old value is copied before the slot is
            // rewritten.
            const float echo = delayed;
            out[at] = dry * x + wet * echo;
            delayed = x + decay * echo;
        }
        dsp.delayPosition = (dsp.delayPosition + 1) % delay;
    }
}

// Mixes the input with three copies read from a moving point in a delay line. The taps share one
// sine and sit a quarter turn apart. The phase moves once per frame, so all channels sweep
// together.
void RunChorus(DSP::Data& dsp, const float* in, float* out, unsigned frames, int channels, int rate)
{
    // The delay is at most 100 ms and full depth can double it, which is why the line holds 200
    // ms: 9602 frames at 48000 Hz.
    const size_t length = size_t(rate / 5) + 2; // 200 ms
    if (dsp.delayLine.size() != length * size_t(channels))
    {
        dsp.delayLine.assign(length * size_t(channels), 0.0f);
        dsp.delayPosition = 0;
    }
    const float dry = dsp.parameters[0];
    const float wet[3] = {dsp.parameters[1], dsp.parameters[2], dsp.parameters[3]};
    // With the default 40 ms and depth 0.03 at 48000 Hz, the centre is 1920 frames and the taps
    // sweep between 1862.4 and 1977.6.
    const double delay = std::clamp(double(dsp.parameters[4]), 0.1, 100.0) * rate / 1000.0;
    const double depth = std::clamp(double(dsp.parameters[6]), 0.0, 1.0);
    const double step = 2.0 * kPi * double(dsp.parameters[5]) / double(rate);
    for (unsigned i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
            dsp.delayLine[dsp.delayPosition * size_t(channels) + size_t(c)] = in[size_t(i) * size_t(channels) + size_t(c)];
        for (int c = 0; c < channels; ++c)
        {
            const size_t at = size_t(i) * size_t(channels) + size_t(c);
            float sum = dry * in[at];
            for (int tap = 0; tap < 3; ++tap)
            {
                // The lower limit of 1 keeps the second interpolation point from passing the
                // newest frame; the upper one keeps both points inside the line.
                const double offset =
                    std::clamp(delay * (1.0 + depth * std::sin(dsp.phase + tap * kPi / 2.0)), 1.0, double(length - 2));
                // Adding the length keeps the position positive before it is turned into an
                // unsigned index.
                const double position = double(dsp.delayPosition) - offset + double(length);
                const size_t whole = size_t(position) % length;
                const float fraction = float(position - std::floor(position));
                const float a = dsp.delayLine[whole * size_t(channels) + size_t(c)];
                const float b = dsp.delayLine[((whole + 1) % length) * size_t(channels) + size_t(c)];
                // Blends the two neighbouring samples, since the tap seldom falls on a whole
                // frame.
                sum += wet[tap] * (a + (b - a) * fraction);
            }
            out[at] = sum;
        }
        dsp.delayPosition = (dsp.delayPosition + 1) % length;
        // Wrapping the phase keeps it small, so it loses no precision over a long run.
        dsp.phase = std::fmod(dsp.phase + step, 2.0 * kPi);
    }
}

void RunDistortion(DSP::Data& dsp, const float* in, float* out, unsigned frames, int channels)
{
    // The cap below 1 keeps the divisor in the next line from reaching zero.
    const float level = std::clamp(dsp.parameters[0], 0.0f, 0.999f);
    const float k = 2.0f * level / (1.0f - level);
    const size_t samples = size_t(frames) * size_t(channels);
    for (size_t i = 0; i < samples; ++i)
        out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
}

// Delay lengths in frames at 44100 Hz, which RunReverb scales to the actual rate. They all differ,
// so the repeats of the lines do not fall together.
const int kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int kAllpassLengths[4] = {556, 441, 341, 225};

// A mono reverb tail (parallel combs into series all-passes) on the channel sum.
void RunReverb(ReverbBus& bus, float roomGain, float reverbGain, float decayTime, float damping, const float* in, float* out,
               unsigned frames, int channels, int rate, float dryGain)
{
    // Lines are allocated when a bus first runs and are sized by the rate of that call. At 48000
    // Hz the first comb gets 1214 + 1 = 1215 frames. The added frame means a line is never empty,
    // as the modulo steps require.
    const double scale = double(rate) / 44100.0;
    for (int i = 0; i < 8; ++i)
        if (bus.comb[i].empty())
            bus.comb[i].assign(size_t(kCombLengths[i] * scale) + 1, 0.0f);
    for (int i = 0; i < 4; ++i)
        if (bus.allpass[i].empty())
            bus.allpass[i].assign(size_t(kAllpassLengths[i] * scale) + 1, 0.0f);
    for (unsigned f = 0; f < frames; ++f)
    {
        float input = 0.0f;
        for (int c = 0; c < channels; ++c)
            input += in[size_t(f) * size_t(channels) + size_t(c)];
        // Averages the channels, so the reverb level does not rise with the channel count.
        input *= roomGain / float(channels);
        float tail = 0.0f;
        for (int i = 0; i < 8; ++i)
        {
            std::vector<float>& line = bus.comb[i];
            const float seconds = float(line.size()) / float(rate);
            // Makes each comb fall by 60 dB in decayTime seconds whatever its length. A line of
            // 1117 frames at 44100 Hz lasts 25.3 ms, so a decay of 1 second needs a feedback of
            // about 0.84.
            const float feedback = std::pow(10.0f, -3.0f * seconds / std::max(decayTime, 0.1f));
            float& stored = line[bus.combPosition[i]];
            // A one-pole low-pass in the feedback path: more damping makes high tones die sooner
            // than low ones. Zero damping feeds the stored sample back as it is.
            bus.combFilter[i] = stored * (1.0f - damping) + bus.combFilter[i] * damping;
            // The old sample must be added to the tail before the slot is overwritten through the
            // reference.
            tail += stored;
            stored = input + bus.combFilter[i] * feedback;
            bus.combPosition[i] = (bus.combPosition[i] + 1) % line.size();
        }
        // Takes the mean of the eight combs.
        tail *= 0.125f;
        for (int i = 0; i < 4; ++i)
        {
            std::vector<float>& line = bus.allpass[i];
            float& stored = line[bus.allpassPosition[i]];
            const float output = stored - tail;
            stored = tail + stored * 0.5f;
            tail = output;
            bus.allpassPosition[i] = (bus.allpassPosition[i] + 1) % line.size();
        }
        for (int c = 0; c < channels; ++c)
        {
            const size_t at = size_t(f) * size_t(channels) + size_t(c);
            out[at] = dryGain * in[at] + reverbGain * tail;
        }
    }
}
}

// Writes only the parameters the unit's type uses and leaves the other slots as they were.
void SetBuiltinDefaults(DSP::Data& dsp)
{
    float* p = dsp.parameters;
    switch (dsp.type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS:
        p[0] = 5000.0f;
        p[1] = 1.0f;
        break;
    case DSP_TYPE_ECHO:
        p[0] = 500.0f;
        p[1] = 0.5f;
        p[2] = 0.0f;
        p[3] = 1.0f;
        p[4] = 1.0f;
        break;
    case DSP_TYPE_DISTORTION:
        p[0] = 0.5f;
        break;
    case DSP_TYPE_CHORUS:
        p[0] = p[1] = p[2] = p[3] = 0.5f;
        p[4] = 40.0f;
        p[5] = 0.8f;
        p[6] = 0.03f;
        break;
    case DSP_TYPE_SFXREVERB:
    {
        // Slot 0 is the dry gain at 0 mB, a factor of 1, and slot 1 the room gain at -10000 mB,
        // which FromMillibels turns into 0. A new room reverb therefore leaves the sound unchanged
        // until its room level is raised.
        const float values[14] = {0, -10000, 0, 1.0f, 0.5f, -10000, 0.02f, 0, 0.04f, 100, 100, 5000, 0, 250};
        std::memcpy(p, values, sizeof(values));
        break;
    }
    default:
        break;
    }
}

// Runs one block through the unit. Of the room reverb's parameters only slots 0, 1, 2, 3 and 7
// have an effect here. A type without a case copies its input to the output.
void ProcessBuiltinDSP(DSP::Data& dsp, const float* in, float* out, unsigned frames, int channels, int rate)
{
    switch (dsp.type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS:
        UpdateBiquad(dsp, dsp.type == DSP_TYPE_HIGHPASS, rate);
        RunBiquad(dsp, in, out, frames, channels);
        break;
    case DSP_TYPE_ECHO:
        RunEcho(dsp, in, out, frames, channels, rate);
        break;
    case DSP_TYPE_DISTORTION:
        RunDistortion(dsp, in, out, frames, channels);
        break;
    case DSP_TYPE_CHORUS:
        RunChorus(dsp, in, out, frames, channels, rate);
        break;
    case DSP_TYPE_SFXREVERB:
    {
        const float* p = dsp.parameters;
        // -5000 mB gives a damping of 0.5. The limit of 0.95 keeps some new signal flowing into
        // the comb filters.
        const float damping = std::clamp(-p[2] / 10000.0f, 0.0f, 0.95f);
        RunReverb(dsp.reverb, FromMillibels(p[1]), FromMillibels(p[7]), p[3], damping, in, out, frames, channels, rate,
                  FromMillibels(p[0]));
        break;
    }
    default:
        std::memcpy(out, in, sizeof(float) * size_t(frames) * size_t(channels));
        break;
    }
}

// The dry gain is 0, so out receives the tail alone. It is overwritten, not added to, and mixing
// it in is left to the caller.
void ProcessReverbBus(ReverbBus& bus, const ReverbProperties& properties, const float* in, float* out, unsigned frames,
                      int channels, int rate)
{
    const float damping = std::clamp(-float(properties.RoomHF) / 10000.0f, 0.0f, 0.95f);
    RunReverb(bus, FromMillibels(float(properties.Room)), FromMillibels(float(properties.Reverb)), properties.DecayTime, damping,
              in, out, frames, channels, rate, 0.0f);
}

// Reads count * 2 samples and writes count magnitudes, from the lowest bin up. The transform
// yields one bin more, at half the sample rate, which is left out. On false, out is untouched.
bool ComputeSpectrum(const float* samples, int count, int window, float* out)
{
    // A power of two has a single bit set, so ANDing it with itself less one gives 0: 64 & 63 is
    // 0, while 96 & 95 is 64.
    if (count < 64 || count > 8192 || (count & (count - 1)) != 0 || window < 0 || window > 5)
        return false;
    const int n = count * 2;
    std::vector<float> input(size_t(n), 0.0f);
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = double(i) / double(n - 1);
        double w = 1.0;
        switch (window)
        {
        case 1:
            w = 1.0 - std::fabs(2.0 * t - 1.0);
            break;
        case 2:
            w = 0.54 - 0.46 * std::cos(2.0 * kPi * t);
            break;
        case 3:
            w = 0.5 - 0.5 * std::cos(2.0 * kPi * t);
            break;
        case 4:
            w = 0.42 - 0.5 * std::cos(2.0 * kPi * t) + 0.08 * std::cos(4.0 * kPi * t);
            break;
        case 5:
            w = 0.35875 - 0.48829 * std::cos(2.0 * kPi * t) + 0.14128 * std::cos(4.0 * kPi * t) -
                0.01168 * std::cos(6.0 * kPi * t);
            break;
        // Window 0 weighs all samples equally.
        default:
            break;
        }
        input[size_t(i)] = float(double(samples[i]) * w);
        windowSum += w;
    }
    std::vector<fftwf_complex> spectrum(size_t(count) + 1);
    // FFTW_ESTIMATE matters here because the input is already filled, and planning by measurement
    // would overwrite it. FFTW's planner must not run on two threads at once; the getSpectrum
    // methods call in with the system lock held.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, input.data(), spectrum.data(), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    // A full-scale sine on a bin reads 1.
    const double scale = windowSum > 0.0 ? 2.0 / windowSum : 0.0;
    for (int k = 0; k < count; ++k)
        out[k] = float(std::hypot(double(spectrum[size_t(k)][0]), double(spectrum[size_t(k)][1])) * scale);
    return true;
}

// The table is built on the first call and lives until the program ends, so the returned pointer
// stays valid and must not be freed.
const char* ResultText(int result)
{
    static const std::array<std::string, kLastResultCode + 1> texts = [] {
        std::array<std::string, kLastResultCode + 1> table;
        // Each code first gets a text with its number, so one that has no sentence below still
        // reads sensibly.
        for (int i = 0; i <= kLastResultCode; ++i)
            table[size_t(i)] = "The audio kit failed (result " + std::to_string(i) + ").";
        table[OK] = "No errors.";
        table[ERR_BADCOMMAND] = "The call does not fit the object it was made on.";
        table[ERR_CHANNEL_ALLOC] = "No free voice is left to play on.";
        table[ERR_FILE_BAD] = "The sound data is empty or damaged.";
        table[ERR_FILE_COULDNOTSEEK] = "The position lies beyond the data read so far.";
        table[ERR_FILE_EOF] = "The end of the data came before the request was served.";
        table[ERR_FILE_NOTFOUND] = "The sound file was not found.";
        table[ERR_FORMAT] = "The sound data is in a format the kit does not read.";
        table[ERR_INITIALIZED] = "The audio system already runs; close it before changing this.";
        table[ERR_INVALID_HANDLE] = "The voice has ended or was taken for another sound.";
        table[ERR_INVALID_PARAM] = "An argument of the call is out of range.";
        table[ERR_MEMORY] = "The kit ran out of memory.";
        table[ERR_NEEDS3D] = "The call needs a voice in 3D mode.";
        table[ERR_NOTREADY] = "The data is not there yet.";
        table[ERR_OUTPUT_INIT] = "The audio output could not be opened.";
        table[ERR_RECORD] = "The record device could not be started.";
        table[ERR_UNINITIALIZED] = "The audio system has not been started.";
        table[ERR_UNSUPPORTED] = "The call is not supported by this kit.";
        table[ERR_VERSION] = "The kit version does not match.";
        return table;
    }();
    if (result < 0 || result > kLastResultCode)
        return "Unknown error.";
    return texts[size_t(result)].c_str();
}

// The standard environments, in millibels as the kit takes them.
const ReverbProperties& ReverbPreset(int index)
{
    static const ReverbProperties presets[kReverbPresetCount] = {
#include "Platform/AudioKit/internal/ReverbPresets.inc"
    };
    // An index outside the table yields the first or last preset, so the reference is always
    // valid.
    return presets[std::clamp(index, 0, kReverbPresetCount - 1)];
}
}
