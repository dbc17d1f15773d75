// The text's generator settings under canvas scaling, its vertices, and the
// font rebuild tracker.
using NUnit.Framework;
using NorvaEngine.UI;
using Text = NorvaEngine.UI.Text;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TextTests
    {
        readonly Made made = new Made();

        [SetUp]
        public void Begin() { EventLog.Lines.Clear(); }

        [TearDown]
        public void DestroyMade()
        {
            made.DestroyAll();
            Canvas.ForceUpdateCanvases();
        }

        Text MakeText(string name, Canvas canvas, Font font)
        {
            GameObject go = made.Keep(new GameObject(name));
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(canvas.transform, false);
            rect.sizeDelta = new Vector2(200f, 50f);
            go.AddComponent<CanvasRenderer>();
            Text text = go.AddComponent<Text>();
            text.font = font;
            return text;
        }

        Canvas MakeCanvas(float scale)
        {
            GameObject go = made.Keep(new GameObject("Canvas"));
            go.AddComponent<RectTransform>();
            Canvas canvas = go.AddComponent<Canvas>();
            canvas.scaleFactor = scale;
            return canvas;
        }

        [TestCase(2f, 28)]
        [TestCase(100f, 1000)]
        public void ADynamicFontsSizeScalesWithTheCanvasUpToAThousand(float scale, int expected)
        {
            Text text = MakeText("Label", MakeCanvas(scale), EngineUIHost.DynamicFont());
            Assert.IsTrue(text.font.dynamic);
            TextGenerationSettings settings = text.BuildGenerationSettings(new Vector2(100f, 50f));
            Assert.AreEqual(expected, settings.fontSize);
            Assert.AreEqual(100f * scale + 0.0001f, settings.generationExtents.x);
        }

        [Test]
        public void TextVerticesComeBackInCanvasUnits()
        {
            Text text = MakeText("Label", MakeCanvas(2f), EngineUIHost.DynamicFont());
            text.text = "Hi";
            Canvas.ForceUpdateCanvases();
            UIVertex[] v = EngineUIHost.Vertices(text.targetRenderer);
            System.Collections.Generic.IList<UIVertex> generated = text.textGenerator.verts;
            Assert.AreEqual(generated.Count, v.Length);
            Assert.Greater(v.Length, 7);
            for (int i = 0; i < v.Length; i++)
                Assert.AreEqual(generated[i].position * 0.5f, v[i].position, "vertex " + i);
        }

        [Test]
        public void SettingTheSameValueMarksNothingAndNullEmpties()
        {
            Text text = MakeText("Label", MakeCanvas(1f), EngineUIHost.DynamicFont());
            text.text = "abc";
            int marks = 0;
            text.AddVerticesDirtyCallback(() => marks++);
            text.fontSize = text.fontSize;
            Assert.AreEqual(0, marks);
            text.text = null;
            Assert.AreEqual("", text.text);
            Assert.AreEqual(1, marks);
            text.text = null;
            Assert.AreEqual(1, marks);
        }

        [Test]
        public void OneRebuildReachesTwoTextsInOrder()
        {
            Font font = made.Keep(new Font("Tracked"));
            Canvas canvas = MakeCanvas(1f);
            Text first = MakeText("First", canvas, font);
            Text second = MakeText("Second", canvas, font);
            FontRebuildTracker.Track(first);
            int firstMarks = 0, secondMarks = 0;
            first.AddLayoutDirtyCallback(() => EventLog.Lines.Add("first"));
            second.AddLayoutDirtyCallback(() => EventLog.Lines.Add("second"));
            first.AddVerticesDirtyCallback(() => firstMarks++);
            second.AddVerticesDirtyCallback(() => secondMarks++);
            font.textureRebuiltCallback();
            Assert.AreEqual("first,second", EventLog.Text());
            Assert.AreEqual(1, firstMarks);
            FontRebuildTracker.Untrack(first);
            FontRebuildTracker.Untrack(second);
            EventLog.Lines.Clear();
            font.textureRebuiltCallback();
            Assert.AreEqual("", EventLog.Text());
            Assert.AreEqual(1, secondMarks);
        }

        [TestCase(TextAnchor.UpperRight, 1f, 1f)]
        [TestCase(TextAnchor.LowerCenter, 0.5f, 0f)]
        [TestCase(TextAnchor.MiddleLeft, 0f, 0.5f)]
        public void AnchorPivots(TextAnchor anchor, float x, float y)
        {
            Assert.AreEqual(new Vector2(x, y), Text.AnchorPivot(anchor));
        }
    }
}
