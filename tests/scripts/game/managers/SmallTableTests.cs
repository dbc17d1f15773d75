// The small tables beside the user registry: growth stages by level, the two
// privileges against the server time with the callback left for the next user
// update, the saved sign-in pair in the sealed store, the two reward tiers, the
// item-linked and auxiliary tables, and the three-state texts.
using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SmallTableTests
    {
        const int Self = 500;
        const string Module = "small-table-tests";
        static readonly DateTime Now = new DateTime(2026, 5, 1, 12, 0, 0);
        DateTime savedServerTime;

        static UserDataManager Users { get { return UserDataManager.Instance; } }

        [SetUp]
        public void Open()
        {
            savedServerTime = RecordBase.ServerTime;
            RecordBase.ServerTime = Now;
            Users.Clear();
            Users.SelfUserId = Self;
            PrivilegeManager.Instance.PendingCallback = null;
            PrivilegeManager.Instance.PendingTarget = null;
            MainHudWindow.Instance = null;
            MainHudWindow.Mode = 0;
            TestItems.Configure("i1", "i7", "a", "b", "c", "x", "bed", "bed0", "bed1", "bed2", "old", "2A100005");
        }

        [TearDown]
        public void Shut()
        {
            RecordBase.ServerTime = savedServerTime;
            Users.Clear();
            Users.SelfUserId = 0;
            PrivilegeManager.Instance.PendingCallback = null;
            MainHudWindow.Instance = null;
            MainHudWindow.Mode = 0;
            GrowthStageTable.Release();
        }

        [TestCase(-3, 1)]
        [TestCase(10, 1)]
        [TestCase(11, 2)]
        [TestCase(15, 2)]
        [TestCase(16, 3)]
        [TestCase(20, 3)]
        [TestCase(21, 4)]
        [TestCase(24, 4)]
        [TestCase(25, 5)]
        [TestCase(99, 5)]
        public void LevelsMapToGrowthStages(int level, int stage) { Assert.AreEqual(stage, GrowthStageTable.StageForLevel(level)); }

        [Test]
        public void TheGrowthStageTableLoadsItsRecords()
        {
            GrowthStageTable.Load("<stages><!-- the first two -->\n<s stage=\"1\" param1=\"7\" param2=\"8\" limit1=\"10\" limit2=\"20\" "
                + "limit3=\"30\" limit4=\"40\" other=\"x\"/><s stage=\"2\" limit4=\"\"/><s param1=\"3\"/></stages>");
            GrowthStageTable table = GrowthStageTable.Instance;
            GrowthStageRecord first = table.GetRecordForLevel(10);
            Assert.AreEqual(new[] { 1, 7, 8, 10, 20, 30, 40 },
                new[] { first.stage, first.param1, first.param2, first.limit1, first.limit2, first.limit3, first.limit4 });
            Assert.AreEqual(0, table.GetRecord(2).limit4);
            Assert.AreEqual(3, table.GetRecord(0).param1, "no stage attribute files under stage 0");
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => Assert.IsNull(table.GetRecordForLevel(30)));
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Log, "stage 5"));
            Assert.Throws<ArgumentException>(() => GrowthStageTable.Load("<stages><s stage=\"1\"/><s stage=\"1\"/></stages>"));
            GrowthStageTable.Release();
            Assert.IsFalse(GrowthStageTable.Instance.Contains(1));
        }

        static UserData OwnUserWithPrivileges(byte kindA, DateTime expiryA, byte kindB, DateTime expiryB)
        {
            var self = new UserData { detailByte1 = kindA, detailDate3 = expiryA, detailByte2 = kindB, detailDate4 = expiryB };
            self.SetIdText(Self.ToString());
            Users.AddUser(Self, self);
            return self;
        }

        // kind A, A's expiry from now in seconds, kind B, B's; then A expired, B
        // expired, A flag 2, B flag 2, B flag 1.
        [TestCase(3, 60, 3, 60, false, false, true, true, true)]
        [TestCase(1, 0, 2, 0, false, false, false, true, false)]
        [TestCase(2, -1, 1, 60, true, false, false, false, true)]
        [TestCase(3, 60, 3, -1, false, true, true, false, false)]
        [TestCase(0, 60, 0, 60, false, false, false, false, false)]
        public void PrivilegesHoldUntilTheServerTimePassesTheirExpiry(int kindA, int secondsA, int kindB, int secondsB, bool aExpired,
            bool bExpired, bool aFlag2, bool bFlag2, bool bFlag1)
        {
            OwnUserWithPrivileges((byte)kindA, Now.AddSeconds(secondsA), (byte)kindB, Now.AddSeconds(secondsB));
            Assert.AreEqual(new[] { aExpired, bExpired, aExpired || bExpired, aFlag2, bFlag2, bFlag1 },
                new[] { PrivilegeManager.IsPrivilegeAExpired(), PrivilegeManager.IsPrivilegeBExpired(),
                    PrivilegeManager.IsAnyPrivilegeExpired(), PrivilegeManager.HasPrivilegeAFlag2(), PrivilegeManager.HasPrivilegeBFlag2(),
                    PrivilegeManager.HasPrivilegeBFlag1() });
        }

        [Test]
        public void WithoutAnOwnUserNoPrivilegeTestHolds()
        {
            Assert.IsFalse(PrivilegeManager.IsPrivilegeAExpired() || PrivilegeManager.IsPrivilegeBExpired()
                || PrivilegeManager.IsAnyPrivilegeExpired() || PrivilegeManager.HasPrivilegeAFlag2() || PrivilegeManager.HasPrivilegeBFlag2()
                || PrivilegeManager.HasPrivilegeBFlag1());
        }

        [Test]
        public void ThePendingCallbackRunsOnceAfterTheNextUserUpdate()
        {
            AppManager manager = GameWorld.NewManager(null);
            try
            {
                manager.Handlers.Register(Module, typeof(UserResponseHandler));
                IResponseHandler handler = manager.Handlers.GetHandler(Module);
                var window = new object();
                var runs = new List<object>();
                PrivilegeManager.Instance.SetPending(window, argument => runs.Add(PrivilegeManager.Instance.PendingTarget));
                Assert.AreEqual(3, MainHudWindow.Mode);
                for (int update = 0; update < 2; update++)
                {
                    var record = new BaseDto { ModuleName = Module, ActionName = GameProtocolTable.A3, Param = new ParamObject() };
                    record.Param.SetResult(GameProtocolTable.StatusKey, GameProtocolTable.SuccessStatus);
                    handler.HandleResponse(record);
                }
                CollectionAssert.AreEqual(new[] { window }, runs);
                Assert.IsNull(PrivilegeManager.Instance.PendingCallback);
            }
            finally
            {
                GameWorld.Close(manager);
            }
        }

        [Test]
        public void RefreshingTheMainScreenNeedsItOpen()
        {
            PrivilegeManager.RefreshMainHud();
            MainHudWindow.Instance = new MainHudWindow();
            PrivilegeManager.RefreshMainHud();
            Assert.AreEqual(1, MainHudWindow.Instance.Refreshes);
        }

        static int GrepExitCode(string text, string folder)
        {
            var grep = new System.Diagnostics.ProcessStartInfo("grep", "-rqF -- \"" + text + "\" \"" + folder + "\"") { UseShellExecute = false };
            using (var process = System.Diagnostics.Process.Start(grep))
            {
                process.WaitForExit();
                return process.ExitCode;
            }
        }

        [Test]
        public void TheSavedSignInPairLivesSealed()
        {
            const string Credential = "pw-7f3a";
            // The manager sets up the device folders the sealed store lives in.
            AppManager manager = GameWorld.NewManager(null);
            try
            {
                SignInPairRoundTrip(Credential);
            }
            finally
            {
                GameWorld.Close(manager);
            }
        }

        static void SignInPairRoundTrip(string credentialText)
        {
            SavedSignIn saved = SavedSignIn.Instance;
            string account = null, credential = null;
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => {
                saved.Save(null, credentialText);
                saved.Read(out account, out credential);
            });
            Assert.AreEqual("", account);
            Assert.AreEqual(credentialText, credential);
            Assert.IsTrue(saved.HasSavedSignIn(null));
            foreach (ScriptLog.Line line in lines)
                StringAssert.DoesNotContain(credentialText, line.message);
            Assert.AreEqual(1, GrepExitCode(credentialText, DeviceService.contentBasePath), "grep finds it in no file");
            Assert.IsFalse(UserDataManager.HasStoredLoginTexts(), "the account text is empty");
            saved.Clear();
            saved.Read(out account, out credential);
            Assert.AreEqual(new[] { "", "" }, new[] { account, credential });
            Assert.IsFalse(saved.HasSavedSignIn(null));
        }

        static void ResetTiers()
        {
            TierRewardManager tiers = TierRewardManager.Instance;
            tiers.TierOneEntries.Clear();
            tiers.TierTwoEntries.Clear();
            tiers.TierOneTaken = false;
            tiers.TierTwoTaken = false;
        }

        [Test]
        public void TierRowsFileByTierAndMergeAcrossLoads()
        {
            ResetTiers();
            TierRewardManager tiers = TierRewardManager.Instance;
            tiers.LoadTableText("<rows><r tier=\"1\" id=\"4\" text=\"two\\nlines\"/><r id=\"5\" text=\"no tier\"/>"
                + "<r tier=\"2\" id=\"6\" other=\"x\"/></rows>");
            tiers.LoadTable("<rows><r tier=\"1\" id=\"4\" text=\"again\"/><r tier=\"1\" id=\"7\"/></rows>");
            tiers.LoadTable(42);
            CollectionAssert.AreEquivalent(new[] { 4, 7 }, tiers.TierOneEntries.Keys);
            CollectionAssert.AreEquivalent(new[] { 5, 6 }, tiers.TierTwoEntries.Keys);
            Assert.AreEqual("again", tiers.TierOneEntries[4].Text, "a later row of an id replaces the earlier");
            Assert.AreEqual("", tiers.TierOneEntries[7].Text);
            Assert.AreEqual(0, tiers.TierTwoEntries[5].Tier);
            tiers.LoadTableText("<rows><r tier=\"1\" id=\"8\" text=\"two\\nlines\"/></rows>");
            Assert.AreEqual("two\nlines", tiers.TierOneEntries[8].Text);
            ResetTiers();
        }

        // the claimed flag, the own user's values (none: no own user), then the answers.
        [TestCase(false, -1, -1, false, false)]
        [TestCase(false, 1, 0, true, false)]
        [TestCase(false, 2, 1, false, true)]
        [TestCase(true, 0, 0, true, true)]
        public void ATierIsTakenByItsClaimOrByTheOwnRecord(bool claimed, int valueOne, int valueTwo, bool oneTaken, bool twoTaken)
        {
            ResetTiers();
            if (valueOne >= 0)
            {
                var self = new UserData { detailValue5 = valueOne, detailValue6 = valueTwo };
                self.SetIdText(Self.ToString());
                Users.AddUser(Self, self);
            }
            TierRewardManager tiers = TierRewardManager.Instance;
            tiers.TierOneTaken = claimed;
            tiers.TierTwoTaken = claimed;
            Assert.AreEqual(new[] { oneTaken, twoTaken }, new[] { tiers.IsTierOneTaken(), tiers.IsTierTwoTaken() });
            ResetTiers();
        }

        [Test]
        public void TheClaimsItemsJoinTheOwnBag()
        {
            BagManager.Instance.Clear();
            var p = new ParamObject();
            p.SetResult(GameProtocolTable.ItemListKey, new System.Collections.ArrayList {
                new System.Collections.Hashtable { { GameProtocolTable.ItemIdKey, "2A100005" } }, "not an item" });
            TierRewardManager.Instance.ParseRewardItems(p);
            TierRewardManager.Instance.ParseRewardItems(null);
            BagItem[] items = BagManager.Instance.Items();
            Assert.AreEqual(1, items.Length);
            Assert.AreEqual(Self.ToString(), items[0].ownerIdText);
            BagManager.Instance.Clear();
        }

        [Test]
        public void ItemLinkedTablesLoadAndLookUp()
        {
            ItemTableManager.Release();
            ItemTableManager tables = ItemTableManager.Instance;
            tables.LoadTableA("<t><r rid=\"1\" id=\"2A100005\" value=\"4000000000\" num=\"3\" month=\"5\" x=\"y\"/></t>");
            tables.LoadTableB("<t><r rid=\"1\" id=\"a,b\" num=\"2\" month=\"1\"/><r rid=\"2\" id=\"c\" num=\"2\" month=\"3\"/>"
                + "<r rid=\"3\" id=\"d\" num=\"2\" month=\"12\"/><r rid=\"4\" id=\"e\" num=\"7\" month=\"12\"/></t>");
            tables.LoadRangeRows("<t><r rid=\"5\" p5=\"6\" id=\"r\" value=\"7\"/></t>");
            tables.LoadTripleRows("<t><r rid=\"6\" p5=\"1\" extra=\"2\" id=\"t\" value=\"3\"/></t>");
            tables.LoadDetailRows("<t><r rid=\"7\" id=\"d\" value=\"9\" dnum=\"4\" costs=\"x_2,,y,z_3\" name=\"Detail\"/></t>");
            Assert.AreEqual(4000000000u, tables.GetTableARow(1).Value);
            Assert.AreEqual("a", tables.GetTableBRow(1).ItemId, "a list names its first item");
            Assert.AreEqual(7, tables.GetRangeRow(5).Value);
            Assert.AreEqual(2, tables.GetTripleRow(6).ExtraNumber);
            ItemDetailRow detail = tables.GetDetailRow(7);
            CollectionAssert.AreEquivalent(new Dictionary<string, int> { { "x", 2 }, { "z", 3 } }, detail.Costs);
            Assert.AreSame(detail, tables.GetDetailList()[0]);
            Assert.IsNull(tables.GetTableARow(2));
            Assert.Throws<FormatException>(() => tables.LoadRangeRows("<t><r rid=\"8\" value=\"x\"/></t>"));

            Func<DateTime> clock = CommonUtil.LocalClock;
            try
            {
                CommonUtil.LocalClock = () => new DateTime(2026, 5, 10);
                Assert.AreEqual("d", tables.GetRowOfMonth(2).ItemId, "no list of May: the latest month's");
                Assert.IsNull(tables.GetRowOfMonth(9));
                CommonUtil.LocalClock = () => new DateTime(2026, 3, 10);
                Assert.AreEqual("c", tables.GetRowOfMonth(2).ItemId);
            }
            finally
            {
                CommonUtil.LocalClock = clock;
            }

            RecordBase.ServerTime = new DateTime(2026, 5, 31);
            tables.Marks.DayFlags = new int[30];
            Assert.IsFalse(tables.IsTodayMarked());
            tables.Marks.DayFlags = new int[31];
            tables.Marks.DayFlags[30] = 1;
            Assert.IsTrue(tables.IsTodayMarked());

            Assert.AreEqual(0, tables.GetLevelValue(), "no own user");
            var self = new UserData();
            self.SetIdText(Self.ToString());
            Users.AddUser(Self, self);
            self.Level = 12;
            Assert.AreEqual(tables.LevelValues[6], tables.GetLevelValue());
            self.Level = 3;
            Assert.AreEqual(tables.LevelValues[2], tables.GetLevelValue());
            ItemTableManager.Release();
            Assert.IsNull(ItemTableManager.Instance.GetDetailRow(7));
        }

        [Test]
        public void AuxiliaryTablesReplaceTheirRowsOnEachLoad()
        {
            TableConfigManager tables = TableConfigManager.Instance;
            tables.LoadRateTable("<t><r id=\"1\" a2=\"old\" a3=\"5\"/><r id=\"9\" a3=\"1\"/></t>");
            tables.LoadRateTable("<t><r id=\"1\" a2=\"one\" a3=\"5\"/><!-- note --><r id=\"2\" a3=\"-10\"/><r/></t>");
            tables.LoadRateTable(null);
            Assert.AreEqual("one", tables.GetRate(1).name);
            Assert.AreEqual(new[] { 0.05f, -0.1f }, new[] { tables.GetRate(1).rate, tables.GetRate(2).rate });
            Assert.IsNull(tables.GetRate(9), "only the second text's rows stay");
            Assert.IsNotNull(tables.GetRate(0), "a row without an id goes under 0");
            tables.LoadTextTable("<t><r id=\"3\" a2=\"first\" a3=\"second\"/></t>");
            RateTextPair pair = tables.GetRateTextPair(3, 1);
            Assert.AreEqual(new object[] { "second", "one" }, new object[] { pair.Text.secondText, pair.Rate.name });
            RateTextPair none = tables.GetRateTextPair(77, 78);
            Assert.IsNotNull(none);
            Assert.IsNull(none.Rate ?? (object)none.Text);
            tables.LoadIdListTable("<t><r id=\"1\" a2=\"3,1,2\"/><r id=\"2\" a2=\"\"/></t>");
            Assert.AreEqual(new[] { 3, 1, 2 }, tables.GetIdList(1).values);
            Assert.IsNull(tables.GetIdList(2).values);
            tables.LoadValueMapTable("<t><r id=\"1\" a2=\"m\" a3=\"a_1,b_2_9\"/></t>");
            CollectionAssert.AreEquivalent(new Dictionary<string, int> { { "a", 1 }, { "b", 2 } }, tables.GetValueMap(1).values);
            Assert.Throws<FormatException>(() => tables.LoadValueMapTable("<t><r id=\"4\"/><r id=\"5\" a3=\"a\"/><r id=\"6\"/></t>"));
            Assert.IsNotNull(tables.GetValueMap(4));
            Assert.IsNull(tables.GetValueMap(6));
            tables.LoadGradePriceTable("<t><r id=\"4\" a2=\"1\" a3=\"300\"/></t>");
            Assert.AreEqual(300, tables.GetGradePrice(4).price);
            Assert.Throws<FormatException>(() => tables.LoadGradePriceTable("<t><r id=\"x\"/></t>"));
        }

        [TestCase(0x21203005, "21204005")]
        [TestCase(0x31a02105, "21203005")]
        [TestCase(0x212FE001, "212ff001")]
        [TestCase(0x212FF001, null)]
        public void TheNextGradesCode(int code, string next)
        {
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => Assert.AreEqual(next, TableConfigManager.NextGradeCode(code)));
            Assert.AreEqual(next == null, GameWorld.Contains(lines, LogType.Warning, "top grade"));
        }

        [TestCase(0, "", "")]
        [TestCase(1, "StreetUI.0334|Street.0341", "StreetUI.0333")]
        [TestCase(2, "StreetUI.0336|Street.0341", "StreetUI.0335")]
        [TestCase(3, "", "")]
        [TestCase(-1, "", "")]
        public void StatesHaveTheirLabelAndName(int state, string labelKeys, string nameKey)
        {
            string label = "";
            if (labelKeys != "")
            {
                string[] keys = labelKeys.Split('|');
                label = LocalizedText.LookupText(keys[0]) + StateTextHelper.LabelSeparator + LocalizedText.LookupText(keys[1]);
            }
            Assert.AreEqual(label, StateTextHelper.Instance.GetStateLabel(state));
            Assert.AreEqual(nameKey == "" ? "" : LocalizedText.LookupText(nameKey), StateTextHelper.Instance.GetStateName(state));
        }
    }
}
