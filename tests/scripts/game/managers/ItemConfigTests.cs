// The item configuration: entries from the item table with their category's own
// values, texts and extra records, exact-text ids, and the rows that end a load.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using I = ItemConfigManager;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ItemConfigTests
    {
        static ItemConfigManager Config { get { return ItemConfigManager.Instance; } }

        [SetUp]
        public void Empty() { Config.Clear(); }

        [TearDown]
        public void EmptyAgain() { Config.Clear(); }

        static string Row(string id, params string[] attributes)
        {
            var row = new System.Text.StringBuilder("<i " + I.IdAttr + "=\"" + id + "\"");
            for (int i = 0; i < attributes.Length; i += 2)
                row.Append(" " + attributes[i] + "=\"" + attributes[i + 1] + "\"");
            return row.Append("/>").ToString();
        }

        static StdItem Load(string id, params string[] attributes)
        {
            Config.LoadItemConfigs("<items>" + Row(id, attributes) + "</items>");
            return Config.GetItemConfig(id);
        }

        [Test]
        public void TheIdGivesTheCodeCategoryAndKindAsAnExactText()
        {
            Config.LoadItemConfigs("<items>" + Row("2A100005", I.TimeLimitAttr, "7") + Row("2a100005") + "</items>");
            StdItem upper = Config.GetItemConfig("2A100005");
            Assert.AreEqual(new[] { 0x2A100005, 2, 161, 7 }, new[] { upper.code, upper.category, upper.kind, upper.timeLimit });
            StdItem lower = Config.GetItemConfig("2a100005");
            Assert.AreNotSame(upper, lower);
            Assert.AreEqual(upper.code, lower.code);
            Assert.AreEqual(0, lower.timeLimit);
            Assert.AreEqual("2A100005", upper.modelName, "no model falls back to the id");
            Assert.IsNull(Config.GetItemConfig(""));
            Assert.IsNull(Config.GetItemConfig(null));
            Assert.IsNull(Config.GetItemConfig("2A100006"));
            Assert.IsTrue(Config.HasItemConfig("2a100005"));
            Assert.IsFalse(Config.HasItemConfig("2A100006"));
        }

        [TestCase("40100001", "cup_1.5", "cup", 1.5f)]
        [TestCase("40100001", "cup", "cup", 1f)]
        [TestCase("10100001", "cup_1.5", "cup_1.5", 1f)]
        public void ACategoryFourIconCarriesItsScale(string id, string icon, string name, float scale)
        {
            StdItem item = Load(id, I.IconAttr, icon, I.ModelAttr, "cup.model");
            Assert.AreEqual(name, item.iconName);
            Assert.AreEqual(scale, item.iconScale);
            Assert.AreEqual("cup.model", item.modelName);
        }

        [Test]
        public void ACategoryFourSpecResolvesItsExtras()
        {
            Config.LoadItemExtras("<x><e rid=\"7\" v1=\"1\" v2=\"2\" v3=\"3\"/><e rid=\"7\" v1=\"11\"/><e rid=\"8\"/></x>");
            Assert.AreEqual(11, Config.GetItemExtra(7).Value1, "the later record wins");
            Assert.AreEqual(7, Config.GetItemExtra(7).RefId);
            StdItem placed = Load("40100001", I.SpecAttr, "1,7,9_1_4_300_0.25_(1,2,3)_(4,5,6)");
            Assert.IsTrue(placed.category4Flag);
            Assert.AreEqual(2, placed.extras.Length);
            Assert.AreSame(Config.GetItemExtra(7), placed.extras[0]);
            Assert.IsNull(placed.extras[1], "an id without a record");
            Assert.IsTrue(placed.category4Switch);
            Assert.AreEqual(4, placed.category4Number);
            Assert.AreEqual(44, placed.category4Byte, "the low 8 bits");
            Assert.AreEqual(0.25f, placed.heightOffset);
            Assert.AreEqual(new Vector3(4, 5, 6), placed.offsetB);
            StdItem none = Load("40100002", I.SpecAttr, "0_0_0_0_0_(0,0,0)_(0,0,0)");
            Assert.IsFalse(none.category4Flag);
            Assert.AreEqual(0, none.extras.Length);
            StdItem six = Load("40100003", I.SpecAttr, "1,7_1_4_3_2_(1,2,3)");
            Assert.IsNull(six.extras);
            Assert.AreEqual(0f, six.heightOffset);
        }

        [Test]
        public void CategoryTwoSpecsByKind()
        {
            Assert.AreEqual(12, Load("20500001", I.SpecAttr, "12").category2Value);
            Assert.AreEqual(0.0012f, Load("21200001", I.SpecAttr, "12").ratio);
            StdItem range = Load("20100001", I.SpecAttr, "x_3_9");
            Assert.AreEqual(new[] { 3, 9 }, new[] { range.category2First, range.category2Second });
            List<ScriptLog.Line> lines = GameWorld.LoggedFully(() => Load("20100002", I.SpecAttr, "3_9"));
            Assert.IsTrue(GameWorld.Contains(lines, LogType.Error, I.BadRangeMessage + "20100002"));
            Assert.AreEqual(0, Config.GetItemConfig("20100002").category2First);
            Assert.Throws<FormatException>(() => Load("20100003", I.SpecAttr, "0_3_nine"));
            Assert.IsFalse(Config.HasItemConfig("20100003"));
        }

        [Test]
        public void CategoryFourParamsByKind()
        {
            Assert.AreEqual(new[] { "a", "", "b" }, Load("41700001", I.ParamAttr, "a,,b").paramList);
            StdItem photo = Load("41B00001", I.ParamAttr, "258_640_480_0.5_2");
            Assert.AreEqual(new[] { 2, 640, 480 }, new[] { (int)photo.category4Byte, photo.kind27ValueA, photo.kind27ValueB });
            Assert.AreEqual(new[] { 0.5f, 2f }, new[] { photo.kind27FactorA, photo.kind27FactorB });
            Assert.AreEqual(-1, photo.useLimit);
            StdItem link = Load("42A00001", I.ParamAttr, "3_4#2");
            Assert.AreEqual(new object[] { 3, 4, false, true }, new object[] { link.linkFirst, link.linkSecond, link.linkFlag1, link.linkFlag2 });
            StdItem plainLink = Load("42B00001", I.ParamAttr, "5_6");
            Assert.AreEqual(new[] { 5, 6 }, new[] { plainLink.linkFirst, plainLink.linkSecond });
            StdItem uses = Load("40100001", I.ParamAttr, "30");
            Assert.AreEqual(30, uses.useLimit);
            Assert.AreEqual("30", uses.paramText);
            Assert.AreEqual(-1, Load("10100001", I.ParamAttr, "30").useLimit, "other categories only keep the text");
        }

        [Test]
        public void OtherCategoriesAndTheSharedAttributes()
        {
            StdItem wearable = Load("10100001", I.SpecAttr, "1_2_3_4,hat#cap", I.KindRefsAttr, "1_2,bad,3_4_5,6_7", I.PairAttr, "8_9",
                I.CountModeAttr, "2", I.StackSizeAttr, "5", I.OptionFlagAttr, "1", I.Param5Attr, "5", I.Param6Attr, "6", I.Param7Attr, "7",
                I.PictureAttr, "hat.png");
            Assert.AreEqual(new[] { 1, 2, 3, 4 }, wearable.category1Values);
            Assert.AreEqual(new[] { "hat", "cap" }, wearable.category1Names);
            Assert.AreEqual(new[] { 1, 2, 6, 7 },
                new[] { wearable.kindRefs[0].First, wearable.kindRefs[0].Second, wearable.kindRefs[1].First, wearable.kindRefs[1].Second });
            Assert.AreEqual(2, wearable.kindRefs.Count);
            Assert.AreEqual(new[] { 8, 9 }, new[] { wearable.singlePair.First, wearable.singlePair.Second });
            Assert.AreEqual(new[] { 2, 5, 5, 6, 7 }, new[] { wearable.countMode, wearable.stackSize, wearable.param5, wearable.param6, wearable.param7 });
            Assert.IsTrue(wearable.optionFlag);
            Assert.AreEqual("hat.png", wearable.pictureName);
            StdItem card = Load("60100001", I.SpecAttr, "9_text");
            Assert.AreEqual(9, card.category6Value);
            Assert.AreEqual("text", card.category6Text);
            Assert.AreEqual("seven", Load("70000001", I.SpecAttr, "seven").category7Text);
            Assert.AreEqual(0, Load("30100001", I.SpecAttr, "1_2").category2Value);
        }

        [Test]
        public void TextsAreTheirOwnTable()
        {
            Config.LoadItemTexts("<t><r id=\"2A100005\" name=\"Ball\" desc=\"Round\"/><r id=\"9\" name=\"Nine\"/></t>");
            Assert.AreEqual("Ball", Config.GetItemText("2A100005").Name);
            Assert.AreEqual("Round", Config.GetItemText("2A100005").Description);
            Assert.IsNull(Config.GetItemText("9").Description);
            Assert.IsNull(Config.GetItemText("2a100005"));
            Assert.IsNull(Config.GetItemConfig("2A100005"), "a text row is no entry");
        }

        // The rows before the fault stay; the rest of the table is not read.
        [TestCase("<items><i id=\"1\"/><!-- note --><i id=\"2\"/></items>")]
        [TestCase("<items><i id=\"1\"/><i model=\"m\"/><i id=\"2\"/></items>")]
        [TestCase("<items><i id=\"1\"/><i spec=\"x\" id=\"40100001\"/><i id=\"2\"/></items>")]
        [TestCase("<items><i id=\"1\"/><i id=\"zz\"/><i id=\"2\"/></items>")]
        public void AFaultyRowEndsTheLoad(string xml)
        {
            Assert.Catch<Exception>(() => Config.LoadItemConfigs(xml));
            Assert.IsTrue(Config.HasItemConfig("1"));
            Assert.IsFalse(Config.HasItemConfig("2"));
        }
    }
}
