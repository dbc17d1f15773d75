// The canvas rebuild registry's queues and passes, and the layout core's
// root search and priorities.
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RegistryLayoutTests
    {
        readonly Made made = new Made();

        [SetUp]
        public void Begin()
        {
            EventLog.Lines.Clear();
            Canvas.ForceUpdateCanvases();
            EventLog.Lines.Clear();
        }

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        RectTransform Rect(string name, RectTransform parent)
        {
            RectTransform rect = made.Keep(new GameObject(name)).AddComponent<RectTransform>();
            if (parent != null)
                rect.SetParent(parent, false);
            return rect;
        }

        [Test]
        public void QueuedTwiceRebuiltOnceAndTheChildAfterItsParent()
        {
            RectTransform parent = Rect("Parent", null);
            RectTransform child = Rect("Child", parent);
            LoggedElement childElement = new LoggedElement("child", child);
            LoggedElement parentElement = new LoggedElement("parent", parent);
            CanvasRebuildRegistry.QueueLayoutRebuild(childElement);
            CanvasRebuildRegistry.QueueLayoutRebuild(parentElement);
            CanvasRebuildRegistry.QueueLayoutRebuild(childElement);
            LoggedElement graphic = new LoggedElement("graphic", child);
            CanvasRebuildRegistry.QueueGraphicRebuild(graphic);
            CanvasRebuildRegistry.QueueGraphicRebuild(graphic);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("parent:0,child:0,parent:1,child:1,parent:2,child:2,graphic:3,graphic:4", EventLog.Text());
            EventLog.Lines.Clear();
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("", EventLog.Text());
        }

        [Test]
        public void AThrowingElementIsLoggedAndStillRunsItsLaterPhases()
        {
            RectTransform rect = Rect("R", null);
            LoggedElement failing = new LoggedElement("failing", rect);
            failing.throwInFirstPhase = true;
            CanvasRebuildRegistry.QueueLayoutRebuild(failing);
            CanvasRebuildRegistry.QueueLayoutRebuild(new LoggedElement("other", rect));
            var lines = ScriptLog.Lines(() => Canvas.ForceUpdateCanvases());
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Exception, lines[0].type);
            StringAssert.Contains("failing:1", EventLog.Text());
            StringAssert.Contains("other:2", EventLog.Text());
        }

        [Test]
        public void ADestroyedElementIsPurgedAndNeverRun()
        {
            RectTransform rect = Rect("Gone", null);
            CanvasRebuildRegistry.QueueLayoutRebuild(new LoggedElement("gone", rect));
            Object.DestroyImmediate(rect.gameObject);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("", EventLog.Text());
        }

        [Test]
        public void QueueingAGraphicDuringTheGraphicPassIsRefused()
        {
            RectTransform rect = Rect("R", null);
            LoggedElement late = new LoggedElement("late", rect);
            CanvasRebuildRegistry.QueueGraphicRebuild(new RequeueingElement(late, rect));
            var lines = ScriptLog.Lines(() => Canvas.ForceUpdateCanvases());
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Error, lines[0].type);
            Assert.AreEqual("", EventLog.Text());
        }

        class RequeueingElement : ICanvasElement
        {
            readonly ICanvasElement m_Other;
            readonly Transform m_Transform;
            public RequeueingElement(ICanvasElement other, Transform t) { m_Other = other; m_Transform = t; }
            public void RebuildPhase(CanvasUpdatePhase phase)
            {
                if (phase == CanvasUpdatePhase.RenderPre)
                    CanvasRebuildRegistry.QueueGraphicRebuild(m_Other);
            }
            public Transform transform { get { return m_Transform; } }
            public bool IsGone() { return false; }
        }

        [Test]
        public void ThreeNestedContainersQueueOneEntryForTheOutermost()
        {
            RectTransform outer = Rect("Outer", null);
            outer.gameObject.AddComponent<TestLayoutContainer>();
            RectTransform middle = Rect("Middle", outer);
            middle.gameObject.AddComponent<TestLayoutContainer>();
            RectTransform inner = Rect("Inner", middle);
            inner.gameObject.AddComponent<TestLayoutContainer>();
            RectTransform leaf = Rect("Leaf", inner);
            Canvas.ForceUpdateCanvases();
            EventLog.Lines.Clear();
            LayoutRebuildEntry.RequestLayout(leaf);
            LayoutRebuildEntry.RequestLayout(inner);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("Outer:h,Middle:h,Inner:h,Outer:v,Middle:v,Inner:v", EventLog.Text());
            Assert.AreEqual(new LayoutRebuildEntry(outer), new LayoutRebuildEntry(outer));
        }

        [Test]
        public void ADisabledContainerStopsTheClimbAndNoDriverQueuesNothing()
        {
            RectTransform outer = Rect("Outer", null);
            outer.gameObject.AddComponent<TestLayoutContainer>().enabled = false;
            RectTransform leaf = Rect("Leaf", outer);
            Canvas.ForceUpdateCanvases();
            EventLog.Lines.Clear();
            LayoutRebuildEntry.RequestLayout(leaf);
            Canvas.ForceUpdateCanvases();
            Assert.AreEqual("", EventLog.Text());
        }

        [TestCase(5f, 1, 10f, 0, 5f)]
        [TestCase(-1f, 1, 10f, 0, 10f)]
        [TestCase(5f, 0, 10f, 0, 10f)]
        public void PriorityOneBeatsZeroUnlessItStatesNoValue(float firstWidth, int firstPriority, float secondWidth, int secondPriority, float expected)
        {
            RectTransform rect = Rect("Sized", null);
            TestLayoutElement first = rect.gameObject.AddComponent<TestLayoutElement>();
            first.width = firstWidth;
            first.priority = firstPriority;
            TestLayoutElement second = rect.gameObject.AddComponent<TestLayoutElement>();
            second.width = secondWidth;
            second.priority = secondPriority;
            Assert.AreEqual(expected, LayoutQuery.PreferredWidthOf(rect));
        }
    }
}
