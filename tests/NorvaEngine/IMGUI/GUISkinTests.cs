// A skin's style table: names found whatever their case, twenty default styles
// for a skin that has none, the one red error style for unknown names, and the
// font a current skin installs; and the checked wrappers a style lends out.
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUISkinTests
    {
        static GUISkin NewSkin() { return (GUISkin)ScriptableObject.CreateInstance(typeof(GUISkin)); }

        [Test]
        public void NamesIgnoreCase()
        {
            GUISkin skin = NewSkin();
            Assert.AreSame(skin.button, skin.FindStyle("BUTTON"));
            Assert.AreSame(skin.FindStyle("textfield"), skin.FindStyle("TextField"));
            Assert.AreEqual("button", skin.button.name);
        }

        [Test]
        public void EmptySkinGetsTwentyDefaultStyles()
        {
            GUISkin skin = NewSkin();
            int count = 0;
            var styles = skin.GetEnumerator();
            while (styles.MoveNext())
            {
                Assert.IsNotNull(styles.Current);
                ++count;
            }
            Assert.AreEqual(20, count);
        }

        [Test]
        public void CustomStylesAreFoundByTheirNames()
        {
            GUISkin skin = NewSkin();
            GUIStyle custom = new GUIStyle();
            custom.name = "Badge";
            skin.customStyles = new[] { null, custom };
            Assert.AreSame(custom, skin.FindStyle("badge"));
        }

        [Test]
        public void StringNamesAStyleOfTheCurrentSkin()
        {
            FieldInfo currentField = typeof(GUISkin).GetField("current", BindingFlags.NonPublic | BindingFlags.Static);
            object saved = currentField.GetValue(null);
            GUISkin skin = NewSkin();
            GUIStyle custom = new GUIStyle();
            custom.name = "Badge";
            skin.customStyles = new[] { custom };
            typeof(GUISkin).GetMethod("MakeCurrent", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(skin, null);
            GUIStyle named = "badge";
            Assert.AreSame(custom, named);
            Assert.AreEqual("GUIStyle 'Badge'", named.ToString());

            currentField.SetValue(null, null);
            GUIStyle orphan = null;
            var lines = ScriptLog.Lines(() => orphan = "badge");
            // The skin that was current comes back with its font.
            if (saved != null)
                typeof(GUISkin).GetMethod("MakeCurrent", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(saved, null);
            Assert.AreEqual(Color.red, orphan.normal.textColor, "the error style");
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Error, lines[0].type);
        }

        [Test]
        public void UnknownNameGivesTheRedErrorStyle()
        {
            GUISkin skin = NewSkin();
            Assert.IsNull(skin.FindStyle("nothing"));
            GUIStyle first = null, second = null;
            var lines = ScriptLog.Lines(() => { first = skin.GetStyle("nothing"); second = skin.GetStyle("Nothing"); });
            Assert.AreSame(first, second);
            Assert.AreEqual(Color.red, first.normal.textColor);
            Assert.IsTrue(first.stretchHeight);
            Assert.AreEqual(2, lines.Count);
            StringAssert.Contains("'nothing'", lines[0].message);
            Assert.AreEqual(LogType.Warning, lines[0].type);
        }

        [Test]
        public void DestroyedSkinFindsNothing()
        {
            GUISkin skin = NewSkin();
            Object.DestroyImmediate(skin);
            GUIStyle found = new GUIStyle();
            var lines = ScriptLog.Lines(() => found = skin.FindStyle("button"));
            Assert.IsNull(found);
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Error, lines[0].type);
        }

        [Test]
        public void OnlyTheFirstBuiltinSkinCanExist()
        {
            Assert.IsNull(GUIUtility.GetBuiltinSkin(1));
            Assert.IsNull(GUIUtility.GetBuiltinSkin(2));
            Assert.IsNull(GUIUtility.GetBuiltinSkin(-1));
        }

        [Test]
        public void BorrowedStateOfACleanedStyleRaises()
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState normal = style.normal;
            normal.textColor = Color.red;
            Assert.AreEqual(Color.red, style.normal.textColor);
            typeof(GUIStyle).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(style, null);
            var error = Assert.Throws<System.NullReferenceException>(() => { Color c = normal.textColor; });
            StringAssert.Contains("GetRef", error.Message);
        }

        [Test]
        public void BorrowedOffsetOfACleanedStyleRaises()
        {
            GUIStyle style = new GUIStyle();
            RectOffset margin = style.margin;
            margin.left = 4;
            Assert.AreEqual(4, style.margin.left);
            Assert.AreEqual(0, style.padding.left, "each offset is its own record");
            typeof(GUIStyle).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(style, null);
            var error = Assert.Throws<System.NullReferenceException>(() => { int left = margin.left; });
            StringAssert.Contains("GetRef", error.Message);
        }
    }
}
