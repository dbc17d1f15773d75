// Script components' OnGUI reached through the frame's GUI steps: the layout
// pass before each input event, depth order, used events leaving the queue, the
// repaint, exceptions that leave the pass early and those that are logged, and
// a component destroyed by another's OnGUI.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUIDispatchTests
    {
        const int MouseDown = 0, MouseMove = 2;
        readonly List<GameObject> m_Objects = new List<GameObject>();

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            // With no GUI behaviours the repaint forgets whether the mouse was used.
            GUIHost.Repaint();
            GUIRecorder.Calls.Clear();
        }

        [TearDown]
        public void Restore()
        {
            foreach (GameObject o in m_Objects)
                if (o != null)
                    Object.DestroyImmediate(o);
            m_Objects.Clear();
            GUIHost.ResetState();
            Event.current = null;
        }

        GUIRecorder Recorder(string label, int depth)
        {
            GameObject o = new GameObject(label);
            m_Objects.Add(o);
            GUIRecorder r = o.AddComponent<GUIRecorder>();
            r.label = label;
            r.guiDepth = depth;
            return r;
        }

        [Test]
        public void UsedMouseDownLeavesTheQueueAndMovesStay()
        {
            GUIRecorder r = Recorder("a", 1);
            GUIHost.QueueEvent(MouseMove, 10, 10);
            GUIHost.QueueEvent(MouseDown, 10, 10);
            GUIHost.FeedInputEvents();
            CollectionAssert.AreEqual(new[] { "a:Layout", "a:MouseDown" }, GUIRecorder.Calls);
            Assert.AreEqual(1, GUIHost.QueuedEvents());
            Assert.IsTrue(GUIHost.MouseUsed());
            Assert.IsTrue(r.sawSkin, "the default skin is current in the pass");
            Assert.AreEqual(2, r.ids.Count);
            Assert.AreEqual(r.ids[0], r.ids[1], "the control keeps its ID from the layout to the event");
        }

        [Test]
        public void UnusedEventStaysQueued()
        {
            Recorder("a", 1);
            GUIHost.QueueEvent(MouseDown, 500, 500);
            GUIHost.FeedInputEvents();
            Assert.AreEqual(1, GUIHost.QueuedEvents());
            Assert.IsFalse(GUIHost.MouseUsed());
        }

        [Test]
        public void InputGoesFrontFirstAndRepaintBackFirst()
        {
            Recorder("back", 2);
            Recorder("front", 0);
            GUIHost.QueueEvent(MouseDown, 500, 500);
            GUIHost.FeedInputEvents();
            GUIHost.Repaint();
            CollectionAssert.AreEqual(new[] { "back:Layout", "front:Layout", "front:MouseDown", "back:MouseDown",
                                              "back:Layout", "front:Layout", "back:Repaint", "front:Repaint" },
                                      GUIRecorder.Calls);
        }

        [Test]
        public void LeavingThePassEarlyIsQuietAndOtherExceptionsAreLogged()
        {
            GUIRecorder r = Recorder("a", 1);
            r.toThrow = new ExitGUIException();
            List<string> quiet = ScriptLog.During(GUIHost.Repaint);
            CollectionAssert.IsEmpty(quiet);
            r.toThrow = new Exception("wrapped", new ExitGUIException());
            CollectionAssert.IsEmpty(ScriptLog.During(GUIHost.Repaint));
            r.toThrow = new InvalidOperationException("drawing failed");
            List<string> logged = ScriptLog.During(GUIHost.Repaint);
            // Once for the layout pass, once for the repaint itself.
            Assert.AreEqual(2, logged.FindAll(m => m.Contains("drawing failed")).Count, string.Join("\n", logged.ToArray()));
            r.toThrow = null;
            GUIRecorder.Calls.Clear();
            GUIHost.Repaint();
            CollectionAssert.AreEqual(new[] { "a:Layout", "a:Repaint" }, GUIRecorder.Calls);
        }

        [Test]
        public void DestroyedInAnothersOnGUIIsNotCalled()
        {
            GUIRecorder killer = Recorder("killer", 0);
            GUIRecorder victim = Recorder("victim", 1);
            killer.toDestroy = victim;
            GUIHost.QueueEvent(MouseDown, 500, 500);
            GUIHost.FeedInputEvents();
            CollectionAssert.AreEqual(new[] { "killer:Layout", "victim:Layout", "killer:MouseDown" }, GUIRecorder.Calls);
        }

        [Test]
        public void WithoutLayoutABehaviourGetsTheEventFirstAndOnlyUnused()
        {
            GUIRecorder plain = Recorder("plain", 1);
            plain.useGUILayout = false;
            Recorder("laid", 0);
            GUIHost.QueueEvent(MouseDown, 500, 500);
            GUIHost.FeedInputEvents();
            CollectionAssert.AreEqual(new[] { "plain:MouseDown", "laid:Layout", "laid:MouseDown" }, GUIRecorder.Calls);
            GUIHost.ResetState();
            GUIRecorder.Calls.Clear();
            GUIRecorder first = Recorder("first", 1);
            first.useGUILayout = false;
            GUIHost.QueueEvent(MouseDown, 10, 10);
            GUIHost.FeedInputEvents();
            CollectionAssert.AreEqual(new[] { "plain:MouseDown", "laid:Layout" }, GUIRecorder.Calls,
                                      "used by the first, the event goes no further than the layout pass");
            Assert.AreEqual(0, GUIHost.QueuedEvents(), "the used event left the queue");
        }

        [Test]
        public void BehaviourDisablingItselfInItsLayoutCallGetsNoMore()
        {
            GUIRecorder quitter = Recorder("quitter", 1);
            Recorder("stayer", 2);
            quitter.disableSelf = true;
            GUIHost.QueueEvent(MouseDown, 500, 500);
            GUIHost.FeedInputEvents();
            GUIHost.Repaint();
            CollectionAssert.AreEqual(new[] { "quitter:Layout", "stayer:Layout", "stayer:MouseDown", "stayer:Layout", "stayer:Repaint" },
                                      GUIRecorder.Calls);
        }

        [Test]
        public void DisabledBehaviourLeavesTheGUI()
        {
            GUIRecorder r = Recorder("a", 1);
            r.enabled = false;
            GUIHost.Repaint();
            CollectionAssert.IsEmpty(GUIRecorder.Calls);
            r.enabled = true;
            GUIHost.Repaint();
            CollectionAssert.AreEqual(new[] { "a:Layout", "a:Repaint" }, GUIRecorder.Calls);
        }

        [Test]
        public void ContentTemporariesAreEmptiedAfterThePass()
        {
            Recorder("a", 1);
            GUIContent temp = (GUIContent)typeof(GUIContent).GetMethod("Temp", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static, null, new[] { typeof(string) }, null).Invoke(null, new object[] { "kept" });
            Assert.AreEqual("kept", temp.text);
            GUIHost.Repaint();
            Assert.IsNull(temp.text);
        }
    }
}
