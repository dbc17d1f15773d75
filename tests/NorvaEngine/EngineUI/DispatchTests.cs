// Delivery to handler components: component order, a throwing handler logged
// and the next still run, disabled handlers skipped, the walk up the hierarchy.
using NUnit.Framework;
using NorvaEngine.EventSystems;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class DispatchTests
    {
        readonly Made made = new Made();
        PointerEventData data;

        [SetUp]
        public void Begin()
        {
            EventLog.Lines.Clear();
            data = new PointerEventData(null);
        }

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        GameObject Make(string name, GameObject parent)
        {
            GameObject go = made.Keep(new GameObject(name));
            if (parent != null)
                go.transform.parent = parent.transform;
            return go;
        }

        [Test]
        public void TwoHandlersRunInComponentOrderAndAThrowingOneIsLogged()
        {
            GameObject go = Make("Target", null);
            go.AddComponent<ThrowingHandler>();
            go.AddComponent<LoggingHandler>().label = "second";
            bool found = false;
            var lines = ScriptLog.Lines(() => found = EventDispatch.Execute(go, data, EventDispatch.pointerDownHandler));
            Assert.IsTrue(found);
            Assert.AreEqual("Target:throws,second:down", EventLog.Text());
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(LogType.Exception, lines[0].type);
        }

        [Test]
        public void ADisabledHandlerIsSkippedAndAnInactiveObjectGetsNothing()
        {
            GameObject go = Make("Target", null);
            go.AddComponent<LoggingHandler>().label = "off";
            go.GetComponent<LoggingHandler>().enabled = false;
            go.AddComponent<LoggingHandler>().label = "on";
            Assert.IsTrue(EventDispatch.Execute(go, data, EventDispatch.pointerUpHandler));
            Assert.AreEqual("on:up", EventLog.Text());
            go.SetActive(false);
            Assert.IsFalse(EventDispatch.Execute(go, data, EventDispatch.pointerUpHandler));
            Assert.IsFalse(EventDispatch.Execute(null, data, EventDispatch.pointerUpHandler));
            Assert.AreEqual("on:up", EventLog.Text());
        }

        [Test]
        public void UpTheHierarchyFromABareChildReachesTheParentOnce()
        {
            GameObject grand = Make("Grand", null);
            grand.AddComponent<LoggingHandler>();
            GameObject parent = Make("Parent", grand);
            parent.AddComponent<LoggingHandler>();
            GameObject child = Make("Child", parent);
            Assert.AreEqual(parent, EventDispatch.ExecuteUpHierarchy(child, data, EventDispatch.pointerClickHandler));
            Assert.AreEqual("Parent:click", EventLog.Text());
            Assert.AreEqual(parent, EventDispatch.FindEventHandler<IPointerClickHandler>(parent));
            Assert.IsNull(EventDispatch.FindEventHandler<IDragHandler>(child));
            Assert.IsNull(EventDispatch.ExecuteUpHierarchy(child, data, EventDispatch.dragHandler));
        }

        [Test]
        public void AWrongRecordTypeIsAnArgumentError()
        {
            Assert.Throws<System.ArgumentException>(() => EventDispatch.CastEventData<PointerEventData>(new BaseEventData(null)));
            GameObject go = Make("Target", null);
            go.AddComponent<LoggingHandler>();
            var lines = ScriptLog.Lines(() => EventDispatch.Execute(go, new BaseEventData(null), EventDispatch.pointerDownHandler));
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual("", EventLog.Text());
        }

        [Test]
        public void PressTargetKeepsThePreviousOneAndRecordsStartAsDocumented()
        {
            GameObject a = Make("A", null);
            Assert.AreEqual(-1, data.pointerId);
            Assert.IsTrue(data.applyDragThreshold);
            Assert.AreEqual(PointerButton.Left, data.button);
            Assert.IsNull(data.enterCamera);
            data.pressTarget = a;
            data.pressTarget = a;
            Assert.IsNull(data.lastPressTarget);
            data.pressTarget = null;
            Assert.AreEqual(a, data.lastPressTarget);
            RaycastResult result = new RaycastResult();
            result.sortingLayer = 3;
            result.sortingOrder = 7;
            result.depth = 2;
            result.Clear();
            Assert.AreEqual(3, result.sortingLayer);
            Assert.AreEqual(7, result.sortingOrder);
            Assert.AreEqual(0, result.depth);
        }
    }
}
