// The voice codec: chunks brought to the message rate, the sample conversions and
// their bounds, Speex messages and what a reply's numbers may ask of the decoder,
// A-law against Python's audioop, and zlib both ways. VoicePeer writes a message
// for the C harness on libspeex and the A-law codes for Python to compare.
using System;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class VoiceCodecTests
    {
        public static float[] Speech(int count)
        {
            var samples = new float[count];
            for (int i = 0; i < count; i++)
                samples[i] = 0.4f * (float)Math.Sin(i * 0.07) + 0.2f * (float)Math.Sin(i * 0.31 + 1);
            return samples;
        }

        [Test]
        public void ChunksResampleToTheMessageRate()
        {
            var source = new float[1764];
            for (int i = 0; i < source.Length; i++)
                source[i] = i;
            var target = new float[640];
            VoiceCodec.Resample(source, target);
            for (int i = 0; i < target.Length; i++)
                Assert.AreEqual(Math.Floor(i * 1764.0 / 640), target[i], 1.0, "sample " + i);
            Assert.AreEqual(0, target[0]);
            var same = new float[1764];
            VoiceCodec.Resample(source, same);
            CollectionAssert.AreEqual(source, same);
        }

        // float, 16-bit sample.
        public static readonly object[] PcmCases = {
            new object[] { 0f, 0 }, new object[] { 0.5f, 16383 }, new object[] { -0.5f, -16383 }, new object[] { 1f, 32767 },
            new object[] { 1.5f, 32767 }, new object[] { -1.5f, -32768 }, new object[] { -1f, -32767 },
        };

        [TestCaseSource("PcmCases")]
        public void FloatsBecomeTruncatedClampedSamples(float sample, int pcm)
        {
            var target = new short[1];
            VoiceCodec.FloatToPcm16(new[] { sample }, target);
            Assert.AreEqual(pcm, target[0]);
        }

        [Test]
        public void TooManySamplesForTheChunksNameBothLengths()
        {
            int length;
            var error = Assert.Throws<ArgumentException>(() => VoiceCodec.Encode(new float[1281], 2, out length));
            StringAssert.Contains("1281", error.Message);
            StringAssert.Contains("1280", error.Message);
            Assert.Throws<ArgumentException>(() => VoiceCodec.Pcm16ToFloat(new short[3], new float[2], 3));
        }

        [Test]
        public void AMessageRoundTripsThroughSpeex()
        {
            float[] speech = Speech(5 * VoiceCodec.ChunkSamples);
            int length;
            byte[] bytes = VoiceCodec.Encode(speech, 5, out length);
            Assert.AreEqual(5 * VoiceCodec.ChunkSamples, bytes.Length);
            Assert.Greater(length, 0);
            Assert.Less(length, bytes.Length);
            float[] decoded = VoiceCodec.Decode(bytes, 5, length);
            Assert.AreEqual(speech.Length, decoded.Length);
            double energy = 0;
            foreach (float sample in decoded)
                energy += sample * sample;
            Assert.Greater(energy / decoded.Length, 0.01, "the decoded message is not silent");
        }

        // chunks, encoded length, bytes held, samples back.
        public static readonly object[] DeclaredCases = {
            new object[] { 2, 1000000, 40, 1280 },
            new object[] { -3, 40, 40, 0 },
            new object[] { 2, -5, 40, 1280 },
            new object[] { 1000000000, 40, 40, VoiceCodec.MaxChunks * VoiceCodec.ChunkSamples },
        };

        [TestCaseSource("DeclaredCases")]
        public void AReplysNumbersAreBoundedByWhatIsHeld(int chunks, int declared, int held, int samples)
        {
            int length;
            byte[] encoded = VoiceCodec.Encode(Speech(640), 1, out length);
            var bytes = new byte[held];
            Array.Copy(encoded, bytes, Math.Min(held, length));
            Assert.AreEqual(samples, VoiceCodec.Decode(bytes, chunks, declared).Length);
            Assert.AreEqual(0, VoiceCodec.Decode(null, 1, 10)[0]);
        }

        [Test]
        public void ALawDecodesEveryCodeToItsExpansion()
        {
            for (int code = 0; code < 256; code++)
                Assert.AreEqual(code, ALawCodec.EncodeSample(ALawCodec.DecodeSample((byte)code)), "code " + code);
            float[] back = VoiceCodec.DecodeALaw(VoiceCodec.EncodeALaw(new[] { 0.25f, -0.75f }), 2);
            Assert.AreEqual(0.25f, back[0], 0.01f);
            Assert.AreEqual(-0.75f, back[1], 0.02f);
        }

        [Test]
        public void ZlibRoundTripsTheFirstBytes()
        {
            byte[] data = System.Text.Encoding.UTF8.GetBytes("voice voice voice voice and the rest");
            byte[] packed = VoiceCodec.Compress(data, 23);
            Assert.AreEqual(0x78, packed[0]);
            CollectionAssert.AreEqual(CommonUtil.SubBytes(data, 0, 23), VoiceCodec.Decompress(packed, packed.Length));
            Assert.Throws<InvalidDataException>(() => VoiceCodec.Decompress(packed, packed.Length - 3));
        }
    }

    public static class VoicePeer
    {
        public const int Chunks = 6;

        static string Folder() { return Environment.GetEnvironmentVariable("NORVA_JSON_PEER_DIR"); }

        // The message, its length, and our decoding of it as 16-bit samples.
        public static void WriteMessage()
        {
            int length;
            byte[] bytes = VoiceCodec.Encode(VoiceCodecTests.Speech(Chunks * VoiceCodec.ChunkSamples), Chunks, out length);
            File.WriteAllBytes(Path.Combine(Folder(), "message.spx"), bytes);
            File.WriteAllText(Path.Combine(Folder(), "message.length"), length.ToString());
            float[] decoded = VoiceCodec.Decode(bytes, Chunks, length);
            var pcm = new byte[decoded.Length * 2];
            for (int i = 0; i < decoded.Length; i++)
            {
                short sample = (short)Math.Round(decoded[i] * 32767f);
                pcm[2 * i] = (byte)sample;
                pcm[2 * i + 1] = (byte)(sample >> 8);
            }
            File.WriteAllBytes(Path.Combine(Folder(), "ours.pcm"), pcm);
        }

        // One A-law code for every 16-bit sample, from -32768 up.
        public static void WriteALaw()
        {
            var codes = new byte[65536];
            for (int x = short.MinValue; x <= short.MaxValue; x++)
                codes[x - short.MinValue] = ALawCodec.EncodeSample((short)x);
            File.WriteAllBytes(Path.Combine(Folder(), "alaw.bin"), codes);
        }
    }
}
