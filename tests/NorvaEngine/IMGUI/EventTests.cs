// The managed GUI event on its native record: the key-description parser,
// equality and hashing, Use, the modifier accessors, the type filter of the
// GUI state, the current and master events, the queue and the event's text.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class EventTests
    {
        const int Shift = 1, Control = 2, Alt = 4, Command = 8, Numeric = 16, CapsLock = 32, FunctionKey = 64;

        [SetUp]
        public void Reset() { GUIHost.ResetState(); }

        [TearDown]
        public void Restore()
        {
            GUIHost.ResetState();
            Event.current = null;
        }

        [TestCase("a", 97, 97, 0)]
        [TestCase("A", 97, 97, 0)]
        [TestCase("^a", 97, 0, Control)]
        [TestCase("#&%x", 120, 0, Shift | Alt | Command)]
        [TestCase("up", 273, 0, FunctionKey)]
        [TestCase("#UP", 273, 0, Shift | FunctionKey)]
        [TestCase("down", 274, 0, FunctionKey)]
        [TestCase("left", 276, 0, FunctionKey)]
        [TestCase("right", 275, 0, FunctionKey)]
        [TestCase("home", 278, 0, FunctionKey)]
        [TestCase("end", 279, 0, FunctionKey)]
        [TestCase("insert", 277, 0, FunctionKey)]
        [TestCase("pgup", 280, 0, FunctionKey)]
        [TestCase("page up", 280, 0, FunctionKey)]
        [TestCase("pgdown", 281, 0, FunctionKey)]
        [TestCase("page down", 281, 0, FunctionKey)]
        [TestCase("backspace", 8, 0, FunctionKey)]
        [TestCase("delete", 127, 0, FunctionKey)]
        [TestCase("f1", 282, 0, FunctionKey)]
        [TestCase("^F15", 296, 0, Control | FunctionKey)]
        [TestCase("tab", 9, 0, 0)]
        [TestCase("escape", 27, 0, 0)]
        [TestCase("return", 13, 10, 0)]
        [TestCase("space", 32, 32, 0)]
        [TestCase("[0]", 256, 48, 0)]
        [TestCase("[9]", 265, 57, 0)]
        [TestCase("[.]", 266, 46, 0)]
        [TestCase("[/]", 267, 47, 0)]
        [TestCase("[-]", 269, 45, 0)]
        [TestCase("[+]", 270, 43, 0)]
        [TestCase("[=]", 272, 61, 0)]
        [TestCase("equals", 272, 61, 0)]
        [TestCase("[enter]", 271, 10, 0)]
        [TestCase("keypad7", 263, 0, 0)]
        [TestCase("&LeftShift", 304, 0, Alt)]
        public void KeyDescriptionGivesAKeyDownEvent(string key, int keyCode, int character, int modifiers)
        {
            Event evt = Event.ParseKeyDescription(key);
            Assert.AreEqual(EventType.KeyDown, evt.type, key);
            Assert.AreEqual(keyCode, (int)evt.keyCode, key);
            Assert.AreEqual(character, (int)evt.character, key);
            Assert.AreEqual(modifiers, (int)evt.modifiers, key);
        }

        [Test]
        public void NoDescriptionGivesABareKeyDown()
        {
            foreach (string key in new string[] { null, "" })
            {
                Event evt = null;
                ScriptLog.Expect(() => evt = Event.ParseKeyDescription(key));
                Assert.AreEqual(EventType.KeyDown, evt.type);
                Assert.AreEqual(KeyCode.None, evt.keyCode);
                Assert.AreEqual('\0', evt.character);
                Assert.AreEqual(EventModifiers.None, evt.modifiers);
            }
        }

        // "$" is no prefix, so "$a" is an unknown name; prefixes alone leave an empty one.
        [TestCase("nosuchkey", "nosuchkey", 0)]
        [TestCase("#^", "", Shift | Control)]
        [TestCase("$a", "$a", 0)]
        public void UnknownNameLogsOnceAndGivesKeyCodeZero(string key, string rest, int modifiers)
        {
            Event evt = null;
            ScriptLog.Expect(() => evt = Event.ParseKeyDescription(key), string.Format(GUITexts.UnknownKeyName, rest));
            Assert.AreEqual(EventType.KeyDown, evt.type);
            Assert.AreEqual(KeyCode.None, evt.keyCode);
            Assert.AreEqual(modifiers, (int)evt.modifiers);
        }

        [Test]
        public void ReturnAndSpaceClearTheFunctionKeyFlag()
        {
            Event evt = Event.ParseKeyDescription("return");
            Assert.IsFalse(evt.functionKey);
            Assert.IsTrue(Event.ParseKeyDescription("up").functionKey);
            Assert.IsFalse(Event.ParseKeyDescription("space").functionKey);
        }

        [Test]
        public void KeyEventsCompareByKeyCodeAndModifiersOnly()
        {
            Event a = Event.ParseKeyDescription("^a");
            Event b = Event.ParseKeyDescription("^a");
            b.character = 'z';
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.AreEqual((97 * 37) | Control, a.GetHashCode());
            Assert.IsFalse(a.Equals(Event.ParseKeyDescription("a")));
            Assert.IsFalse(a.Equals(Event.ParseKeyDescription("^b")));
            Event up = Event.ParseKeyDescription("^a");
            up.type = EventType.KeyUp;
            Assert.IsFalse(a.Equals(up));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals("^a"));
        }

        [Test]
        public void MouseEventsCompareByPosition()
        {
            Event a = MouseEvent(EventType.MouseDown, 3, 4);
            Event b = MouseEvent(EventType.MouseDown, 3, 4);
            b.button = 1;
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.AreEqual(new Vector2(3, 4).GetHashCode() * 37, a.GetHashCode());
            Assert.IsFalse(a.Equals(MouseEvent(EventType.MouseDown, 3, 5)));
            Assert.IsFalse(a.Equals(MouseEvent(EventType.MouseUp, 3, 4)));
        }

        [Test]
        public void OtherEventsAreEqualOnlyToThemselves()
        {
            Event a = new Event();
            a.type = EventType.Repaint;
            Event b = new Event();
            b.type = EventType.Repaint;
            Assert.IsFalse(a.Equals(b));
            Assert.IsTrue(a.Equals(a));
            a.modifiers = EventModifiers.Shift;
            Assert.AreEqual(37 | Shift, a.GetHashCode());
        }

        [Test]
        public void UseMarksTheEventUsed()
        {
            Event evt = MouseEvent(EventType.MouseDown, 1, 1);
            evt.Use();
            Assert.AreEqual(EventType.Used, evt.type);
            Assert.AreEqual(EventType.Used, evt.rawType);
        }

        // Each accessor sets and clears its own bit and leaves every other bit alone.
        [TestCase("shift", Shift)]
        [TestCase("control", Control)]
        [TestCase("alt", Alt)]
        [TestCase("command", Command)]
        [TestCase("numeric", Numeric)]
        [TestCase("capsLock", CapsLock)]
        public void ModifierAccessorTouchesOnlyItsBit(string accessor, int bit)
        {
            PropertyInfo property = typeof(Event).GetProperty(accessor);
            Event evt = new Event();
            evt.modifiers = (EventModifiers)(0x7f & ~bit);
            Assert.IsFalse((bool)property.GetValue(evt, null));
            property.SetValue(evt, true, null);
            Assert.AreEqual(0x7f, (int)evt.modifiers);
            Assert.IsTrue((bool)property.GetValue(evt, null));
            evt.modifiers = (EventModifiers)bit;
            property.SetValue(evt, false, null);
            Assert.AreEqual(0, (int)evt.modifiers);
        }

        [Test]
        public void NewEventIsIgnoredAndEmpty()
        {
            Event evt = new Event();
            Assert.AreEqual(EventType.Ignore, evt.rawType);
            Assert.AreEqual(Vector2.zero, evt.mousePosition);
            Assert.AreEqual(0, evt.button);
            Assert.AreEqual(0, evt.clickCount);
            Assert.AreEqual("", evt.commandName);
            Assert.AreEqual(Vector3.up, evt.pointerRay.origin);
            Assert.AreEqual(Vector3.up, evt.pointerRay.direction);
        }

        [Test]
        public void CopyHasItsOwnRecord()
        {
            Event source = MouseEvent(EventType.MouseDrag, 7, 8);
            source.mouseDelta = new Vector2(1, -1);
            source.pressure = 0.5f;
            source.clickCount = 2;
            source.commandName = "Copy";
            Event copy = new Event(source);
            Assert.AreEqual(EventType.MouseDrag, copy.type);
            Assert.AreEqual(new Vector2(7, 8), copy.mousePosition);
            Assert.AreEqual(new Vector2(1, -1), copy.mouseDelta);
            Assert.AreEqual(0.5f, copy.pressure);
            Assert.AreEqual(2, copy.clickCount);
            Assert.AreEqual("Copy", copy.commandName);
            source.commandName = "Paste";
            source.mousePosition = Vector2.zero;
            Assert.AreEqual("Copy", copy.commandName);
            Assert.AreEqual(new Vector2(7, 8), copy.mousePosition);
            source.commandName = null;
            Assert.AreEqual("", source.commandName);
        }

        [Test]
        public void CopyOfNothingThrows()
        {
            Assert.Throws<ArgumentException>(() => new Event((Event)null));
        }

        [Test]
        public void EventWithoutRecordThrowsNullReference()
        {
            Event empty = new Event(IntPtr.Zero);
            Assert.Throws<NullReferenceException>(() => { EventType t = empty.type; });
            Assert.Throws<NullReferenceException>(() => empty.Use());
            Assert.Throws<NullReferenceException>(() => new Event(empty));
        }

        [Test]
        public void KeyCodeKeepsSixteenBits()
        {
            Event evt = new Event();
            evt.keyCode = (KeyCode)(0x10000 + 273);
            Assert.AreEqual(KeyCode.UpArrow, evt.keyCode);
        }

        [Test]
        public void DisabledGUISeesOnlyRepaintLayoutAndUsed()
        {
            GUIHost.SetEnabled(false);
            foreach (EventType type in Enum.GetValues(typeof(EventType)))
            {
                Event evt = new Event();
                evt.type = type;
                bool passes = type == EventType.Repaint || type == EventType.Layout || type == EventType.Used;
                Assert.AreEqual(passes ? type : EventType.Ignore, evt.type, type.ToString());
                Assert.AreEqual(type, evt.rawType);
            }
        }

        [Test]
        public void PressesOutsideTheClipAreIgnored()
        {
            GUIHost.SetMouseInside(false);
            Assert.AreEqual(EventType.Ignore, MouseEvent(EventType.MouseDown, 0, 0).type);
            Assert.AreEqual(EventType.Ignore, MouseEvent(EventType.MouseUp, 0, 0).type);
            Assert.AreEqual(EventType.Ignore, MouseEvent(EventType.DragUpdated, 0, 0).type);
            Assert.AreEqual(EventType.MouseDrag, MouseEvent(EventType.MouseDrag, 0, 0).type);
        }

        [Test]
        public void HotControlAloneSeesTheMouseOutsideTheClip()
        {
            GUIHost.SetMouseInside(false);
            GUIUtility.hotControl = 5;
            GUIUtility.keyboardControl = 7;
            Event up = MouseEvent(EventType.MouseUp, 0, 0);
            Assert.AreEqual(EventType.MouseUp, up.GetTypeForControl(5));
            Assert.AreEqual(EventType.Ignore, up.GetTypeForControl(6));
            Assert.AreEqual(EventType.Ignore, up.GetTypeForControl(7));
            Event key = Event.ParseKeyDescription("a");
            Assert.AreEqual(EventType.KeyDown, key.GetTypeForControl(5));
            Assert.AreEqual(EventType.KeyDown, key.GetTypeForControl(7));
            Assert.AreEqual(EventType.Ignore, key.GetTypeForControl(6));
            GUIHost.SetEnabled(false);
            Assert.AreEqual(EventType.Ignore, up.GetTypeForControl(5));
            Event repaint = new Event();
            repaint.type = EventType.Repaint;
            Assert.AreEqual(EventType.Repaint, repaint.GetTypeForControl(6));
        }

        [Test]
        public void CurrentFallsBackToTheMasterEvent()
        {
            typeof(Event).GetMethod("Internal_MakeMasterEventCurrent", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null);
            Event master = Event.current;
            Assert.IsNotNull(master);
            Assert.AreEqual(GUIHost.NativeOf(master), GUIHost.CurrentNativeEvent());
            Event mine = new Event();
            Event.current = mine;
            Assert.AreSame(mine, Event.current);
            Assert.AreEqual(GUIHost.NativeOf(mine), GUIHost.CurrentNativeEvent());
            Event.current = null;
            Assert.AreSame(master, Event.current);
            Assert.AreEqual(GUIHost.NativeOf(master), GUIHost.CurrentNativeEvent());
        }

        [Test]
        public void QueuedEventsPopOldestFirst()
        {
            GUIHost.QueueEvent(0, 3, 4);
            GUIHost.QueueEvent(1, 5, 6);
            Assert.AreEqual(2, Event.GetEventCount());
            Event evt = new Event();
            Assert.IsTrue(Event.PopEvent(evt));
            Assert.AreEqual(EventType.MouseDown, evt.type);
            Assert.AreEqual(new Vector2(3, 4), evt.mousePosition);
            Assert.IsTrue(Event.PopEvent(evt));
            Assert.AreEqual(EventType.MouseUp, evt.type);
            Assert.AreEqual(0, Event.GetEventCount());
            Assert.IsFalse(Event.PopEvent(evt));
            Assert.AreEqual(EventType.MouseUp, evt.type);
        }

        [Test]
        public void TextNamesTheValuesOfEachKind()
        {
            Event key = Event.ParseKeyDescription("^home");
            Assert.AreEqual(string.Format(GUITexts.KeyEventFormat, EventType.KeyDown, key.modifiers, KeyCode.Home), key.ToString());
            Event brace = Event.ParseKeyDescription("a");
            brace.character = '{';
            Assert.AreEqual("Event:KeyDown   Character:{   Modifiers:None   KeyCode:A", brace.ToString());
            Event mouse = MouseEvent(EventType.MouseMove, 1, 2);
            Assert.AreEqual(string.Format(GUITexts.MouseEventFormat, EventType.MouseMove, new Vector2(1, 2), EventModifiers.None), mouse.ToString());
            Event command = new Event();
            command.type = EventType.ExecuteCommand;
            command.commandName = "Copy";
            Assert.AreEqual(string.Format(GUITexts.CommandEventFormat, EventType.ExecuteCommand, "Copy"), command.ToString());
            Event repaint = new Event();
            repaint.type = EventType.Repaint;
            Assert.AreEqual("Repaint", repaint.ToString());
        }

        static Event MouseEvent(EventType type, float x, float y)
        {
            Event evt = new Event();
            evt.type = type;
            evt.mousePosition = new Vector2(x, y);
            return evt;
        }
    }
}
