// Text and password fields in real OnGUI passes, typed into through the
// on-screen keyboard's stand-in: a tap opens it with the field's text, the
// repaints read it back within the maximum length, Return ends the edit; a
// password shows masks, is never copied, and leaves the editor with the focus.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUITextFieldTests
    {
        const int MouseDown = 0, MouseUp = 1;
        GameObject m_Object;
        GUITextFieldPanel m_Panel;
        string m_SavedBuffer;

        [SetUp]
        public void Reset()
        {
            GUIHost.ResetState();
            GUIHost.Repaint();
            m_SavedBuffer = GUIUtility.systemCopyBuffer;
            m_Object = new GameObject("Fields");
            m_Panel = m_Object.AddComponent<GUITextFieldPanel>();
        }

        [TearDown]
        public void Restore()
        {
            Object.DestroyImmediate(m_Object);
            GUIHost.CloseKeyboard();
            GUIUtility.systemCopyBuffer = m_SavedBuffer;
            GUIHost.ResetState();
            Event.current = null;
        }

        void TapField()
        {
            GUIHost.QueueEvent(MouseDown, 50, 20);
            GUIHost.QueueEvent(MouseUp, 50, 20);
            GUIHost.FeedInputEvents();
            Assert.IsTrue(GUIHost.FocusKeyboard(), "the tap opens the keyboard");
        }

        TextEditor FocusedEditor()
        {
            return (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), GUIUtility.keyboardControl);
        }

        [Test]
        public void TypedTextComesBackAndReturnEndsTheEdit()
        {
            TapField();
            Assert.AreEqual("", FocusedEditor().onScreenKeyboard.text);
            Assert.IsTrue(GUIHost.KeyboardType("hello"));
            GUIHost.Repaint();
            Assert.AreEqual("hello", m_Panel.text);
            Assert.IsFalse(m_Panel.changed, "not done yet");
            Assert.IsTrue(GUIHost.KeyboardReturn());
            GUIHost.Repaint();
            Assert.AreEqual("hello", m_Panel.text);
            Assert.IsTrue(m_Panel.changed);
            Assert.IsNull(FocusedEditor().onScreenKeyboard, "the done keyboard is let go");
        }

        [Test]
        public void LongTextIsCutBeforeEditingAndOnEachRead()
        {
            m_Panel.text = "abcdef";
            m_Panel.maxLength = 3;
            GUIHost.Repaint();
            Assert.AreEqual("abc", m_Panel.text);
            TapField();
            Assert.AreEqual("abc", FocusedEditor().onScreenKeyboard.text);
            GUIHost.KeyboardType("wxyz");
            GUIHost.Repaint();
            Assert.AreEqual(3, m_Panel.text.Length, m_Panel.text);
        }

        [Test]
        public void PasswordShowsMasksAndIsNeverCopied()
        {
            m_Panel.password = true;
            m_Panel.text = "secret";
            TapField();
            GUIHost.Repaint();
            Assert.AreEqual("******", m_Panel.shown[EventType.Repaint]);
            Assert.AreEqual("******", m_Panel.shown[EventType.MouseDown]);
            Assert.AreEqual("secret", m_Panel.shown[EventType.Layout]);
            TextEditor editor = FocusedEditor();
            Assert.AreEqual("secret", editor.onScreenKeyboard.text, "the keyboard edits the password itself");
            Assert.IsTrue(editor.isPassword);
            GUIUtility.systemCopyBuffer = "kept";
            editor.SelectAll();
            editor.Copy();
            Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);

            GUIHost.KeyboardType("!");
            GUIHost.KeyboardReturn();
            GUIHost.Repaint();
            Assert.AreEqual("secret!", m_Panel.text, "the done edit comes back");
            // A tap elsewhere takes the focus away.
            GUIHost.QueueEvent(MouseDown, 300, 400);
            GUIHost.FeedInputEvents();
            GUIHost.Repaint();
            Assert.AreEqual("", editor.content.text, "without the focus the editor keeps no password");
            Assert.AreEqual("", editor.backupText);
        }
    }
}
