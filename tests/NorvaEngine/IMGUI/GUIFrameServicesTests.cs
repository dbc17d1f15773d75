// The script side of the GUI pass's services on the native GUI state: control
// IDs by hint, the clip stack seen through GUIClip and GUIUtility, the GUI
// colours, flags and depth, tooltips and named controls.
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIFrameServicesTests
    {
        const int MouseDown = 0, Repaint = 7, Used = 12;

        // The host's calls work on the master event, as a real pass does.
        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            typeof(Event).GetMethod("Internal_MakeMasterEventCurrent", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null);
        }

        [TearDown]
        public void Restore()
        {
            GUIHost.ResetState();
            Event.current = null;
        }

        static int Hash(GUIContent content)
        {
            return (int)typeof(GUIContent).GetProperty("hash", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(content, null);
        }

        static int GUIDepth()
        {
            return (int)typeof(GUIUtility).GetMethod("Internal_GetGUIDepth", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null);
        }

        static string MouseTooltip()
        {
            return (string)typeof(GUI).GetProperty("mouseTooltip", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null, null);
        }

        int[] Pass(int type, bool skipFirst)
        {
            GUIHost.BeginCall(type, 0, 0);
            int a = skipFirst ? 0 : GUIUtility.GetControlID(11, FocusType.Native);
            int b = GUIUtility.GetControlID(22, FocusType.Native);
            int c = GUIUtility.GetControlID(11, FocusType.Native, new Rect(0, 0, 5, 5));
            GUIHost.EndCall();
            return new int[] { a, b, c };
        }

        [Test]
        public void ControlIDsFollowTheHints()
        {
            int[] first = Pass(Repaint, false);
            Assert.AreEqual(first[0] + 1, first[1]);
            Assert.AreEqual(first[1] + 1, first[2]);
            CollectionAssert.AreEqual(first, Pass(MouseDown, false));
            int[] skipped = Pass(Repaint, true);
            Assert.AreEqual(first[1], skipped[1]);
            Assert.AreEqual(first[2], skipped[2]);
            CollectionAssert.AreEqual(new int[] { -1, -1, -1 }, Pass(Used, false));
            // Outside a pass IDs come from the permanent counter.
            int permanent = GUIUtility.GetPermanentControlID();
            Assert.AreEqual(permanent + 1, GUIUtility.GetControlID(FocusType.Passive));
        }

        [Test]
        public void ContentHashIsTheHint()
        {
            Assert.AreEqual(0, Hash(new GUIContent("")));
            Assert.AreEqual(unchecked("OK".GetHashCode() * 37), Hash(new GUIContent("OK")));
        }

        [Test]
        public void ClipAreasRewriteTheMouse()
        {
            GUIHost.BeginCall(MouseDown, 70, 60);
            Assert.AreEqual(1, GUIDepth());
            GUIClip.Push(new Rect(0, 0, 120, 120), Vector2.zero, Vector2.zero, false);
            GUIClip.Push(new Rect(50, 50, 100, 100), Vector2.zero, Vector2.zero, false);
            Assert.AreEqual(new Rect(50, 50, 70, 70), GUIClip.topmostRect);
            Assert.AreEqual(new Rect(50, 50, 100, 100), GUIClip.GetTopRect());
            Assert.AreEqual(new Rect(0, 0, 70, 70), GUIClip.visibleRect);
            Assert.AreEqual(new Vector2(20, 10), Event.current.mousePosition);
            Assert.IsTrue(GUIClip.enabled);
            Assert.AreEqual(new Vector2(70, 60), GUIClip.Unclip(new Vector2(20, 10)));
            Assert.AreEqual(new Vector2(20, 10), GUIClip.Clip(new Vector2(70, 60)));
            Assert.AreEqual(new Vector2(70, 60), GUIUtility.GUIToScreenPoint(new Vector2(20, 10)));
            Assert.AreEqual(new Vector2(70, 60), GUIClip.GetAbsoluteMousePosition());
            GUIClip.Push(new Rect(30, 0, 10, 10), Vector2.zero, Vector2.zero, false);
            Assert.IsFalse(GUIClip.enabled);
            Assert.AreEqual(EventType.Ignore, Event.current.type);
            GUIClip.Pop();
            GUIClip.Pop();
            GUIClip.Pop();
            GUIHost.EndCall();
            Assert.AreEqual(0, GUIDepth());
        }

        [Test]
        public void MatrixScalesTheMouse()
        {
            GUIHost.BeginCall(MouseDown, 40, 60);
            GUI.matrix = Matrix4x4.Scale(new Vector3(2, 2, 1));
            Assert.AreEqual(new Vector2(20, 30), Event.current.mousePosition);
            Assert.AreEqual(2f, GUI.matrix.m00);
            GUIHost.EndCall();
        }

        [Test]
        public void ColoursFlagsAndDepthStartFreshEachCall()
        {
            GUIHost.BeginCall(Repaint, 0, 0);
            GUI.color = new Color(1, 0, 0, 1);
            GUI.backgroundColor = new Color(0, 1, 0, 1);
            GUI.contentColor = new Color(0, 0, 1, 0.5f);
            GUI.enabled = false;
            GUI.depth = 5;
            Assert.AreEqual(new Color(1, 0, 0, 1), GUI.color);
            Assert.AreEqual(new Color(0, 1, 0, 1), GUI.backgroundColor);
            Assert.AreEqual(new Color(0, 0, 1, 0.5f), GUI.contentColor);
            Assert.IsFalse(GUI.enabled);
            Assert.AreEqual(5, GUI.depth);
            GUIHost.EndCall();
            GUIHost.BeginCall(Repaint, 0, 0);
            Assert.AreEqual(Color.white, GUI.color);
            Assert.IsTrue(GUI.enabled);
            Assert.AreEqual(1, GUI.depth);
            GUIHost.EndCall();
        }

        [Test]
        public void TooltipsAndNamedControls()
        {
            GUIHost.BeginCall(Repaint, 0, 0);
            Assert.AreEqual("", GUI.tooltip);
            GUI.tooltip = "hint";
            Assert.AreEqual("hint", GUI.tooltip);
            Assert.AreEqual("hint", MouseTooltip());
            GUI.SetNextControlName("name field");
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            GUI.FocusControl("name field");
            Assert.AreEqual(id, GUIUtility.keyboardControl);
            Assert.AreEqual("name field", GUI.GetNameOfFocusedControl());
            GUI.FocusControl("nothing");
            Assert.AreEqual(0, GUIUtility.keyboardControl);
            Assert.AreEqual("", GUI.GetNameOfFocusedControl());
            GUIHost.EndCall();
            GUIHost.BeginCall(Repaint, 0, 0);
            Assert.AreEqual("", GUI.tooltip);
            GUIHost.EndCall();
        }

        [Test]
        public void FlagsOfThePass()
        {
            GUIUtility.mouseUsed = true;
            Assert.IsTrue(GUIUtility.mouseUsed);
            GUIUtility.mouseUsed = false;
            Assert.IsFalse(GUIUtility.mouseUsed);
            Assert.IsFalse(GUIUtility.hasModalWindow);
            Assert.AreEqual(2f, new GUISettings().cursorFlashSpeed);
            GUISettings settings = new GUISettings();
            settings.cursorFlashSpeed = 0;
            Assert.AreEqual(0f, settings.cursorFlashSpeed);
        }
    }
}
