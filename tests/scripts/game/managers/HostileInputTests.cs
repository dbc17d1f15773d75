// The readers of outside input this part of the game adds, under seeded mutations
// of valid input: a user object of a reply, a voice message with the numbers its
// reply declares, and the progress definitions' XML. None may fail with anything
// but its own clear error, nor allocate by what the input declares.
using System;
using System.Collections;
using System.Xml;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class HostileInputTests
    {
        const string UserReply = "{\"uid\":\"31\",\"name\":\"TWlh\",\"level\":\"7\",\"exp\":\"40\",\"kind\":\"1\",\"x\":\"100000\"," +
            "\"y\":\"-250000\",\"mp\":\"120\",\"mexp\":\"2026-06-01 00:00:00\",\"photo\":\"http%3A%2F%2Fp\",\"pv\":\"3\"," +
            "\"detail\":{\"dt2\":\"aGk=\",\"ptc\":\"10\",\"pts\":\"12\",\"c\":\"4\",\"dv7\":\"2\",\"dv23\":\"5\",\"mu\":\"1\"," +
            "\"na\":{\"t\":\"2026-05-01 00:00:00\",\"f\":\"258\"},\"nb\":{\"f\":\"3\"}," +
            "\"slots\":{\"s0\":{\"v\":\"hat\",\"t\":\"2026-06-01 00:00:00\"}}," +
            "\"citems\":[{\"iid\":\"bed\",\"un\":\"9\",\"iexp\":\"2026-06-01 00:00:00\"},{\"iid\":\"x\"}]}}";

        [SetUp]
        public void Open()
        {
            UserDataManager.Instance.Clear();
            ProgressTracker.Reset();
            TestItems.Configure("i1", "i7", "a", "b", "c", "x", "bed", "bed0", "bed1", "bed2", "old", "2A100005");
        }

        [TearDown]
        public void Shut()
        {
            UserDataManager.Instance.Clear();
            ProgressTracker.Reset();
        }

        [Test]
        public void MutatedUserObjectsFillARecordOrNothing()
        {
            Assert.AreEqual(5, UserDataManager.Instance.ParseUser(JsonUtil.Decode(UserReply), true).capacity);
            int parsed = 0;
            foreach (string text in SeededMutations.Of(UserReply, "{}[]:,\"\\ 0-9.tx", 3000, 61))
            {
                object decoded = JsonUtil.Decode(text);
                if (UserDataManager.Instance.ParseUser(decoded, true) != null)
                    parsed++;
            }
            Assert.Greater(parsed, 100);
        }

        [Test]
        public void WrongTypesInAUserObjectReadAsMissing()
        {
            var u = new Hashtable { { GameProtocolTable.UserIdKey, new ArrayList() }, { GameProtocolTable.UserNameKey, 5 },
                { GameProtocolTable.UserLevelKey, "x" }, { GameProtocolTable.UserXKey, "99999999999999999999" },
                { GameProtocolTable.UserDetailKey, new Hashtable { { GameProtocolTable.DetailNestedAKey, "text" },
                    { GameProtocolTable.DetailCapacityItemsKey, "not a list" }, { GameProtocolTable.DetailSlotsKey, 3 } } } };
            UserData user = UserDataManager.Instance.ParseUser(u, true);
            Assert.AreEqual(0, user.id);
            Assert.AreEqual(1, user.Level);
            Assert.AreEqual(0, user.capacityItems.Count);
        }

        [Test]
        public void MutatedVoiceMessagesDecodeWithinTheirBounds()
        {
            int length;
            byte[] message = VoiceCodec.Encode(VoiceCodecTests.Speech(4 * VoiceCodec.ChunkSamples), 4, out length);
            var random = new System.Random(17);
            for (int n = 0; n < 300; n++)
            {
                var bytes = new byte[random.Next(length + 8)];
                Array.Copy(message, bytes, Math.Min(bytes.Length, length));
                for (int e = random.Next(6); e > 0 && bytes.Length > 0; e--)
                    bytes[random.Next(bytes.Length)] = (byte)random.Next(256);
                int chunks = random.Next(-2, 3000);
                int declared = random.Next(-10, 1 << 20);
                float[] samples = VoiceCodec.Decode(bytes, chunks, declared);
                Assert.AreEqual(Math.Min(Math.Max(chunks, 0), VoiceCodec.MaxChunks) * VoiceCodec.ChunkSamples, samples.Length);
            }
        }

        [Test]
        public void MutatedDefinitionsLoadOrFailWithoutLosingTheOldOnes()
        {
            const string seed = "<progress><p id=\"1001\" name=\"a\" event=\"17\" target=\"10\" cond=\"1_cat_3,2_x\"/>" +
                "<p id=\"2001\" event=\"24\" target=\"5\" kind=\"1\"/></progress>";
            ProgressTracker tracker = ProgressTracker.Instance;
            int failed = 0;
            foreach (string text in SeededMutations.Of(seed, "<>/=\"' _,-0123pid", 3000, 23))
            {
                tracker.LoadDefinitions(seed);
                try
                {
                    tracker.LoadDefinitions(text);
                }
                catch (XmlException)
                {
                    failed++;
                    Assert.AreEqual(2, tracker.definitions.Count, "a failed load keeps the definitions it had");
                }
            }
            Assert.Greater(failed, 0);
        }
    }
}
