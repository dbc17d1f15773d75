// The audio API as scripts use it inside the engine: the microphone road of a
// voice message, sample reads and writes, scheduled starts, the listener pause
// and its clock, clamps of zones and filters, script filters and script clips,
// one-shots beside the main clip and the three bypasses of a source.
// The output is a sink that the test steps one block at a time.
using System;
using System.Runtime.CompilerServices;
using System.Threading;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the test program.
    public static class AudioTestNative
    {
        // Mixes this many output frames into the sink.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step(int frames);

        // The audio manager's per-frame update.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Update();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearSink();

        // The sink's interleaved stereo frames since the last clear.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] Sink();

        // The kit's output clock in frames.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long Clock();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);

        // Writes the sink as a float WAV file.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SaveSink(string path);

        // The groups above the source's dry group, up to the listener's group it plays into.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Route(AudioSource source);

        // Whether the built-in filter's unit takes part in the mix.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool FilterActive(Behaviour filter);
    }

    // Counts what the mixer hands it and silences the block.
    public class SilencingFilter : MonoBehaviour
    {
        public static int Calls;
        public static int Length;
        public static int Channels;

        void OnAudioFilterRead(float[] data, int channels)
        {
            Length = data.Length;
            Channels = channels;
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0f;
            Interlocked.Increment(ref Calls);
        }
    }

    // Throws from every block.
    public class ThrowingFilter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) { throw new InvalidOperationException("filter fails"); }
    }

    public static class AudioScenarios
    {
        // The microphone file's samples: the test program writes them the same way.
        public static short MicrophoneSample(int i) { return (short)(((i * 37) % 65536) - 32768); }

        static float Side = (float)Math.Sqrt(0.5);

        static GameObject Listener()
        {
            GameObject go = new GameObject("Ears");
            go.AddComponent<AudioListener>();
            return go;
        }

        static int FirstSound(float[] sink)
        {
            for (int i = 0; i < sink.Length; i += 2)
                if (sink[i] != 0f)
                    return i / 2;
            return -1;
        }

        public static void MicrophoneRecordsReadsAndReplays()
        {
            string[] devices = Microphone.devices;
            Assert.AreEqual(1, devices.Length);
            AudioClip clip = Microphone.Start("", false, 2, 8000);
            Assert.IsNotNull(clip);
            Assert.AreEqual("Microphone", clip.name);
            Assert.AreEqual(16000, clip.samples);
            Assert.AreEqual(1, clip.channels);
            Assert.AreEqual(8000, clip.frequency);
            Assert.IsTrue(Microphone.IsRecording(devices[0]));
            AudioTestNative.Step(44100);
            Assert.AreEqual(8000, Microphone.GetPosition("no such device"));
            AudioTestNative.Step(44100);
            Assert.IsFalse(Microphone.IsRecording(null));
            Microphone.End("");

            float[] samples = new float[16000];
            clip.GetData(samples, 0);
            for (int i = 0; i < samples.Length; ++i)
                Assert.AreEqual(MicrophoneSample(i) / 32768f, samples[i], "sample " + i);

            // The voice message goes back out at its own rate, sample for sample;
            // the recording survives the restart that changes the rate.
            AudioSettings.outputSampleRate = 8000;
            Assert.AreEqual(8000, AudioSettings.outputSampleRate);
            float[] again = new float[16000];
            clip.GetData(again, 0);
            Assert.AreEqual(samples, again);

            AudioClip replay = AudioClip.Create("replay", 16000, 1, 8000, false, false);
            replay.SetData(samples, 0);
            GameObject go = new GameObject("Player");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = replay;
            AudioTestNative.ClearSink();
            source.Play();
            AudioTestNative.Update();
            AudioTestNative.Step(16000);
            float[] sink = AudioTestNative.Sink();
            Assert.AreEqual(32000, sink.Length);
            for (int i = 0; i < 16000; ++i)
            {
                Assert.AreEqual(samples[i] * Side, sink[2 * i], "left " + i);
                Assert.AreEqual(samples[i] * Side, sink[2 * i + 1], "right " + i);
            }
            AudioSettings.outputSampleRate = 44100;
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(clip);
            Object.DestroyImmediate(replay);
        }

        public static void SamplesReadAndWriteExactly()
        {
            AudioClip clip = Microphone.Start("", false, 1, 8000);
            Microphone.End("");
            // 16-bit: 0.5 comes back exactly, full scale saturates below +1.
            clip.SetData(new float[] { 0.5f, -0.5f, 1.0f, -1.0f, 2.0f }, 0);
            float[] back = new float[5];
            clip.GetData(back, 0);
            Assert.AreEqual(new float[] { 0.5f, -0.5f, 32767f / 32768f, -1.0f, 32767f / 32768f }, back);

            // A read past the end wraps to the start.
            float[] all = new float[8000];
            for (int i = 0; i < all.Length; ++i)
                all[i] = i / 32768f;
            clip.SetData(all, 0);
            float[] wrapped = new float[20];
            clip.GetData(wrapped, 8000 - 10);
            for (int i = 0; i < 10; ++i)
            {
                Assert.AreEqual((7990 + i) / 32768f, wrapped[i]);
                Assert.AreEqual(i / 32768f, wrapped[10 + i]);
            }

            Assert.Throws<ArgumentException>(() => clip.SetData(new float[4], 8000));
            Assert.Throws<ArgumentException>(() => clip.SetData(new float[0], 0));
            Assert.Throws<ArgumentException>(() => clip.SetData(null, 0));
            Object.DestroyImmediate(clip);
        }

        public static void CreateChecksItsArguments()
        {
            Assert.Throws<NullReferenceException>(() => AudioClip.Create(null, 0, 0, 0, false, false));
            Assert.Throws<ArgumentException>(() => AudioClip.Create("x", 0, 1, 44100, false, false));
            Assert.Throws<ArgumentException>(() => AudioClip.Create("x", 10, 0, 44100, false, false));
            Assert.Throws<ArgumentException>(() => AudioClip.Create("x", 10, 1, 0, false, false));
            AudioClip clip = AudioClip.Create("x", 4410, 2, 44100, false, false);
            Assert.AreEqual(4410, clip.samples);
            Assert.AreEqual(2, clip.channels);
            Assert.AreEqual(0.1f, clip.length, 1e-3f);
            // A stereo read of 1001 floats reads 500 frames.
            float[] data = new float[1001];
            data[1000] = 7f;
            clip.GetData(data, 0);
            Assert.AreEqual(7f, data[1000]);
            Object.DestroyImmediate(clip);
        }

        static AudioClip Constant(float value, int frames)
        {
            AudioClip clip = AudioClip.Create("constant", frames, 1, 44100, false, false);
            float[] data = new float[frames];
            for (int i = 0; i < frames; ++i)
                data[i] = value;
            clip.SetData(data, 0);
            return clip;
        }

        public static void DelayedAndScheduledStartsLandOnTheirSample()
        {
            AudioClip clip = Constant(0.5f, 4096);
            GameObject go = new GameObject("Delayed");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;

            AudioTestNative.ClearSink();
            source.PlayDelayed(0.03125f);
            AudioTestNative.Update();
            AudioTestNative.Step(2048);
            Assert.AreEqual(1378, FirstSound(AudioTestNative.Sink()));
            source.Stop();

            long clock = AudioTestNative.Clock();
            double at = AudioSettings.dspTime + 0.05;
            AudioTestNative.ClearSink();
            source.PlayScheduled(at);
            AudioTestNative.Update();
            AudioTestNative.Step(4096);
            Assert.AreEqual((long)(at * 44100.0) - clock, (long)FirstSound(AudioTestNative.Sink()));
            source.Stop();

            // A negative delay plays at once; the retired sample delay warns.
            AudioTestNative.ClearSink();
            source.PlayDelayed(-1f);
            AudioTestNative.Update();
            AudioTestNative.Step(1024);
            Assert.AreEqual(0, FirstSound(AudioTestNative.Sink()));
            source.Stop();
            AudioTestNative.ClearSink();
            source.Play(44100);
            AudioTestNative.Update();
            AudioTestNative.Step(45000);
            Assert.AreEqual(44100, FirstSound(AudioTestNative.Sink()));
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(clip);
        }

        public static void PauseFreezesTheClock()
        {
            AudioTestNative.Step(1024);
            AudioListener.pause = true;
            double paused = AudioSettings.dspTime;
            AudioTestNative.Step(44100);
            Assert.AreEqual(paused, AudioSettings.dspTime);
            Assert.IsTrue(AudioListener.pause);
            AudioListener.pause = false;
            Assert.AreEqual(paused, AudioSettings.dspTime);
            AudioTestNative.Step(4410);
            Assert.AreEqual(paused + 0.1, AudioSettings.dspTime, 1e-9);
        }

        public static void SourcePropertiesClamp()
        {
            GameObject go = new GameObject("Clamped");
            AudioSource source = go.AddComponent<AudioSource>();
            source.volume = 2f;
            Assert.AreEqual(1f, source.volume);
            source.priority = 300;
            Assert.AreEqual(255, source.priority);
            source.pan = -3f;
            Assert.AreEqual(-1f, source.pan);
            source.spread = 720f;
            Assert.AreEqual(360f, source.spread);
            source.pitch = float.NaN;
            Assert.AreEqual(1f, source.pitch);
            source.minDistance = -1f;
            Assert.AreEqual(0f, source.minDistance);
            Assert.AreEqual(0f, source.minVolume);
            Assert.IsFalse(source.isPlaying);
            AudioTestNative.DestroyNow(go);
        }

        public static void ZonesAndFiltersKeepTheirRanges()
        {
            GameObject go = new GameObject("Effects");
            AudioReverbZone zone = go.AddComponent<AudioReverbZone>();
            zone.room = -20000;
            Assert.AreEqual(-10000, zone.room);
            zone.decayTime = 0f;
            Assert.AreEqual(0.1f, zone.decayTime);
            zone.minDistance = 20f;
            zone.maxDistance = 5f;
            Assert.AreEqual(20f, zone.maxDistance);
            int room = zone.room;
            zone.reverbPreset = AudioReverbPreset.Auditorium;
            Assert.AreEqual(-1000, zone.room);
            zone.reflectionsDelay = 0.25f;
            Assert.AreEqual(0f, zone.reflectionsDelay);
            Assert.AreEqual(0f, zone.reverbDelay);
            Assert.AreNotEqual(room, zone.roomHF);

            go.AddComponent<AudioSource>();
            AudioEchoFilter echo = go.AddComponent<AudioEchoFilter>();
            echo.delay = 123.9f;
            Assert.AreEqual(123f, echo.delay);
            echo.delay = -5f;
            Assert.AreEqual(0f, echo.delay);
            AudioChorusFilter chorus = go.AddComponent<AudioChorusFilter>();
            chorus.feedback = 0.5f;
            Assert.AreEqual(0f, chorus.feedback);
            AudioLowPassFilter lowPass = go.AddComponent<AudioLowPassFilter>();
            lowPass.cutoffFrequency = -1f;
            Assert.AreEqual(-1f, lowPass.cutoffFrequency);
            AudioReverbFilter reverb = go.AddComponent<AudioReverbFilter>();
            reverb.reverbPreset = AudioReverbPreset.Generic;
            reverb.room = -500f;
            Assert.AreEqual(-1000f, reverb.room);
            reverb.reverbPreset = AudioReverbPreset.User;
            reverb.room = -500f;
            Assert.AreEqual(-500f, reverb.room);
            AudioTestNative.DestroyNow(go);
        }

        public static void AScriptFilterSeesStereoBlocksAndCanSilence()
        {
            GameObject ears = Listener();
            SilencingFilter.Calls = 0;
            ears.AddComponent<SilencingFilter>();
            AudioClip clip = Constant(0.5f, 44100);
            GameObject go = new GameObject("Loud");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;
            source.Play();
            AudioTestNative.Update();
            AudioTestNative.ClearSink();
            AudioTestNative.Step(4096);
            Assert.AreEqual(4, SilencingFilter.Calls);
            Assert.AreEqual(2048, SilencingFilter.Length);
            Assert.AreEqual(2, SilencingFilter.Channels);
            foreach (float value in AudioTestNative.Sink())
                Assert.AreEqual(0f, value);

            // Disabled, the filter passes the sound through.
            ears.GetComponent<SilencingFilter>().enabled = false;
            AudioTestNative.Update();
            AudioTestNative.ClearSink();
            AudioTestNative.Step(1024);
            Assert.AreEqual(4, SilencingFilter.Calls);
            Assert.AreEqual(0.5f * Side, AudioTestNative.Sink()[0]);
            AudioTestNative.DestroyNow(go);
            AudioTestNative.DestroyNow(ears);
            Object.DestroyImmediate(clip);
        }

        public static void AThrowingScriptFilterPassesItsInput()
        {
            GameObject ears = Listener();
            ears.AddComponent<ThrowingFilter>();
            AudioClip clip = Constant(0.5f, 44100);
            GameObject go = new GameObject("Loud");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;
            source.Play();
            AudioTestNative.Update();
            AudioTestNative.ClearSink();
            AudioTestNative.Step(1024);
            Assert.AreEqual(0.5f * Side, AudioTestNative.Sink()[0]);
            AudioTestNative.DestroyNow(go);
            AudioTestNative.DestroyNow(ears);
            Object.DestroyImmediate(clip);
        }

        // A clip of the samples the function gives, mono at 44100 Hz.
        static AudioClip Shaped(string name, int frames, Func<int, float> sample)
        {
            AudioClip clip = AudioClip.Create(name, frames, 1, 44100, false, false);
            float[] data = new float[frames];
            for (int i = 0; i < frames; ++i)
                data[i] = sample(i);
            clip.SetData(data, 0);
            return clip;
        }

        // The sink's left channel after mixing this many frames from a cleared sink.
        static float[] MixLeft(int frames)
        {
            AudioTestNative.Update();
            AudioTestNative.ClearSink();
            AudioTestNative.Step(frames);
            float[] sink = AudioTestNative.Sink();
            float[] left = new float[sink.Length / 2];
            for (int i = 0; i < left.Length; ++i)
            {
                Assert.AreEqual(sink[2 * i], sink[2 * i + 1], "a centred source is the same on both sides, frame " + i);
                left[i] = sink[2 * i];
            }
            return left;
        }

        static void AssertEveryFrame(float[] left, float expected, string what)
        {
            for (int i = 0; i < left.Length; ++i)
                Assert.AreEqual(expected, left[i], 1e-6f, what + ", frame " + i);
        }

        public static void OneShotsAddUpByTheirScales()
        {
            AudioClip clip = Constant(0.5f, 44100);
            GameObject go = new GameObject("Shots");
            AudioSource source = go.AddComponent<AudioSource>();
            source.PlayOneShot(clip);
            float[] one = MixLeft(2048);
            AssertEveryFrame(one, 0.5f * Side, "one at scale 1");
            source.Stop();
            Assert.IsTrue(Array.TrueForAll(MixLeft(256), v => v == 0f), "Stop ends the one-shot");

            source.PlayOneShot(clip, 1f);
            source.PlayOneShot(clip, 0.5f);
            float[] two = MixLeft(2048);
            for (int i = 0; i < two.Length; ++i)
                Assert.AreEqual(1.5f * one[i], two[i], 1e-6f, "scales 1 and 0.5, frame " + i);
            Assert.IsFalse(source.isPlaying, "one-shots are not the main clip");
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(clip);
        }

        public static void ASecondPlayRestartsTheMainClipOnly()
        {
            AudioClip ramp = Shaped("ramp", 44100, i => i / 100000f);
            AudioClip shot = Constant(0.25f, 44100);
            GameObject go = new GameObject("Restart");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = ramp;
            source.Play();
            source.PlayOneShot(shot);
            float[] first = MixLeft(1000);
            Assert.AreEqual((0.25f + 999 / 100000f) * Side, first[999], 1e-6f);

            // The main clip starts again from its first sample; the one-shot goes on.
            source.Play();
            float[] again = MixLeft(100);
            for (int i = 0; i < again.Length; ++i)
                Assert.AreEqual((0.25f + i / 100000f) * Side, again[i], 1e-6f, "restarted, frame " + i);
            Assert.IsTrue(source.isPlaying);

            // Stop ends both.
            source.Stop();
            Assert.IsFalse(source.isPlaying);
            AssertEveryFrame(MixLeft(512), 0f, "after Stop");
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(ramp);
            Object.DestroyImmediate(shot);
        }

        public static void ANewClipStopsTheOldOneShots()
        {
            AudioClip first = Constant(0.5f, 44100);
            AudioClip second = Constant(0.25f, 44100);
            GameObject go = new GameObject("Swap");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = first;
            source.PlayOneShot(first);
            AssertEveryFrame(MixLeft(512), 0.5f * Side, "the one-shot");
            // The same clip again changes nothing.
            source.clip = first;
            AssertEveryFrame(MixLeft(512), 0.5f * Side, "the same clip");
            source.clip = second;
            AssertEveryFrame(MixLeft(512), 0f, "after the clip changed");
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
        }

        public static void TheSourceVolumeReachesItsOneShots()
        {
            AudioClip clip = Constant(0.5f, 44100);
            GameObject go = new GameObject("Volume");
            AudioSource source = go.AddComponent<AudioSource>();
            source.PlayOneShot(clip, 0.5f);
            AssertEveryFrame(MixLeft(512), 0.25f * Side, "scale 0.5");
            source.volume = 0.5f;
            AssertEveryFrame(MixLeft(512), 0.125f * Side, "volume 0.5 times scale 0.5");
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(clip);
        }

        public static void BypassingEffectsSkipsAndDeactivatesTheFilters()
        {
            // The highest frequency there is: a 1 kHz low-pass leaves almost nothing of it.
            AudioClip clip = Shaped("nyquist", 44100, i => (i & 1) == 0 ? 0.5f : -0.5f);
            GameObject go = new GameObject("Filtered");
            AudioSource source = go.AddComponent<AudioSource>();
            AudioLowPassFilter lowPass = go.AddComponent<AudioLowPassFilter>();
            lowPass.cutoffFrequency = 1000f;
            source.clip = clip;
            source.loop = true;
            source.bypassEffects = true;
            source.Play();
            float[] bypassed = MixLeft(2048);
            for (int i = 0; i < bypassed.Length; ++i)
                Assert.AreEqual(((i & 1) == 0 ? 0.5f : -0.5f) * Side, bypassed[i], 1e-6f, "unfiltered, frame " + i);
            Assert.IsFalse(AudioTestNative.FilterActive(lowPass));
            Assert.AreEqual("FX_UseVol", AudioTestNative.Route(source));

            source.bypassEffects = false;
            Assert.IsTrue(AudioTestNative.FilterActive(lowPass));
            Assert.AreEqual("Wet Group/FX_UseVol", AudioTestNative.Route(source));
            float[] filtered = MixLeft(2048);
            float loudest = 0f;
            for (int i = 1024; i < filtered.Length; ++i)
                loudest = Math.Max(loudest, Math.Abs(filtered[i]));
            Assert.Less(loudest, 0.05f * Side, "the filter takes the tone");
            AudioTestNative.DestroyNow(go);
            Object.DestroyImmediate(clip);
        }

        public static void ListenerBypassAndIgnoredVolumePickTheTargetGroup()
        {
            GameObject go = new GameObject("Routed");
            AudioSource source = go.AddComponent<AudioSource>();
            Assert.AreEqual("Wet Group/FX_UseVol", AudioTestNative.Route(source));
            bool[] both = { false, true };
            foreach (bool bypass in both)
                foreach (bool ignore in both)
                {
                    source.bypassListenerEffects = bypass;
                    source.ignoreListenerVolume = ignore;
                    string target = (bypass ? "NoFX" : "FX") + (ignore ? "_IgnoreVol" : "_UseVol");
                    Assert.AreEqual("Wet Group/" + target, AudioTestNative.Route(source), "bypass " + bypass + ", ignore " + ignore);
                    source.bypassEffects = true;
                    Assert.AreEqual(target, AudioTestNative.Route(source), "effects bypassed too");
                    source.bypassEffects = false;
                }
            AudioTestNative.DestroyNow(go);
        }

        public static void BypassingReverbZonesKeepsEveryChannelDry()
        {
            GameObject ears = Listener();
            AudioReverbZone zone = ears.AddComponent<AudioReverbZone>();
            zone.reverbPreset = AudioReverbPreset.Hangar;
            AudioClip clip = Constant(0.25f, 44100);
            GameObject go = new GameObject("Dry");
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = clip;
            source.bypassReverbZones = true;
            source.Play();
            source.PlayOneShot(clip);
            AssertEveryFrame(MixLeft(8192), 0.5f * Side, "main and one-shot, both dry");

            // Sent to the zone again, the same two are heard with their reverb.
            source.bypassReverbZones = false;
            float[] wet = MixLeft(8192);
            bool reverberates = false;
            for (int i = 0; i < wet.Length; ++i)
                reverberates |= Math.Abs(wet[i] - 0.5f * Side) > 1e-3f;
            Assert.IsTrue(reverberates, "the zone's reverb is heard");
            AudioTestNative.DestroyNow(go);
            AudioTestNative.DestroyNow(ears);
            Object.DestroyImmediate(clip);
        }

        public static void ABuiltInFilterAloneDoesNotPlay()
        {
            GameObject go = new GameObject("Filtered only");
            AudioSource source = go.AddComponent<AudioSource>();
            go.AddComponent<AudioLowPassFilter>();
            source.Play();
            Assert.IsFalse(source.isPlaying);
            AudioTestNative.DestroyNow(go);
        }

        public static void PlayClipAtPointTakesANullClip()
        {
            AudioSource.PlayClipAtPoint(null, new Vector3(1f, 2f, 3f));
        }

        // A 440 Hz tone at (3, 0, 4) before a listener at the origin, then a
        // streamed script clip writing 0.25; each saved for the numpy check.
        public static void SinkForNumpy(string tonePath, string streamPath)
        {
            GameObject ears = Listener();
            AudioClip tone = AudioClip.Create("tone", 44100, 1, 44100, true, false);
            float[] data = new float[44100];
            for (int i = 0; i < data.Length; ++i)
                data[i] = (float)(0.8 * Math.Sin(2.0 * Math.PI * 440.0 * i / 44100.0));
            tone.SetData(data, 0);
            GameObject go = new GameObject("Tone");
            go.transform.position = new Vector3(3f, 0f, 4f);
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = tone;
            source.dopplerLevel = 0f;
            AudioTestNative.ClearSink();
            source.Play();
            AudioTestNative.Update();
            AudioTestNative.Step(8192);
            AudioTestNative.SaveSink(tonePath);
            AudioTestNative.DestroyNow(go);

            AudioClip stream = AudioClip.Create("stream", 44100, 1, 44100, false, true, delegate(float[] samples) {
                for (int i = 0; i < samples.Length; ++i)
                    samples[i] = 0.25f;
            });
            GameObject streamer = new GameObject("Stream");
            AudioSource streaming = streamer.AddComponent<AudioSource>();
            streaming.clip = stream;
            AudioTestNative.ClearSink();
            streaming.Play();
            AudioTestNative.Update();
            AudioTestNative.Step(8192);
            AudioTestNative.SaveSink(streamPath);
            AudioTestNative.DestroyNow(streamer);
            AudioTestNative.DestroyNow(ears);
            Object.DestroyImmediate(tone);
            Object.DestroyImmediate(stream);
        }
    }
}
