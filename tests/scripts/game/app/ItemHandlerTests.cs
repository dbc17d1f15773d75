// The achievement, bag, user-items and voice-message modules' replies.
using System;
using System.Collections;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ItemHandlerTests : HandlerFixture
    {
        protected override void Register(ResponseHandlerRegistry handlers)
        {
            handlers.Register("achievement-tests", typeof(AchievementResponseHandler));
            handlers.Register("bag-tests", typeof(BagResponseHandler));
            handlers.Register("useritems-tests", typeof(UserItemsResponseHandler));
            handlers.Register("voice-tests", typeof(VoiceMessageResponseHandler));
        }

        protected override void ClearModules()
        {
            ItemConfigManager.Instance.Clear();
            ItemNoticeWindow.Shown.Clear();
            ProgressTracker.Instance.ClearOwn();
            ProgressTracker.Instance.State.visited.Clear();
            VoiceMessageWindow.LastComplete = null;
        }

        [Test]
        public void AnotherUsersAchievementsNeverTouchTheOwn()
        {
            var own = Replies.Make<FeatureRequest01>("achievement-tests", G.C1, G.SuccessStatus, 0);
            own.par4 = 500;
            own.Param.SetParam(ProgressTracker.StoreKey, "{\"7\":\"3\"}");
            Deliver(own);
            Assert.AreEqual(1, ProgressTracker.Instance.State.own.Count);

            var other = Replies.Make<FeatureRequest01>("achievement-tests", G.C1, G.SuccessStatus, 0);
            other.par4 = 9;
            other.Param.SetParam(ProgressTracker.StoreKey, "{\"8\":\"1\",\"9\":\"2\"}");
            Deliver(other);
            Assert.AreEqual(1, ProgressTracker.Instance.State.own.Count);
            Assert.AreEqual(2, ProgressTracker.Instance.State.visited.Count);

            Deliver(Replies.Make<BaseDto>("achievement-tests", G.C1, G.SuccessStatus, 0));
            Deliver(Replies.Make<BaseDto>("achievement-tests", G.C4, G.SuccessStatus, 0));
            Assert.AreEqual(1, ProgressTracker.Instance.State.own.Count, "another kind of record books nothing");
        }

        // The reward case answers its own code and the claim request's action.
        [TestCase(G.C4)]
        [TestCase(G.A3)]
        public void AClaimedRewardIsBooked(string action)
        {
            var claim = Replies.Make<FeatureRequest01>("achievement-tests", action, G.SuccessStatus, 0);
            claim.par3 = 12;
            Deliver(claim);
            Assert.AreEqual(1, ProgressTracker.Instance.State.own[12].status);
        }

        static BagOwnerDto BagReply(string action, string owner, string item, params object[] result)
        {
            var record = Replies.Make<BagOwnerDto>("bag-tests", action, G.SuccessStatus, 0, result);
            record.ownerId = owner;
            record.itemId = item;
            return record;
        }

        static Hashtable Item(string id, int number) { return new Hashtable { { G.ItemIdKey, id }, { G.ItemNumberKey, number.ToString() } }; }

        [Test]
        public void AnotherOwnersListLeavesTheOwnCountsAlone()
        {
            var table = new Hashtable { { G.ItemCountsKey, new Hashtable { { "g1", 4 } } }, { G.BagListKey, new ArrayList { Item("a", 1) } } };
            Deliver(BagReply(G.C1, "9", "", G.ItemListKey, table));
            Assert.IsNull(BagManager.Instance.GetGroup("g1"));
            Assert.AreEqual("9", BagManager.Instance.Items()[0].ownerIdText);
            Deliver(BagReply(G.C1, "500", "", G.ItemListKey, table));
            Assert.AreEqual(4, BagManager.Instance.GetGroup("g1").count);
        }

        // item kind, task events, whether the reward notice shows.
        public static readonly object[] UsedItemCases = {
            new object[] { 4, new[] { 19 }, false }, new object[] { 13, new int[0], true }, new object[] { 2, new int[0], false },
        };

        [TestCaseSource("UsedItemCases")]
        public void AUsedItemReportsOrRewardsByItsKind(int kind, int[] events, bool notice)
        {
            ItemConfigManager.Instance.Put(new StdItem { id = "used", kind = kind });
            ItemConfigManager.Instance.Put(new StdItem { id = "gift", kind = 1 });
            Deliver(BagReply(G.C3, "500", "used", G.ItemListKey, new Hashtable { { "x", Item("b", 2) } }, G.RewardItemKey, "gift", G.RewardCountKey, 3));
            CollectionAssert.AreEqual(events, TaskManager.Instance.Reported());
            CollectionAssert.AreEqual(notice ? new[] { "gift 3" } : new string[0], ItemNoticeWindow.Shown);
            Assert.AreEqual(1, BagManager.Instance.Items().Length);
        }

        // target, task events.
        public static readonly object[] GiftCases = { new object[] { 500, new int[0] }, new object[] { 7, new[] { 50 } } };

        [TestCaseSource("GiftCases")]
        public void AGiftCountsByItsTarget(int target, int[] events)
        {
            Deliver(BagReply(G.C6, "500", "", G.TargetUserKey, target, G.UserEntryKey, new Hashtable { { G.UserIdKey, 500 } }));
            CollectionAssert.AreEqual(events, TaskManager.Instance.Reported());
            Assert.IsNotNull(UserDataManager.Instance.GetSelfUser(), "the own user is updated either way");
        }

        [Test]
        public void ChangedItemsOfUnknownGroupsAreSkippedAndErrorsAreSilent()
        {
            BagManager.Instance.AddGroup("g1");
            Deliver(BagReply(G.C5, "500", "", G.ItemListKey, new Hashtable { { "g1", Item("a", 1) }, { "g2", Item("b", 2) } }));
            Assert.AreEqual("a", BagManager.Instance.Items()[0].id);
            Assert.AreEqual(1, BagManager.Instance.Items().Length);
            var lines = GameWorld.LoggedFully(() => Deliver(BagReply(G.C7, "500", "", G.DetailKey, 3).AsError()));
            Assert.AreEqual(0, lines.FindAll(line => line.message.Contains("refused")).Count);
        }

        [Test]
        public void AUserAndTheirItemsOrTheOwnUser()
        {
            Deliver(Replies.Make<BaseDto>("useritems-tests", G.C14, G.SuccessStatus, 0, G.UserEntryKey, new Hashtable { { G.UserIdKey, 8 } },
                G.ItemListKey, new ArrayList { Item("a", 1) }));
            Assert.IsNotNull(UserDataManager.Instance.GetUser(8));
            Assert.AreEqual(1, BagManager.Instance.Items().Length);
            Deliver(Replies.Make<BaseDto>("useritems-tests", G.C7, G.SuccessStatus, 0, G.UserEntryKey, new Hashtable { { G.UserIdKey, 500 } },
                G.ItemListKey, new ArrayList { Item("b", 2) }));
            Assert.IsNotNull(UserDataManager.Instance.GetSelfUser());
            Assert.AreEqual(1, BagManager.Instance.Items().Length, "the own-user action leaves the bag");
        }

        [Test]
        public void AStreamAppendsItsPartsInTheOrderTheyArrive()
        {
            var assembly = new VoiceAssembly(1, 2);
            Assert.IsFalse(assembly.AddPart(1, new[] { 1f, 2f }));
            Assert.IsFalse(assembly.AddPart(5, new[] { 9f }), "a part the stream does not have");
            Assert.IsTrue(assembly.AddPart(0, new[] { 3f }));
            CollectionAssert.AreEqual(new[] { 1f, 2f, 3f }, assembly.samples);
            Assert.IsFalse(new VoiceAssembly(1, -4).AddPart(0, new[] { 1f }), "a negative part count never completes");
        }

        BaseDto Announce(int message, int stream, int part, int parts)
        {
            var table = new Hashtable { { G.VoiceIdKey, message }, { G.VoiceStreamKey, stream }, { G.VoicePartIndexKey, part },
                { G.VoicePartCountKey, parts }, { G.VoiceChunkCountKey, 1 }, { G.VoiceEncodedLengthKey, 0 }, { G.VoiceAddressKey, "voice/" + message + "-" + stream + "-" + part } };
            return Replies.Make<BaseDto>("voice-tests", G.C4, G.SuccessStatus, 0, G.VoiceMessageKey, table);
        }

        static VoiceMessageDto Part(int message, int stream, int part, int chunks)
        {
            return new VoiceMessageDto { MessageId = message, StreamKey = stream, PartIndex = part, ChunkCount = chunks, Owner = AppContext.GetManager() };
        }

        static LoadTask Downloaded(VoiceMessageDto part)
        {
            var task = new LoadTask { result = new byte[0] };
            task.AddListener(part);
            return task;
        }

        [Test]
        public void TwoStreamsOfOneMessageAssembleApartAndCompleteOnce()
        {
            var handler = (VoiceMessageResponseHandler)manager.Handlers.GetHandler("voice-tests");
            Deliver(Announce(3, 1, 0, 2));
            Deliver(Announce(3, 2, 0, 1));
            Assert.AreEqual(2, handler.PendingStreams(3));

            handler.OnPartDownloaded(Downloaded(Part(3, 2, 0, 1)));
            Assert.AreEqual(640, VoiceMessageWindow.LastComplete.Samples.Length, "a one-part stream completes at once");
            Assert.AreEqual(1, handler.PendingStreams(3));
            VoiceMessageWindow.LastComplete = null;

            handler.OnPartDownloaded(Downloaded(Part(3, 1, 1, 1)));
            Assert.IsNull(VoiceMessageWindow.LastComplete);
            handler.OnPartDownloaded(Downloaded(Part(3, 1, 0, 2)));
            Assert.AreEqual(640 * 3, VoiceMessageWindow.LastComplete.Samples.Length);
            Assert.AreEqual(0, handler.PendingStreams(3));

            VoiceMessageWindow.LastComplete = null;
            handler.OnPartDownloaded(Downloaded(Part(3, 1, 1, 1)));
            Assert.IsNull(VoiceMessageWindow.LastComplete, "a part of a completed stream is dropped");
        }
    }

    static class ReplyStatus
    {
        public static T AsError<T>(this T record) where T : BaseDto
        {
            record.Param.SetResult(G.StatusKey, G.ErrorStatus);
            return record;
        }
    }
}
