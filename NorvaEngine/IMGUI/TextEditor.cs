// The editing state behind a text control: the text (in content), the cursor
// and the selection's anchor, the field's rectangle and style, the scroll of
// the text inside the field and the focus. The text controls keep one per
// control ID; key events reach the operations through the key table, the
// mouse through the placing and selecting members. Every pixel question goes
// to the style.
using System;
using System.Collections.Generic;

namespace NorvaEngine
{
    public class TextEditor
    {
        public TouchScreenKeyboard onScreenKeyboard;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        public string backupText;
        public int cursorIndex;
        public int anchorIndex;
        public int controlID;
        public Rect fieldRect;
        public bool multiline;
        bool keepPixelPositions;
        // A password's editor: its text is never copied or cut.
        public bool isPassword;
        bool hasFocus;
        public Vector2 scrollOffset = Vector2.zero;
        bool textChanged;
        public Vector2 cursorPixelPos;
        public Vector2 anchorPixelPos;
        bool snapDragToUnits;
        int dragStartIndex;
        byte snapToLines;
        bool selectionJustMade;
        int dropIndex = -1;
        int backupCursor;
        int backupAnchor;

        static Dictionary<Event, TextEditOp> keyBindings;

        public TextEditor() { }

        string text
        {
            get { return content.text ?? ""; }
            set { content.text = value; }
        }

        // Focus and housekeeping.

        public void ForgetCursorMemory()
        {
            keepPixelPositions = false;
            dropIndex = -1;
        }

        public void GainFocus()
        {
            if (multiline)
                cursorIndex = anchorIndex = 0;
            else
                SelectAll();
            hasFocus = true;
        }

        public void LoseFocus()
        {
            hasFocus = false;
            scrollOffset = Vector2.zero;
        }

        public void ClampIndexes()
        {
            int keyboard = GUIUtility.keyboardControl;
            if (hasFocus && keyboard != controlID)
            {
                hasFocus = false;
                scrollOffset = Vector2.zero;
            }
            if (!hasFocus && keyboard == controlID)
                GainFocus();
            int length = text.Length;
            cursorIndex = Mathf.Clamp(cursorIndex, 0, length);
            anchorIndex = Mathf.Clamp(anchorIndex, 0, length);
            if (dropIndex > length)
                dropIndex = length;
        }

        public void SaveState()
        {
            backupText = text;
            backupCursor = cursorIndex;
            backupAnchor = anchorIndex;
        }

        public void RestoreState()
        {
            text = backupText;
            cursorIndex = backupCursor;
            anchorIndex = backupAnchor;
            ScrollToCursor();
        }

        public void RefreshScrollIfChanged()
        {
            if (!textChanged)
                return;
            ScrollToCursor();
            textChanged = false;
        }

        public bool hasSelection
        {
            get { return cursorIndex != anchorIndex; }
        }

        public string selectedText
        {
            get
            {
                int length = text.Length;
                if (cursorIndex > length)
                    cursorIndex = length;
                if (anchorIndex > length)
                    anchorIndex = length;
                if (cursorIndex == anchorIndex)
                    return "";
                int lower = Math.Min(cursorIndex, anchorIndex);
                return text.Substring(lower, Math.Max(cursorIndex, anchorIndex) - lower);
            }
        }

        // Editing.

        public bool DeleteSelection()
        {
            int length = text.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (anchorIndex > length)
                anchorIndex = length;
            if (cursorIndex == anchorIndex)
                return false;
            int lower = Math.Min(cursorIndex, anchorIndex);
            text = text.Remove(lower, Math.Max(cursorIndex, anchorIndex) - lower);
            cursorIndex = anchorIndex = lower;
            ForgetCursorMemory();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            text = text.Insert(cursorIndex, replace);
            cursorIndex = anchorIndex = cursorIndex + replace.Length;
            ForgetCursorMemory();
            ScrollToCursor();
            textChanged = true;
        }

        public void InsertChar(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public bool DeleteForward()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex >= text.Length)
                return false;
            text = text.Remove(cursorIndex, 1);
            return true;
        }

        public bool DeleteBackward()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex <= 0)
                return false;
            text = text.Remove(cursorIndex - 1, 1);
            cursorIndex = anchorIndex = cursorIndex - 1;
            ForgetCursorMemory();
            return true;
        }

        public bool DeleteWordBackward()
        {
            if (hasSelection)
                return DeleteSelection();
            int start = PrevWordEndIndex(cursorIndex);
            if (start == cursorIndex)
                return false;
            text = text.Remove(start, cursorIndex - start);
            cursorIndex = anchorIndex = start;
            return true;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
                return DeleteSelection();
            if (cursorIndex >= text.Length)
                return false;
            int end = NextWordStartIndex(cursorIndex);
            text = text.Remove(cursorIndex, end - cursorIndex);
            return true;
        }

        public bool DeleteToLineStart()
        {
            if (hasSelection)
                return DeleteSelection();
            int start = LineStart(cursorIndex);
            if (start == cursorIndex)
                return false;
            text = text.Remove(start, cursorIndex - start);
            cursorIndex = anchorIndex = start;
            return true;
        }

        public void SelectAll()
        {
            cursorIndex = 0;
            anchorIndex = text.Length;
            ForgetCursorMemory();
        }

        public void ClearSelection()
        {
            anchorIndex = cursorIndex;
            ForgetCursorMemory();
        }

        public void Copy()
        {
            if (cursorIndex == anchorIndex || isPassword)
                return;
            GUIUtility.systemCopyBuffer = selectedText;
        }

        public bool Cut()
        {
            if (isPassword)
                return false;
            Copy();
            return DeleteSelection();
        }

        public bool CanPaste()
        {
            return !string.IsNullOrEmpty(GUIUtility.systemCopyBuffer);
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        public void MoveSelectionToDropIndex()
        {
            if (dropIndex == -1)
                return;
            int drop = dropIndex;
            string moved = selectedText;
            text = text.Insert(drop, moved);
            if (drop < cursorIndex)
            {
                cursorIndex += moved.Length;
                anchorIndex += moved.Length;
            }
            DeleteSelection();
            cursorIndex = anchorIndex = drop;
            ForgetCursorMemory();
            ScrollToCursor();
        }

        // Keyboard and mouse entry points.

        int IndexAt(Vector2 point)
        {
            return style.GetCursorStringIndex(fieldRect, content, point + scrollOffset);
        }

        public void PlaceCursorAt(Vector2 cursorPosition)
        {
            anchorIndex = IndexAt(cursorPosition);
            if (!Event.current.shift)
                cursorIndex = anchorIndex;
            ClampIndexes();
            ScrollToCursor();
        }

        public void PlaceDropIndexAt(Vector2 cursorPosition)
        {
            dropIndex = IndexAt(cursorPosition);
            ClampIndexes();
            ScrollToCursor();
        }

        public bool IsInsideSelection(Vector2 cursorPosition)
        {
            int index = IndexAt(cursorPosition);
            return index > Math.Min(cursorIndex, anchorIndex) && index < Math.Max(cursorIndex, anchorIndex);
        }

        public void DragSelectTo(Vector2 cursorPosition)
        {
            int h = IndexAt(cursorPosition);
            int length = text.Length;
            if (!snapDragToUnits)
                cursorIndex = h;
            else if (snapToLines != 0)
            {
                if (h < dragStartIndex)
                {
                    cursorIndex = h < 2 ? 0 : AfterLastBreak(h - 2);
                    anchorIndex = LastBreakAtOrBefore(dragStartIndex);
                }
                else
                {
                    cursorIndex = h >= length ? length : NextBreakAtOrAfter(h + 1, true);
                    anchorIndex = dragStartIndex < 2 ? 0 : AfterLastBreak(dragStartIndex - 2);
                }
            }
            else if (h < dragStartIndex)
            {
                cursorIndex = ClassRunEnd(h, -1);
                anchorIndex = ClassRunEnd(dragStartIndex, 1);
            }
            else
            {
                if (h >= length)
                    h = length - 1;
                cursorIndex = ClassRunEnd(h, 1);
                anchorIndex = ClassRunEnd(dragStartIndex - 1, -1);
            }
            ScrollToCursor();
        }

        public void SetDragSnapping(bool on)
        {
            snapDragToUnits = on;
            dragStartIndex = cursorIndex;
        }

        // 0 snaps drags to words, anything else to lines.
        public void SetSnapUnit(byte mode)
        {
            snapToLines = mode;
        }

        public void SelectWordAtCursor()
        {
            ForgetCursorMemory();
            anchorIndex = cursorIndex;
            int length = text.Length;
            if (length == 0)
                return;
            if (cursorIndex >= length)
                cursorIndex = length - 1;
            if (anchorIndex >= length)
                anchorIndex = length - 1;
            cursorIndex = ClassRunEnd(cursorIndex, 1);
            anchorIndex = ClassRunEnd(anchorIndex, -1);
            selectionJustMade = true;
        }

        public void SelectLineAtCursor()
        {
            ForgetCursorMemory();
            int length = text.Length;
            if (cursorIndex < length)
            {
                int found = text.IndexOf('\n', cursorIndex);
                cursorIndex = found == -1 ? length : found + 1;
            }
            if (anchorIndex != 0)
                anchorIndex = AfterLastBreak(anchorIndex - 1);
        }

        // Cursor motion.

        public void MoveLeft()
        {
            ForgetCursorMemory();
            if (cursorIndex == anchorIndex)
                anchorIndex = cursorIndex = Math.Max(cursorIndex - 1, 0);
            else
                cursorIndex = anchorIndex = Math.Min(cursorIndex, anchorIndex);
            ScrollToCursor();
        }

        public void MoveRight()
        {
            ForgetCursorMemory();
            if (cursorIndex == anchorIndex)
            {
                cursorIndex++;
                ClampIndexes();
                anchorIndex = cursorIndex;
            }
            else
                cursorIndex = anchorIndex = Math.Max(cursorIndex, anchorIndex);
            ScrollToCursor();
        }

        public void MoveUp()
        {
            cursorIndex = anchorIndex = Math.Max(cursorIndex, anchorIndex);
            RefreshPixelPositions();
            Vector2 point = cursorPixelPos;
            point.y -= 1;
            cursorIndex = anchorIndex = style.GetCursorStringIndex(fieldRect, content, point);
            if (cursorIndex <= 0)
                ForgetCursorMemory();
            ScrollToCursor();
        }

        public void MoveDown()
        {
            cursorIndex = anchorIndex = Math.Min(cursorIndex, anchorIndex);
            RefreshPixelPositions();
            Vector2 point = cursorPixelPos;
            point.y += style.lineHeight + 5;
            cursorIndex = anchorIndex = style.GetCursorStringIndex(fieldRect, content, point);
            if (cursorIndex == text.Length)
                ForgetCursorMemory();
            ScrollToCursor();
        }

        void RefreshPixelPositions()
        {
            if (keepPixelPositions)
                return;
            cursorPixelPos = style.GetCursorPixelPosition(fieldRect, content, cursorIndex);
            anchorPixelPos = style.GetCursorPixelPosition(fieldRect, content, anchorIndex);
            keepPixelPositions = false;
        }

        public void MoveLineStart()
        {
            int p = Math.Min(cursorIndex, anchorIndex);
            while (p-- != 0)
            {
                if (text[p] == '\n')
                {
                    cursorIndex = anchorIndex = p + 1;
                    return;
                }
            }
            cursorIndex = anchorIndex = 0;
            ScrollToCursor();
        }

        public void MoveLineEnd()
        {
            int p = Math.Max(cursorIndex, anchorIndex);
            int length = text.Length;
            for (; p < length; ++p)
            {
                if (text[p] == '\n')
                {
                    cursorIndex = anchorIndex = p;
                    return;
                }
            }
            cursorIndex = anchorIndex = length;
            ScrollToCursor();
        }

        public void MoveVisualLineStart()
        {
            cursorIndex = anchorIndex = VisualLineStartIndex(Math.Min(cursorIndex, anchorIndex));
            ScrollToCursor();
        }

        public void MoveVisualLineEnd()
        {
            cursorIndex = anchorIndex = VisualLineEndIndex(Math.Max(cursorIndex, anchorIndex));
            ScrollToCursor();
        }

        int VisualLineStartIndex(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(fieldRect, content, p);
            point.x = 0;
            return style.GetCursorStringIndex(fieldRect, content, point);
        }

        int VisualLineEndIndex(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(fieldRect, content, p);
            point.x += 5000;
            return style.GetCursorStringIndex(fieldRect, content, point);
        }

        public void MoveTextStart()
        {
            cursorIndex = anchorIndex = 0;
            ScrollToCursor();
        }

        public void MoveTextEnd()
        {
            cursorIndex = anchorIndex = text.Length;
            ScrollToCursor();
        }

        public void MoveToNextBreak()
        {
            cursorIndex = Math.Max(cursorIndex, anchorIndex);
            if (cursorIndex < text.Length)
                cursorIndex = anchorIndex = NextBreakAtOrAfter(cursorIndex + 1, false);
            ScrollToCursor();
        }

        public void MoveToPrevBreak()
        {
            cursorIndex = Math.Min(cursorIndex, anchorIndex);
            cursorIndex = anchorIndex = cursorIndex < 2 ? 0 : AfterLastBreak(cursorIndex - 2);
            ScrollToCursor();
        }

        public void MoveWordRight()
        {
            cursorIndex = Math.Max(cursorIndex, anchorIndex);
            cursorIndex = anchorIndex = NextWordEnd(cursorIndex);
            ForgetCursorMemory();
            ScrollToCursor();
        }

        public void MoveWordLeft()
        {
            cursorIndex = Math.Min(cursorIndex, anchorIndex);
            cursorIndex = anchorIndex = PrevWordStart(cursorIndex);
            ScrollToCursor();
        }

        public void MoveNextWordStart()
        {
            ForgetCursorMemory();
            if (cursorIndex != anchorIndex)
            {
                MoveRight();
                return;
            }
            cursorIndex = anchorIndex = NextWordStartIndex(cursorIndex);
            ScrollToCursor();
        }

        public void MovePrevWordEnd()
        {
            ForgetCursorMemory();
            if (cursorIndex != anchorIndex)
            {
                MoveLeft();
                return;
            }
            cursorIndex = anchorIndex = PrevWordEndIndex(cursorIndex);
            ScrollToCursor();
        }

        // Selection motion.

        public void SelectLeft()
        {
            if (selectionJustMade && cursorIndex > anchorIndex)
                Swap();
            selectionJustMade = false;
            cursorIndex = Math.Max(cursorIndex - 1, 0);
            ScrollToCursor();
        }

        public void SelectRight()
        {
            if (selectionJustMade && cursorIndex < anchorIndex)
                Swap();
            selectionJustMade = false;
            cursorIndex = Math.Min(cursorIndex + 1, text.Length);
            ScrollToCursor();
        }

        void Swap()
        {
            int t = cursorIndex;
            cursorIndex = anchorIndex;
            anchorIndex = t;
        }

        public void SelectUp()
        {
            RefreshPixelPositions();
            Vector2 point = cursorPixelPos;
            point.y -= 1;
            cursorIndex = style.GetCursorStringIndex(fieldRect, content, point);
            ScrollToCursor();
        }

        public void SelectDown()
        {
            RefreshPixelPositions();
            Vector2 point = cursorPixelPos;
            point.y += style.lineHeight + 5;
            cursorIndex = style.GetCursorStringIndex(fieldRect, content, point);
            ScrollToCursor();
        }

        public void SelectTextStart()
        {
            cursorIndex = 0;
            ScrollToCursor();
        }

        public void SelectTextEnd()
        {
            cursorIndex = text.Length;
            ScrollToCursor();
        }

        public void SelectToVisualLineStart()
        {
            ForgetCursorMemory();
            cursorIndex = VisualLineStartIndex(cursorIndex);
            ScrollToCursor();
        }

        public void SelectToVisualLineEnd()
        {
            ForgetCursorMemory();
            cursorIndex = VisualLineEndIndex(cursorIndex);
            ScrollToCursor();
        }

        public void ExtendSelectionToVisualLineStart()
        {
            ForgetCursorMemory();
            if (cursorIndex < anchorIndex)
                cursorIndex = VisualLineStartIndex(cursorIndex);
            else
            {
                int old = cursorIndex;
                cursorIndex = VisualLineStartIndex(anchorIndex);
                anchorIndex = old;
            }
            ScrollToCursor();
        }

        public void ExtendSelectionToVisualLineEnd()
        {
            ForgetCursorMemory();
            if (cursorIndex > anchorIndex)
                cursorIndex = VisualLineEndIndex(cursorIndex);
            else
            {
                int old = cursorIndex;
                cursorIndex = VisualLineEndIndex(anchorIndex);
                anchorIndex = old;
            }
            ScrollToCursor();
        }

        public void SelectWordRight()
        {
            ForgetCursorMemory();
            int a = anchorIndex;
            if (cursorIndex < a)
            {
                anchorIndex = cursorIndex;
                MoveWordRight();
                anchorIndex = a;
                cursorIndex = Math.Min(cursorIndex, a);
            }
            else
            {
                anchorIndex = cursorIndex;
                MoveWordRight();
                anchorIndex = a;
            }
        }

        public void SelectWordLeft()
        {
            ForgetCursorMemory();
            int a = anchorIndex;
            if (a < cursorIndex)
            {
                anchorIndex = cursorIndex;
                MoveWordLeft();
                anchorIndex = a;
                cursorIndex = Math.Max(cursorIndex, a);
            }
            else
            {
                anchorIndex = cursorIndex;
                MoveWordLeft();
                anchorIndex = a;
            }
        }

        public void SelectNextWordStart()
        {
            ForgetCursorMemory();
            cursorIndex = NextWordStartIndex(cursorIndex);
            ScrollToCursor();
        }

        public void SelectPrevWordEnd()
        {
            ForgetCursorMemory();
            cursorIndex = PrevWordEndIndex(cursorIndex);
            ScrollToCursor();
        }

        public void SelectToNextBreak()
        {
            ForgetCursorMemory();
            bool wasBehind = cursorIndex < anchorIndex;
            if (cursorIndex < text.Length)
            {
                cursorIndex = NextBreakAtOrAfter(cursorIndex + 1, false);
                if (wasBehind && cursorIndex > anchorIndex)
                    cursorIndex = anchorIndex;
            }
            ScrollToCursor();
        }

        public void SelectToPrevBreak()
        {
            ForgetCursorMemory();
            bool wasAhead = cursorIndex > anchorIndex;
            if (cursorIndex < 2)
                cursorIndex = anchorIndex = 0;
            else
            {
                cursorIndex = AfterLastBreak(cursorIndex - 2);
                if (wasAhead && cursorIndex < anchorIndex)
                    cursorIndex = anchorIndex;
            }
            ScrollToCursor();
        }

        // Words and lines.

        // 0 letters, digits and the apostrophe; 3 white space; 1 anything else.
        static int ClassOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return 3;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return 0;
            return 1;
        }

        static bool IsWordCharacter(char c)
        {
            return char.IsLetterOrDigit(c) || c == '\'';
        }

        int ClassRunEnd(int p, int dir)
        {
            int length = text.Length;
            if (p < 0 || p >= length)
                return p;
            int t = ClassOf(text[p]);
            while (true)
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= length)
                    return length;
                if (ClassOf(text[p]) != t)
                    return dir == 1 ? p : p + 1;
            }
        }

        int NextWordEnd(int p)
        {
            int length = text.Length;
            while (p < length && !IsWordCharacter(text[p]))
                p++;
            while (p < length && IsWordCharacter(text[p]))
                p++;
            return p;
        }

        int PrevWordStart(int p)
        {
            if (p <= 0)
                return 0;
            p--;
            while (p > 0 && !IsWordCharacter(text[p]))
                p--;
            while (p >= 0 && IsWordCharacter(text[p]))
                p--;
            return p + 1;
        }

        // The start of the next word: past the run the cursor is in and the spaces after it.
        public int NextWordStartIndex(int p)
        {
            int length = text.Length;
            if (p >= length)
                return p;
            int t = ClassOf(text[p]);
            int i = p;
            if (t == 3)
            {
                if (text[p] == '\t' || text[p] == '\n')
                    return p + 1;
            }
            else
            {
                i = p + 1;
                while (i < length && ClassOf(text[i]) == t)
                    i++;
            }
            if (i >= length)
                return i;
            if (text[i] != ' ')
                return i;
            while (i < length && char.IsWhiteSpace(text[i]))
                i++;
            return i;
        }

        // The end of the previous word: back over spaces, then over the run before them.
        public int PrevWordEndIndex(int p)
        {
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && text[p] == ' ')
                p--;
            int t = ClassOf(text[p]);
            if (t == 3)
                return p;
            while (p > 0 && ClassOf(text[p - 1]) == t)
                p--;
            return p;
        }

        int LineStart(int p)
        {
            int found = p > 0 ? text.LastIndexOf('\n', p - 1) : -1;
            return found + 1;
        }

        // The index after the last line feed at or before p; 0 when there is none.
        int AfterLastBreak(int p)
        {
            if (p < 0)
                return 0;
            int found = text.LastIndexOf('\n', Math.Min(p, text.Length - 1));
            return found + 1;
        }

        // The last line feed at or before p; 0 when there is none.
        int LastBreakAtOrBefore(int p)
        {
            int length = text.Length;
            if (length == 0 || p < 0)
                return 0;
            int found = text.LastIndexOf('\n', Math.Min(p, length - 1));
            return found == -1 ? 0 : found;
        }

        // The next line feed at or after p (the index after it when afterBreak); the length when there is none.
        int NextBreakAtOrAfter(int p, bool afterBreak)
        {
            int length = text.Length;
            if (p >= length)
                return length;
            int found = text.IndexOf('\n', p);
            if (found == -1)
                return length;
            return afterBreak ? found + 1 : found;
        }

        // Keeps the cursor inside the field by scrolling the text.
        public void ScrollToCursor()
        {
            Rect local = new Rect(0, 0, fieldRect.width, fieldRect.height);
            cursorPixelPos = style.GetCursorPixelPosition(local, content, cursorIndex);
            RectOffset padding = style.padding;
            Rect r = new Rect(fieldRect.x + padding.left, fieldRect.y + padding.top, fieldRect.width - padding.horizontal,
                              fieldRect.height - padding.vertical);
            float contentWidth = style.CalcSize(content).x;
            float contentHeight = style.CalcHeight(content, fieldRect.width);
            if (contentWidth < fieldRect.width)
                scrollOffset.x = 0;
            else
            {
                if (cursorPixelPos.x + 1 > scrollOffset.x + r.width)
                    scrollOffset.x = cursorPixelPos.x - r.width;
                if (cursorPixelPos.x < scrollOffset.x + padding.left)
                    scrollOffset.x = cursorPixelPos.x - padding.left;
            }
            float line = style.lineHeight;
            if (contentHeight < r.height)
                scrollOffset.y = 0;
            else
            {
                if (cursorPixelPos.y + line > scrollOffset.y + r.height + padding.top)
                    scrollOffset.y = cursorPixelPos.y - r.height - padding.top + line;
                if (cursorPixelPos.y < scrollOffset.y + padding.top)
                    scrollOffset.y = cursorPixelPos.y - padding.top;
            }
            if (scrollOffset.y > 0 && contentHeight - scrollOffset.y < r.height)
                scrollOffset.y = contentHeight - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;
        }

        // The repaint: the text (with the input being composed at the cursor)
        // scrolled so that the cursor shows, its selection or underline, and the
        // drop point of a dragged selection.
        public void DrawWithCursor(string newText)
        {
            string saved = content.text;
            string composition = Input.compositionString;
            int cursor = cursorIndex;
            if (!string.IsNullOrEmpty(composition))
            {
                content.text = newText.Substring(0, cursorIndex) + composition + newText.Substring(anchorIndex);
                cursor = cursorIndex + composition.Length;
            }
            else
                content.text = newText;
            cursorPixelPos = style.GetCursorPixelPosition(new Rect(0, 0, fieldRect.width, fieldRect.height), content, cursor);
            ScrollToCursor();
            Vector2 savedOffset = style.contentOffset;
            style.contentOffset = savedOffset - scrollOffset;
            style.Internal_clipOffset = scrollOffset;
            Input.compositionCursorPos = cursorPixelPos + new Vector2(fieldRect.x, fieldRect.y + style.lineHeight) - scrollOffset;
            if (string.IsNullOrEmpty(composition))
                style.DrawWithTextSelection(fieldRect, content, controlID, cursorIndex, anchorIndex);
            else
                style.DrawWithTextSelection(fieldRect, content, controlID, cursorIndex, cursorIndex + composition.Length, true);
            if (dropIndex != -1)
                style.DrawCursor(fieldRect, content, controlID, dropIndex);
            style.contentOffset = savedOffset;
            style.Internal_clipOffset = Vector2.zero;
            content.text = saved;
        }

        // Key handling.

        public enum TextEditOp
        {
            MoveLeft, MoveRight, MoveUp, MoveDown, MoveLineStart, MoveLineEnd, MoveTextStart, MoveTextEnd,
            MovePageUp, MovePageDown, MoveVisualLineStart, MoveVisualLineEnd, MoveWordLeft, MoveWordRight,
            MoveToNextBreak, MoveToPrevBreak, MoveNextWordStart, MovePrevWordEnd,
            SelectLeft, SelectRight, SelectUp, SelectDown, SelectTextStart, SelectTextEnd, SelectPageUp, SelectPageDown,
            ExtendSelectionToVisualLineStart, ExtendSelectionToVisualLineEnd, SelectToVisualLineStart, SelectToVisualLineEnd,
            SelectWordLeft, SelectWordRight, SelectPrevWordEnd, SelectNextWordStart, SelectToPrevBreak,
            SelectToNextBreak, DeleteForward, DeleteBackward, DeleteWordBackward, DeleteWordForward, DeleteToLineStart, Cut, Copy, Paste,
            SelectAll, NoOperation,
        }

        // The operation bound to the key; caps lock makes no difference.
        public bool ApplyKeyEvent(Event e)
        {
            BuildKeyBindings();
            EventModifiers saved = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            TextEditOp op;
            if (keyBindings.TryGetValue(e, out op))
            {
                Perform(op);
                e.modifiers = saved;
                ScrollToCursor();
                return true;
            }
            e.modifiers = saved;
            return false;
        }

        public bool Perform(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: MoveTextStart(); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveVisualLineStart: MoveVisualLineStart(); break;
                case TextEditOp.MoveVisualLineEnd: MoveVisualLineEnd(); break;
                case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
                case TextEditOp.MoveWordRight: MoveWordRight(); break;
                case TextEditOp.MoveToNextBreak: MoveToNextBreak(); break;
                case TextEditOp.MoveToPrevBreak: MoveToPrevBreak(); break;
                case TextEditOp.MoveNextWordStart: MoveNextWordStart(); break;
                case TextEditOp.MovePrevWordEnd: MovePrevWordEnd(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectTextStart: SelectTextStart(); break;
                case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
                case TextEditOp.ExtendSelectionToVisualLineStart: ExtendSelectionToVisualLineStart(); break;
                case TextEditOp.ExtendSelectionToVisualLineEnd: ExtendSelectionToVisualLineEnd(); break;
                case TextEditOp.SelectToVisualLineStart: SelectToVisualLineStart(); break;
                case TextEditOp.SelectToVisualLineEnd: SelectToVisualLineEnd(); break;
                case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
                case TextEditOp.SelectWordRight: SelectWordRight(); break;
                case TextEditOp.SelectPrevWordEnd: SelectPrevWordEnd(); break;
                case TextEditOp.SelectNextWordStart: SelectNextWordStart(); break;
                case TextEditOp.SelectToPrevBreak: SelectToPrevBreak(); break;
                case TextEditOp.SelectToNextBreak: SelectToNextBreak(); break;
                case TextEditOp.DeleteForward: return DeleteForward();
                case TextEditOp.DeleteBackward: return DeleteBackward();
                case TextEditOp.DeleteWordBackward: return DeleteWordBackward();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteToLineStart: return DeleteToLineStart();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: Copy(); break;
                case TextEditOp.Paste: return Paste();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.NoOperation: break;
                default:
                    Debug.Log(GUITexts.TextEditOpNotImplemented + operation);
                    break;
            }
            return false;
        }

        // A later binding of an equal key replaces the earlier one.
        public static void BindKey(string key, TextEditOp action)
        {
            keyBindings[Event.ParseKeyDescription(key)] = action;
        }

        // Built once; desktop platforms get the first set, every other (the device's) the second.
        static void BuildKeyBindings()
        {
            if (keyBindings != null)
                return;
            keyBindings = new Dictionary<Event, TextEditOp>();
            BindKey("left", TextEditOp.MoveLeft);
            BindKey("right", TextEditOp.MoveRight);
            BindKey("up", TextEditOp.MoveUp);
            BindKey("down", TextEditOp.MoveDown);
            BindKey("#left", TextEditOp.SelectLeft);
            BindKey("#right", TextEditOp.SelectRight);
            BindKey("#up", TextEditOp.SelectUp);
            BindKey("#down", TextEditOp.SelectDown);
            BindKey("delete", TextEditOp.DeleteForward);
            BindKey("backspace", TextEditOp.DeleteBackward);
            BindKey("#backspace", TextEditOp.DeleteBackward);
            int platform = (int)Application.platform;
            if (platform == 0 || platform == 1 || platform == 3 || platform == 4)
            {
                BindKey("%left", TextEditOp.MoveVisualLineStart);
                BindKey("%right", TextEditOp.MoveVisualLineEnd);
                BindKey("&left", TextEditOp.MoveWordLeft);
                BindKey("&right", TextEditOp.MoveWordRight);
                BindKey("&up", TextEditOp.MoveToPrevBreak);
                BindKey("&down", TextEditOp.MoveToNextBreak);
                BindKey("^left", TextEditOp.MoveVisualLineStart);
                BindKey("^right", TextEditOp.MoveVisualLineEnd);
                BindKey("%up", TextEditOp.MoveTextStart);
                BindKey("%down", TextEditOp.MoveTextEnd);
                BindKey("#home", TextEditOp.SelectTextStart);
                BindKey("#end", TextEditOp.SelectTextEnd);
                BindKey("#^left", TextEditOp.ExtendSelectionToVisualLineStart);
                BindKey("#^right", TextEditOp.ExtendSelectionToVisualLineEnd);
                BindKey("#^up", TextEditOp.SelectToPrevBreak);
                BindKey("#^down", TextEditOp.SelectToNextBreak);
                BindKey("#&left", TextEditOp.SelectWordLeft);
                BindKey("#&right", TextEditOp.SelectWordRight);
                BindKey("#&up", TextEditOp.SelectToPrevBreak);
                BindKey("#&down", TextEditOp.SelectToNextBreak);
                BindKey("#%left", TextEditOp.ExtendSelectionToVisualLineStart);
                BindKey("#%right", TextEditOp.ExtendSelectionToVisualLineEnd);
                BindKey("#%up", TextEditOp.SelectTextStart);
                BindKey("#%down", TextEditOp.SelectTextEnd);
                BindKey("%a", TextEditOp.SelectAll);
                BindKey("%x", TextEditOp.Cut);
                BindKey("%c", TextEditOp.Copy);
                BindKey("%v", TextEditOp.Paste);
                BindKey("^d", TextEditOp.DeleteForward);
                BindKey("^h", TextEditOp.DeleteBackward);
                BindKey("^b", TextEditOp.MoveLeft);
                BindKey("^f", TextEditOp.MoveRight);
                BindKey("^a", TextEditOp.MoveLineStart);
                BindKey("^e", TextEditOp.MoveLineEnd);
                BindKey("&delete", TextEditOp.DeleteWordForward);
                BindKey("&backspace", TextEditOp.DeleteWordBackward);
                BindKey("%backspace", TextEditOp.DeleteToLineStart);
                return;
            }
            BindKey("home", TextEditOp.MoveVisualLineStart);
            BindKey("end", TextEditOp.MoveVisualLineEnd);
            BindKey("^left", TextEditOp.MoveWordLeft);
            BindKey("^right", TextEditOp.MoveWordRight);
            BindKey("%up", TextEditOp.MoveToPrevBreak);
            BindKey("%down", TextEditOp.MoveToNextBreak);
            BindKey("%left", TextEditOp.MovePrevWordEnd);
            BindKey("%right", TextEditOp.MoveNextWordStart);
            BindKey("^up", TextEditOp.MoveToPrevBreak);
            BindKey("^down", TextEditOp.MoveToNextBreak);
            BindKey("#^left", TextEditOp.SelectPrevWordEnd);
            BindKey("#^right", TextEditOp.SelectNextWordStart);
            BindKey("#^up", TextEditOp.SelectToPrevBreak);
            BindKey("#^down", TextEditOp.SelectToNextBreak);
            BindKey("#home", TextEditOp.SelectToVisualLineStart);
            BindKey("#end", TextEditOp.SelectToVisualLineEnd);
            BindKey("^delete", TextEditOp.DeleteWordForward);
            BindKey("^backspace", TextEditOp.DeleteWordBackward);
            BindKey("%backspace", TextEditOp.DeleteToLineStart);
            BindKey("^a", TextEditOp.SelectAll);
            BindKey("^x", TextEditOp.Cut);
            BindKey("^c", TextEditOp.Copy);
            BindKey("^v", TextEditOp.Paste);
            BindKey("#delete", TextEditOp.Cut);
            BindKey("^insert", TextEditOp.Copy);
            BindKey("#insert", TextEditOp.Paste);
        }
    }
}
