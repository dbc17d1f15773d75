// The text editor's operations on their own: word motion (the apostrophe is
// a letter), deleting at the ends and over a selection, the copy buffer,
// breaks, moving a selection to its drop point and the key table.
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GUITextEditorTests
    {
        string m_SavedBuffer;

        [SetUp]
        public void Reset()
        {
            m_SavedBuffer = GUIUtility.systemCopyBuffer;
            Event.current = new Event();
        }

        [TearDown]
        public void Restore()
        {
            GUIUtility.systemCopyBuffer = m_SavedBuffer;
            Event.current = null;
        }

        static TextEditor Editor(string text, int cursor, int anchor)
        {
            TextEditor editor = new TextEditor();
            editor.content.text = text;
            editor.cursorIndex = cursor;
            editor.anchorIndex = anchor;
            return editor;
        }

        [Test]
        public void WordStartsAndEnds()
        {
            object[][] cases =
            {
                // text, from, next word start, previous word end
                new object[] { "ab  cd", 0, 4, 0 },
                new object[] { "ab  cd", 6, 6, 4 },
                new object[] { "ab  cd", 4, 6, 0 },
                new object[] { "a\tb", 1, 2, 0 },
                new object[] { "don't stop", 0, 6, 0 },
                new object[] { "x, y", 0, 1, 0 },
            };
            foreach (object[] c in cases)
            {
                TextEditor e = Editor((string)c[0], 0, 0);
                int from = (int)c[1];
                Assert.AreEqual(c[2], e.NextWordStartIndex(from), "next from " + from + " in '" + c[0] + "'");
                Assert.AreEqual(c[3], e.PrevWordEndIndex(from), "previous from " + from + " in '" + c[0] + "'");
            }
        }

        [Test]
        public void ApostropheJoinsAWordForDoubleClicks()
        {
            TextEditor e = Editor("say don't go", 6, 6);
            e.SelectWordAtCursor();
            Assert.AreEqual("don't", e.selectedText);
        }

        [Test]
        public void DeletingAtTheEndsChangesNothing()
        {
            TextEditor e = Editor("abc", 0, 0);
            Assert.IsFalse(e.DeleteBackward());
            e.cursorIndex = e.anchorIndex = 3;
            Assert.IsFalse(e.DeleteForward());
            Assert.AreEqual("abc", e.content.text);
            e.cursorIndex = 1;
            e.anchorIndex = 2;
            Assert.IsTrue(e.DeleteBackward());
            Assert.AreEqual("ac", e.content.text, "only the selection goes");
            Assert.AreEqual(new[] { 1, 1 }, new[] { e.cursorIndex, e.anchorIndex });
        }

        [Test]
        public void PasteReplacesTheSelectionAndEmptyPastesNothing()
        {
            TextEditor e = Editor("hello world", 6, 11);
            GUIUtility.systemCopyBuffer = "";
            Assert.IsFalse(e.Paste());
            Assert.AreEqual("hello world", e.content.text);
            GUIUtility.systemCopyBuffer = "there";
            Assert.IsTrue(e.Paste());
            Assert.AreEqual("hello there", e.content.text);
            Assert.AreEqual(11, e.cursorIndex, "after the pasted text");
        }

        [Test]
        public void CopyAndCutTakeTheSelectionUnlessItIsAPassword()
        {
            TextEditor e = Editor("secret", 0, 6);
            e.Copy();
            Assert.AreEqual("secret", GUIUtility.systemCopyBuffer);
            GUIUtility.systemCopyBuffer = "kept";
            e.isPassword = true;
            e.Copy();
            Assert.IsFalse(e.Cut());
            Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);
            Assert.AreEqual("secret", e.content.text);
        }

        [Test]
        public void MotionCollapsesASelection()
        {
            TextEditor e = Editor("abcdef", 4, 2);
            e.MoveLeft();
            Assert.AreEqual(new[] { 2, 2 }, new[] { e.cursorIndex, e.anchorIndex });
            e.anchorIndex = 5;
            e.MoveRight();
            Assert.AreEqual(new[] { 5, 5 }, new[] { e.cursorIndex, e.anchorIndex });
        }

        [Test]
        public void BreaksAndLineStarts()
        {
            TextEditor e = Editor("one\ntwo\nthree", 1, 5);
            e.SelectToPrevBreak();
            Assert.AreEqual(new[] { 0, 0 }, new[] { e.cursorIndex, e.anchorIndex }, "near the start the anchor goes too");
            e = Editor("one\ntwo\nthree", 5, 5);
            e.MoveToNextBreak();
            Assert.AreEqual(7, e.cursorIndex);
            e = Editor("one\ntwo", 6, 6);
            Assert.IsTrue(e.DeleteToLineStart());
            Assert.AreEqual("one\no", e.content.text);
            Assert.IsFalse(e.DeleteToLineStart(), "already at the line start");
        }

        [Test]
        public void SelectionMovesToItsDropPoint()
        {
            TextEditor e = Editor("abcXYZ", 3, 6);
            typeof(TextEditor).GetField("dropIndex", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(e, 1);
            e.MoveSelectionToDropIndex();
            Assert.AreEqual("aXYZbc", e.content.text);
            Assert.AreEqual(1, e.cursorIndex);
        }

        [Test]
        public void CapsLockFindsTheSameBinding()
        {
            TextEditor e = Editor("abc", 1, 1);
            Event key = Event.ParseKeyDescription("^a");
            key.modifiers |= EventModifiers.CapsLock;
            Assert.IsTrue(e.ApplyKeyEvent(key));
            Assert.AreEqual("abc", e.selectedText);
            Assert.AreEqual(EventModifiers.Control | EventModifiers.CapsLock, key.modifiers, "the event's modifiers are left as they were");
            Assert.IsFalse(e.ApplyKeyEvent(Event.ParseKeyDescription("^q")));
        }

        [Test]
        public void KeysEditThroughTheTable()
        {
            TextEditor e = Editor("ab cd", 5, 5);
            Assert.IsTrue(e.ApplyKeyEvent(Event.ParseKeyDescription("backspace")));
            Assert.AreEqual("ab c", e.content.text);
            Assert.IsTrue(e.ApplyKeyEvent(Event.ParseKeyDescription("^backspace")));
            Assert.AreEqual("ab ", e.content.text, "back to the end of the previous word");
            Assert.IsFalse(e.Perform(TextEditor.TextEditOp.MovePageUp));
        }
    }
}
