// The feature request records: every record and action against the keys its list
// says it sends, in order, and the encodings and conditions that the list leaves to
// the values (lists, scaled coordinates, flags, Base64, the adapter step).
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class FeatureRequestTests
    {
        const string UnknownAction = "no-such-action";
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            UserDataManager.Instance.SelfUserId = 4242;
            GameSceneRoot.SceneKind = 0;
            BagManager.Instance.Clear();
        }

        [TearDown]
        public void Shut() { GameWorld.Close(manager); }

        static ArrayList Cases()
        {
            string path = Environment.GetEnvironmentVariable("NORVA_FEATURE_REQUEST_CASES");
            return (ArrayList)JsonUtil.Decode(File.ReadAllText(path));
        }

        static BaseDto NewRecord(string name)
        {
            Type type = typeof(BaseDto).Assembly.GetType(name, true);
            return (BaseDto)Activator.CreateInstance(type);
        }

        static string ActionText(string label)
        {
            return label == null ? UnknownAction : (string)typeof(GameProtocolTable).GetField(label).GetValue(null);
        }

        static List<string> KeysOf(ParamObject p) { return new List<string>(p.ValueTexts.Keys); }

        static ParamObject Build(BaseDto record, string action)
        {
            if (record.ModuleName == null)
                record.ModuleName = "feature";
            record.ActionName = action;
            record.UserId = 77;
            return record.BuildParams();
        }

        [Test]
        public void EveryRecordAndActionSendsTheListedKeysInOrder()
        {
            var failures = new List<string>();
            int checkedCases = 0;
            foreach (Hashtable entry in Cases())
            {
                string name = (string)entry["record"];
                string label = entry["action"] as string;
                var expected = entry["keys"] as ArrayList;
                ParamObject p = Build(NewRecord(name), ActionText(label));
                string what = name + " " + (label ?? "unknown action") + ": ";
                checkedCases++;
                if (expected == null)
                {
                    if (p != null)
                        failures.Add(what + "built " + string.Join(",", KeysOf(p).ToArray()));
                    continue;
                }
                var want = new List<string> { GameProtocolTable.ModuleKey, GameProtocolTable.ActionKey };
                foreach (object key in expected)
                    want.Add((string)key);
                string got = p == null ? "nothing" : string.Join(",", KeysOf(p).ToArray());
                if (got != string.Join(",", want.ToArray()))
                    failures.Add(what + "sent " + got + ", the list says " + string.Join(",", want.ToArray()));
            }
            Assert.Greater(checkedCases, 39);
            CollectionAssert.IsEmpty(failures);
        }

        // coordinate, the value sent: times 100000 in double precision, then up.
        public static readonly object[] CoordinateCases = {
            new object[] { 1.5f, "150000" },
            new object[] { 1.000001f, "100001" },
            new object[] { 0f, "0" },
            new object[] { -2.5f, "-250000" },
        };

        [TestCaseSource("CoordinateCases")]
        public void CoordinatesGoScaledAndRoundedUp(float coordinate, string sent)
        {
            var record = new FeatureRequest38 { par16 = coordinate, par17 = coordinate };
            ParamObject p = Build(record, GameProtocolTable.A1);
            Assert.AreEqual(sent, p.ValueTexts[GameProtocolTable.UserXKey]);
            Assert.AreEqual(sent, p.ValueTexts[GameProtocolTable.UserYKey]);
        }

        [Test]
        public void TheMapWindowsPositionGoesScaled()
        {
            WorldMapWindow.CurrentPosition = new Vector2(1.5f, 0.25f);
            ParamObject p = Build(new FeatureRequest12(), GameProtocolTable.A6);
            Assert.AreEqual("150000", p.ValueTexts[GameProtocolTable.UserXKey]);
            Assert.AreEqual("25000", p.ValueTexts[GameProtocolTable.UserYKey]);
        }

        [Test]
        public void ItemListsJoinIdsAndNumbersAndDropTheLastSeparator()
        {
            var record = new FeatureRequest04 { par3 = new ArrayList {
                new BagItem { id = "hat", uniqueNumber = 18446744073709551615UL }, new BagItem { id = "cap", uniqueNumber = 2 } } };
            Assert.AreEqual("hat|18446744073709551615;cap|2", Build(record, GameProtocolTable.A3).ValueTexts["v"]);
            Assert.AreEqual("", Build(new FeatureRequest04 { par3 = new ArrayList() }, GameProtocolTable.A3).ValueTexts["v"]);
            Assert.AreEqual("", Build(new FeatureRequest22(), GameProtocolTable.A1).ValueTexts["p17"]);
        }

        [Test]
        public void VectorListsPutTheStateRightAfterTheSecondVector()
        {
            var record = new FeatureRequest22();
            record.par1.Add(new BagItem { position = new Vector3(1, 2, 3), rotation = new Vector3(0, 90, 0), placementState = 4 });
            record.par1.Add(new BagItem { placementState = 1 });
            string want = new Vector3(1, 2, 3) + "|" + new Vector3(0, 90, 0) + "4;" + Vector3.zero + "|" + Vector3.zero + "1";
            ParamObject p = Build(record, GameProtocolTable.A1);
            Assert.AreEqual(want, p.ValueTexts["p17"]);
            Assert.IsNull(p.Form);
        }

        [Test]
        public void PlacementsRestartABaggedGroupAndShowItOnTheStage()
        {
            BagItemGroup group = BagManager.Instance.AddGroup("lamp");
            group.count = 3;
            SceneStage.Instance = new SceneStage();
            GameSceneRoot.SceneKind = 7;
            var record = new FeatureRequest04();
            record.par4.Add(new BagItem { id = "l1", name = "lamp", uniqueNumber = 9, placementState = 0 });
            record.par4.Add(new BagItem { id = "t1", name = "table", uniqueNumber = 10, placementState = 2 });
            ParamObject p = Build(record, GameProtocolTable.A6);
            string zero = Vector3.zero.ToString();
            Assert.AreEqual("l1|9|" + zero + "|" + zero + "|0#t1|10|" + zero + "|" + zero + "|2", p.ValueTexts["p17"]);
            Assert.AreEqual("7", p.ValueTexts["p18"]);
            Assert.AreEqual(0, group.count);
            CollectionAssert.AreEqual(new[] { group }, SceneStage.Instance.shownGroups);
            SceneStage.Instance = null;
        }

        // A key the list sends only on a condition: the record, how it is set, the
        // action, the key, the value (null: not sent).
        public static readonly object[] ConditionCases = {
            new object[] { "par12 unset", new FeatureRequest04(), GameProtocolTable.A8, "p21", null },
            new object[] { "par12 set", new FeatureRequest04 { par12 = 0 }, GameProtocolTable.A8, "p21", "0" },
            new object[] { "flag on", new FeatureRequest38 { par14 = true, par12 = 5, par13 = 6 }, GameProtocolTable.A3, "p1", "5" },
            new object[] { "flag on", new FeatureRequest38 { par14 = true, par12 = 5, par13 = 6 }, GameProtocolTable.A3, "p52", null },
            new object[] { "flag off", new FeatureRequest38 { par12 = 5, par13 = 6 }, GameProtocolTable.A3, "p1", null },
            new object[] { "flag off", new FeatureRequest38 { par12 = 5, par13 = 6 }, GameProtocolTable.A3, "p52", "6" },
            new object[] { "par6 off", new FeatureRequest29 { par3 = "x" }, GameProtocolTable.A41, "p96", GameProtocolTable.A1 },
            new object[] { "par6 off", new FeatureRequest29 { par3 = "x" }, GameProtocolTable.A41, "v", null },
            new object[] { "par6 on", new FeatureRequest29 { par3 = "x", par6 = true }, GameProtocolTable.A42, "p96", GameProtocolTable.FlaggedKindText },
            new object[] { "par6 on", new FeatureRequest29 { par3 = "x", par6 = true }, GameProtocolTable.A42, "v", "x" },
            new object[] { "scene 0", new FeatureRequest28 { par1 = "t" }, GameProtocolTable.A2, "p94", null },
            new object[] { "empty texts", new FeatureRequest26 { par12 = "", par13 = "b" }, GameProtocolTable.A13, "100", null },
            new object[] { "empty texts", new FeatureRequest26 { par12 = "", par13 = "b" }, GameProtocolTable.A13, "1", "b" },
            new object[] { "par11 set", new FeatureRequest26 { par11 = "hi" }, GameProtocolTable.A4, "p7", "aGk=" },
            new object[] { "b64 null", new FeatureRequest03(), GameProtocolTable.A2, "p7", "" },
            new object[] { "b64", new FeatureRequest03 { par1 = "Bé" }, GameProtocolTable.A2, "p7", "QsOp" },
            new object[] { "own text", new FeatureRequest20(), UnknownAction, "uid", "4242" },
            new object[] { "code literal", new FeatureRequest39 { par1 = "q" }, GameProtocolTable.A11, "p136", GameProtocolTable.A2 },
        };

        [TestCaseSource("ConditionCases")]
        public void ConditionalKeysFollowTheirCondition(string how, BaseDto record, string action, string key, string value)
        {
            ParamObject p = Build(record, action);
            string sent;
            p.ValueTexts.TryGetValue(key, out sent);
            Assert.AreEqual(value, sent, how);
        }

        [Test]
        public void TheSceneKind16SendsTheText()
        {
            GameSceneRoot.SceneKind = 16;
            ActivityStateManager.Instance.StateValue = 8;
            ParamObject p = Build(new FeatureRequest28 { par1 = "t", par2 = 1L << 40 }, GameProtocolTable.A2);
            CollectionAssert.AreEqual(new[] { "m", "a", "p92", "p93", "p94" }, KeysOf(p));
            Assert.AreEqual("1099511627776", p.ValueTexts["p92"]);
            Assert.AreEqual("8", p.ValueTexts["p93"]);
        }

        [Test]
        public void APetPairStandsInForBothPetIds()
        {
            var pair = new PetPairData { first = new PetData { petId = 11 }, second = new PetData { petId = 12 } };
            var record = new FeatureRequest15 { par2 = pair, par6 = 1, par9 = 2 };
            ParamObject p = Build(record, GameProtocolTable.A10);
            Assert.AreEqual("11", p.ValueTexts["p5"]);
            Assert.AreEqual("12", p.ValueTexts["p52"]);
            Assert.AreEqual(11, record.par6);
            // Without a pair the ids stay and go as they are.
            p = Build(new FeatureRequest15 { par6 = 1, par9 = 2 }, GameProtocolTable.A11);
            Assert.AreEqual("1", p.ValueTexts["p5"]);
            Assert.AreEqual("2", p.ValueTexts["p52"]);
        }

        [Test]
        public void TheSelectedActorsValueGoesOnlyWhenItsFlagIsSet()
        {
            var actor = new ActorController { data = new ActorData { value = 31 } };
            ActorManager.Instance.Selected = actor;
            Assert.IsFalse(Build(new FeatureRequest35(), GameProtocolTable.A4).ValueTexts.ContainsKey("p5"));
            actor.data.flag = true;
            Assert.AreEqual("31", Build(new FeatureRequest35(), GameProtocolTable.A4).ValueTexts["p5"]);
            ActorManager.Instance.Selected = null;
        }

        [Test]
        public void TwoActionsOfOneCaseSendTheSame()
        {
            var texts = new List<string>();
            foreach (string action in new[] { GameProtocolTable.A2, GameProtocolTable.A3, GameProtocolTable.A4, GameProtocolTable.A5 })
                texts.Add(string.Join(",", KeysOf(Build(new FeatureRequest12 { par1 = 3 }, action)).ToArray()) + "=" +
                    Build(new FeatureRequest12 { par1 = 3 }, action).ValueTexts["p1"]);
            CollectionAssert.AreEqual(new[] { "m,a,p1=3", "m,a,p1=3", "m,a,p1=3", "m,a,p1=3" }, texts);
            Assert.IsNull(Build(new FeatureRequest05(), GameProtocolTable.A2));
            Assert.AreEqual(GameProtocolTable.M05, new FeatureRequest05().ModuleName);
        }
    }
}
