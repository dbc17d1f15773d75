// The touch and desktop modules over stepped frames: touches and the mouse are
// set on the input layer between frames, a list raycaster reports the target.
using NUnit.Framework;
using NorvaEngine.EventSystems;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class InputModuleTests
    {
        const int kBegan = 0, kMoved = 1, kEnded = 3;

        readonly Made made = new Made();
        GameObject target;
        ListRaycaster raycaster;

        [SetUp]
        public void Begin()
        {
            EventLog.Lines.Clear();
            EngineUIHost.ResetInput();
            target = made.Keep(new GameObject("Image"));
            target.AddComponent<LoggingHandler>();
            raycaster = made.Keep(new GameObject("Raycaster")).AddComponent<ListRaycaster>();
            raycaster.hits.Add(target);
            raycaster.area = new Rect(0f, 0f, 100f, 100f);
        }

        [TearDown]
        public void End()
        {
            made.DestroyAll();
            EngineUIHost.ResetInput();
            EngineUIHost.Step();
        }

        TouchOnlyInputModule TouchSystem()
        {
            GameObject host = made.Keep(new GameObject("Events"));
            host.AddComponent<EventSystem>();
            return host.AddComponent<TouchOnlyInputModule>();
        }

        [Test]
        public void ATapGivesEnterDownUpClickExitAndDropsTheRecord()
        {
            TouchOnlyInputModule module = TouchSystem();
            EngineUIHost.Touch(0, kBegan, 50f, 50f);
            EngineUIHost.Step();
            Assert.AreEqual("", EventLog.Text(), "the frame that activates the module sends nothing");
            EngineUIHost.Step();
            Assert.AreEqual("Image:enter,Image:down", EventLog.Text());
            Assert.IsTrue(module.IsPointerOverObject(0));
            EngineUIHost.Touch(0, kEnded, 50f, 50f);
            EngineUIHost.Step();
            Assert.AreEqual("Image:enter,Image:down,Image:up,Image:click,Image:exit", EventLog.Text());
            Assert.IsFalse(module.IsPointerOverObject(0));
        }

        [Test]
        public void BeganAndEndedInOneFrameRunBothSteps()
        {
            TouchOnlyInputModule module = TouchSystem();
            EngineUIHost.Touch(0, kBegan, 50f, 50f);
            EngineUIHost.Touch(0, kEnded, 50f, 50f);
            EngineUIHost.Step();
            EngineUIHost.Step();
            Assert.AreEqual("Image:enter,Image:down,Image:up,Image:click,Image:exit", EventLog.Text());
            Assert.IsFalse(module.IsPointerOverObject(0));
        }

        [Test]
        public void SlidingOffBeforeLiftingGivesUpWithoutClick()
        {
            TouchSystem();
            EngineUIHost.Touch(0, kBegan, 50f, 50f);
            EngineUIHost.Step();
            EngineUIHost.Step();
            EngineUIHost.Touch(0, kMoved, 300f, 300f);
            EngineUIHost.Step();
            EngineUIHost.Touch(0, kEnded, 300f, 300f);
            EngineUIHost.Step();
            Assert.AreEqual("Image:enter,Image:down,Image:exit,Image:up", EventLog.Text());
        }

        DesktopInputModule DesktopSystem()
        {
            GameObject host = made.Keep(new GameObject("Events"));
            host.AddComponent<EventSystem>();
            DesktopInputModule module = host.AddComponent<DesktopInputModule>();
            module.activeOnTouchDevices = true;
            EngineUIHost.SetMouse(10f, 10f);
            EngineUIHost.Step();
            EngineUIHost.SetMouse(50f, 50f);
            EngineUIHost.Step();
            // The mouse records are made on the first processed frame; a move then enters.
            EngineUIHost.SetMouse(51f, 51f);
            EngineUIHost.Step();
            return module;
        }

        void Click(float holdSeconds)
        {
            EngineUIHost.SetMouseButton(0, 1);
            EngineUIHost.Step(holdSeconds);
            EngineUIHost.SetMouseButton(0, 0);
        }

        [TestCase(0.125f, 2)]
        [TestCase(0.225f, 1)]
        public void PressesCloseTogetherCountAsOneClickSeries(float secondStep, int expectedCount)
        {
            DesktopSystem();
            Click(0.125f);
            EngineUIHost.Step(secondStep);
            EngineUIHost.SetMouseButton(0, 1);
            EngineUIHost.Step();
            EngineUIHost.SetMouseButton(0, 0);
            EngineUIHost.Step();
            Assert.AreEqual(expectedCount, target.GetComponent<LoggingHandler>().lastClickCount, EventLog.Text());
            StringAssert.StartsWith("Image:enter,Image:down,Image:up,Image:click,Image:down", EventLog.Text());
        }

        [Test]
        public void HeldAxisMovesTheSelectionAtOnceAndThenEveryTenthOfASecond()
        {
            DesktopInputModule module = DesktopSystem();
            module.GetComponent<EventSystem>().SetSelection(target);
            EventLog.Lines.Clear();
            const int rightArrow = 275;
            EngineUIHost.SetKey(rightArrow, 1);
            EngineUIHost.Step(0.0625f);
            EngineUIHost.Step(0.0625f);
            Assert.AreEqual("Image:move Right", EventLog.Text(), "nothing before the repeat is due");
            EngineUIHost.Step(0.0625f);
            EngineUIHost.SetKey(rightArrow, 0);
            Assert.AreEqual("Image:move Right,Image:move Right", EventLog.Text());
        }
    }
}
