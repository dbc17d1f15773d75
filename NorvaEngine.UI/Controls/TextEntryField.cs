// An editable line or box of text shown through a separate Text. On devices
// with an on-screen keyboard the field opens it and copies its text back each
// frame through the filter; elsewhere it takes the frame's key events while
// selected and keeps a caret and a selection of its own.
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public partial class TextEntryField : SelectableControl, IUpdateSelectedHandler, IBeginDragHandler, IDragHandler, IEndDragHandler,
                                          IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        const string kEmailSpecials = "!#$%&'*+-/=?^_`{|}~";

        static readonly char[] s_WordBreakChars = {' ', '.', ','};
        static TouchScreenKeyboard s_Keyboard;

        [SerializeField] Text m_TextGraphic;
        [SerializeField] Graphic m_Placeholder;
        [SerializeField] EndEditEvent m_OnEndEdit = new EndEditEvent();
        [SerializeField] TextChangedEvent m_OnTextChanged = new TextChangedEvent();
        CharacterValidator m_Validator;
        [SerializeField] string m_Text = "";
        [SerializeField] ContentKind m_ContentKind = ContentKind.Standard;
        [SerializeField] EntryKind m_EntryKind = EntryKind.Standard;
        [SerializeField] char m_MaskChar = '*';
        [SerializeField] TouchScreenKeyboardType m_KeyboardKind = TouchScreenKeyboardType.Default;
        [SerializeField] LineMode m_LineMode = LineMode.SingleLine;
        [SerializeField] bool m_HideKeyboardInput;
        [SerializeField] CharacterFilter m_CharacterFilter = CharacterFilter.None;
        [SerializeField] int m_CharacterLimit;
        [SerializeField] Color m_SelectionColor = new Color(168f / 255f, 206f / 255f, 1f, 192f / 255f);
        [SerializeField] float m_CaretBlinkRate = 1.7f;

        RectTransform m_CaretRect;
        UIVertex[] m_CaretVertices;
        TextGenerator m_InputTextGenerator;
        CanvasRenderer m_CaretRenderer;
        readonly List<UIVertex> m_VertexList = new List<UIVertex>();
        Coroutine m_BlinkRoutine;
        Coroutine m_DragRoutine;
        string m_OriginalText = "";
        readonly Event m_EventScratch = new Event();
        int m_CaretPosition;
        int m_SelectPosition;
        bool m_Editing;
        bool m_ActivatePending;
        bool m_Dragging;
        bool m_DragOutside;
        bool m_CaretVisible;
        float m_BlinkStartTime;
        int m_VisibleStart;
        int m_VisibleEnd;
        bool m_WasCanceled;
        bool m_FocusTransitionDone;

        protected TextEntryField() {}

        public string text
        {
            get
            {
                // Another field's text is its own, whatever the open keyboard holds.
                if (s_Keyboard != null && s_Keyboard.active && !EditsInPlace() && m_Editing)
                    return s_Keyboard.text;
                return m_Text;
            }
            set
            {
                if (value == null)
                    value = "";
                if (value == text)
                    return;
                m_Text = value;
                // The shared keyboard belongs to the field being edited alone.
                if (s_Keyboard != null && m_Editing)
                    s_Keyboard.text = m_Text;
                if (m_CaretPosition > m_Text.Length)
                    m_CaretPosition = m_SelectPosition = m_Text.Length;
                NotifyTextChanged();
                RefreshLabel();
            }
        }

        public bool isFocused { get { return m_Editing; } }
        public bool wasCanceled { get { return m_WasCanceled; } }
        public bool isMultiLine { get { return m_LineMode == LineMode.MultiLineNewline || m_LineMode == LineMode.MultiLineSubmit; } }

        public float caretBlinkRate
        {
            get { return m_CaretBlinkRate; }
            set
            {
                if (m_CaretBlinkRate == value)
                    return;
                m_CaretBlinkRate = value;
                if (m_Editing)
                    StartBlinking();
            }
        }

        public Text textGraphic { get { return m_TextGraphic; } set { if (m_TextGraphic != value) m_TextGraphic = value; } }
        public Graphic placeholder { get { return m_Placeholder; } set { if (m_Placeholder != value) m_Placeholder = value; } }
        public Color selectionColor { get { return m_SelectionColor; } set { if (m_SelectionColor != value) m_SelectionColor = value; } }
        public EndEditEvent onEndEdit { get { return m_OnEndEdit; } set { if (m_OnEndEdit != value) m_OnEndEdit = value; } }
        public TextChangedEvent onTextChanged { get { return m_OnTextChanged; } set { if (m_OnTextChanged != value) m_OnTextChanged = value; } }
        public CharacterValidator characterValidator { get { return m_Validator; } set { if (m_Validator != value) m_Validator = value; } }
        public int characterLimit { get { return m_CharacterLimit; } set { if (m_CharacterLimit != value) m_CharacterLimit = value; } }
        public char maskChar { get { return m_MaskChar; } set { if (m_MaskChar != value) m_MaskChar = value; } }

        public ContentKind contentKind
        {
            get { return m_ContentKind; }
            set
            {
                if (m_ContentKind == value)
                    return;
                m_ContentKind = value;
                ApplyContentKind();
            }
        }

        public LineMode lineMode
        {
            get { return m_LineMode; }
            set
            {
                if (m_LineMode == value)
                    return;
                m_LineMode = value;
                MarkCustomUnless(ContentKind.Standard, ContentKind.AutoCorrected);
            }
        }

        public EntryKind entryKind
        {
            get { return m_EntryKind; }
            set
            {
                if (m_EntryKind == value)
                    return;
                m_EntryKind = value;
                MarkCustom();
            }
        }

        public TouchScreenKeyboardType keyboardKind
        {
            get { return m_KeyboardKind; }
            set
            {
                if (m_KeyboardKind == value)
                    return;
                m_KeyboardKind = value;
                MarkCustom();
            }
        }

        public CharacterFilter characterFilter
        {
            get { return m_CharacterFilter; }
            set
            {
                if (m_CharacterFilter == value)
                    return;
                m_CharacterFilter = value;
                MarkCustom();
            }
        }

        // Only the handhelds can show the keyboard's own input line; everywhere else the field draws its caret.
        public bool hidesKeyboardInput
        {
            get
            {
                int platform = (int)Application.platform;
                if (platform == 8 || platform == 11 || platform == 22)
                    return m_HideKeyboardInput;
                return true;
            }
            set { if (m_HideKeyboardInput != value) m_HideKeyboardInput = value; }
        }

        protected bool EditsInPlace() { return !TouchScreenKeyboard.isSupported; }

        void ApplyContentKind()
        {
            switch (m_ContentKind)
            {
                case ContentKind.Standard:
                    SetPreset(m_LineMode, EntryKind.Standard, TouchScreenKeyboardType.Default, CharacterFilter.None);
                    break;
                case ContentKind.AutoCorrected:
                    SetPreset(m_LineMode, EntryKind.AutoCorrect, TouchScreenKeyboardType.Default, CharacterFilter.None);
                    break;
                case ContentKind.Integer:
                    SetPreset(LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.NumberPad, CharacterFilter.Integer);
                    break;
                case ContentKind.Decimal:
                    SetPreset(LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.NumbersAndPunctuation, CharacterFilter.Decimal);
                    break;
                case ContentKind.Alphanumeric:
                    SetPreset(LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.ASCIICapable, CharacterFilter.Alphanumeric);
                    break;
                case ContentKind.PersonName:
                    SetPreset(LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.Default, CharacterFilter.PersonName);
                    break;
                case ContentKind.EmailAddress:
                    SetPreset(LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.EmailAddress, CharacterFilter.EmailAddress);
                    break;
                case ContentKind.Password:
                    SetPreset(LineMode.SingleLine, EntryKind.Password, TouchScreenKeyboardType.Default, CharacterFilter.None);
                    break;
                case ContentKind.Pin:
                    SetPreset(LineMode.SingleLine, EntryKind.Password, TouchScreenKeyboardType.NumberPad, CharacterFilter.Integer);
                    break;
            }
        }

        void SetPreset(LineMode lineMode, EntryKind entryKind, TouchScreenKeyboardType keyboard, CharacterFilter filter)
        {
            m_LineMode = lineMode;
            m_EntryKind = entryKind;
            m_KeyboardKind = keyboard;
            m_CharacterFilter = filter;
        }

        void MarkCustom()
        {
            if (m_ContentKind != ContentKind.Custom)
                contentKind = ContentKind.Custom;
        }

        void MarkCustomUnless(params ContentKind[] allowed)
        {
            if (m_ContentKind == ContentKind.Custom)
                return;
            for (int i = 0; i < allowed.Length; i++)
                if (m_ContentKind == allowed[i])
                    return;
            contentKind = ContentKind.Custom;
        }

        protected void NotifyTextChanged()
        {
            if (m_OnTextChanged != null)
                m_OnTextChanged.Invoke(text);
        }

        protected void NotifyEndEdit()
        {
            if (m_OnEndEdit != null)
                m_OnEndEdit.Invoke(m_Text);
        }

        public void StartEditing()
        {
            if (m_TextGraphic == null || m_TextGraphic.font == null || !IsActive() || !AcceptsInput())
                return;
            if (m_Editing && s_Keyboard != null && !s_Keyboard.active)
            {
                s_Keyboard.active = true;
                s_Keyboard.text = m_Text;
                return;
            }
            m_ActivatePending = true;
        }

        void StartEditingNow()
        {
            EventSystem events = EventSystem.current;
            if (events == null)
                return;
            if (events.selection != gameObject)
                events.SetSelection(gameObject);
            if (TouchScreenKeyboard.isSupported)
            {
                TouchScreenKeyboard.hideInput = hidesKeyboardInput;
                if (m_EntryKind == EntryKind.Password)
                    s_Keyboard = TouchScreenKeyboard.Open(m_Text, m_KeyboardKind, false, isMultiLine, true);
                else
                    s_Keyboard = TouchScreenKeyboard.Open(m_Text, m_KeyboardKind, m_EntryKind == EntryKind.AutoCorrect, isMultiLine);
            }
            else
            {
                Input.imeCompositionMode = IMECompositionMode.On;
                OnFocused();
            }
            m_Editing = true;
            m_OriginalText = text;
            m_WasCanceled = false;
            ShowCaret();
            RefreshLabel();
        }

        protected void OnFocused() { SelectAll(); }

        public void StopEditing()
        {
            if (!m_Editing)
                return;
            m_FocusTransitionDone = false;
            m_Editing = false;
            if (m_TextGraphic != null && IsActive() && AcceptsInput())
            {
                if (m_WasCanceled)
                    text = m_OriginalText;
                if (s_Keyboard != null)
                {
                    s_Keyboard.active = false;
                    s_Keyboard = null;
                }
                m_SelectPosition = m_CaretPosition = 0;
                NotifyEndEdit();
                Input.imeCompositionMode = IMECompositionMode.Auto;
            }
            MarkCaretDirty();
        }

        public override void OnSelect(BaseEventData eventData)
        {
            base.OnSelect(eventData);
            StartEditing();
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button == PointerButton.Left)
                StartEditing();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            if (!IsActive() || !AcceptsInput())
                return;
            if (!m_Editing)
                m_ActivatePending = true;
        }

        public override void OnDeselect(BaseEventData eventData)
        {
            StopEditing();
            base.OnDeselect(eventData);
        }

        protected virtual void LateUpdate()
        {
            if (m_ActivatePending)
            {
                m_ActivatePending = false;
                if (!m_Editing)
                {
                    StartEditingNow();
                    return;
                }
            }
            if (EditsInPlace() || !m_Editing)
                return;
            SyncCaretRect();
            if (s_Keyboard == null || !s_Keyboard.active)
            {
                if (s_Keyboard != null && s_Keyboard.wasCanceled)
                    m_WasCanceled = true;
                OnDeselect(null);
                return;
            }
            string typed = s_Keyboard.text;
            if (m_Text != typed)
            {
                m_Text = "";
                for (int i = 0; i < typed.Length; i++)
                {
                    char c = typed[i];
                    if (c == '\r' || c == (char)3)
                        c = '\n';
                    if (m_Validator != null)
                        c = m_Validator(m_Text, m_Text.Length, c);
                    else if (m_CharacterFilter != CharacterFilter.None)
                        c = FilterCharacter(m_Text, m_Text.Length, c);
                    if (m_LineMode == LineMode.MultiLineSubmit && c == '\n')
                    {
                        s_Keyboard.text = m_Text;
                        OnDeselect(null);
                        return;
                    }
                    if (c != 0)
                        m_Text += c;
                }
                if (m_CharacterLimit > 0 && m_Text.Length > m_CharacterLimit)
                    m_Text = m_Text.Substring(0, m_CharacterLimit);
                selectIndex = m_Text.Length;
                caretIndex = m_Text.Length;
                if (m_Text != typed)
                    s_Keyboard.text = m_Text;
                NotifyTextChanged();
                RefreshLabel();
            }
            if (s_Keyboard.done)
            {
                if (s_Keyboard.wasCanceled)
                    m_WasCanceled = true;
                OnDeselect(null);
            }
        }

        public virtual void OnUpdateSelected(BaseEventData eventData)
        {
            if (!m_Editing)
                return;
            bool consumed = false;
            while (Event.PopEvent(m_EventScratch))
            {
                if (m_EventScratch.rawType != EventType.KeyDown)
                    continue;
                consumed = true;
                if (ProcessKey(m_EventScratch) == EditResult.Finish)
                {
                    StopEditing();
                    break;
                }
            }
            if (consumed)
                RefreshLabel();
            eventData.Use();
        }

        public void HandleEvent(Event evt) { ProcessKey(evt); }

        protected override void ApplyVisualState(ControlVisualState state, bool instant)
        {
            if (m_FocusTransitionDone)
                state = ControlVisualState.Highlighted;
            else if (state == ControlVisualState.Pressed)
                m_FocusTransitionDone = true;
            base.ApplyVisualState(state, instant);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_Text == null)
                m_Text = "";
            m_VisibleStart = 0;
            m_VisibleEnd = m_Text.Length;
            if (m_TextGraphic != null)
            {
                m_TextGraphic.AddVerticesDirtyCallback(MarkCaretDirty);
                m_TextGraphic.AddVerticesDirtyCallback(RefreshLabel);
                RefreshLabel();
            }
        }

        protected override void OnDisable()
        {
            StopEditing();
            if (m_TextGraphic != null)
            {
                m_TextGraphic.RemoveVerticesDirtyCallback(MarkCaretDirty);
                m_TextGraphic.RemoveVerticesDirtyCallback(RefreshLabel);
            }
            CanvasRebuildRegistry.DequeueElement(this);
            if (m_CaretRenderer != null)
                m_CaretRenderer.SetVertices(null, 0);
            base.OnDisable();
        }

        Transform ICanvasElement.transform { get { return transform; } }

        public virtual bool IsGone() { return IsDestroyed(); }

        // Editing in place: keys, moves, deletion, insertion and the clipboard.

        int compositionLength { get { return Input.compositionString.Length; } }

        protected int caretIndex
        {
            get { return m_CaretPosition + compositionLength; }
            set { m_CaretPosition = value; ClampIndex(ref m_CaretPosition); }
        }

        protected int selectIndex
        {
            get { return m_SelectPosition + compositionLength; }
            set { m_SelectPosition = value; ClampIndex(ref m_SelectPosition); }
        }

        void ClampIndex(ref int pos)
        {
            if (pos < 0)
                pos = 0;
            else if (pos > text.Length)
                pos = text.Length;
        }

        bool hasTextSelection { get { return caretIndex != selectIndex; } }

        public static string clipboard
        {
            get
            {
                TextEditor editor = new TextEditor();
                editor.Paste();
                return editor.content.text;
            }
            set
            {
                TextEditor editor = new TextEditor();
                editor.content = new GUIContent(value);
                editor.GainFocus();
                editor.Copy();
            }
        }

        protected EditResult ProcessKey(Event evt)
        {
            EventModifiers modifiers = evt.modifiers;
            int platform = (int)Application.platform;
            bool commandPlatform = platform == 0 || platform == 1 || platform == 3;
            bool ctrl = commandPlatform ? (modifiers & EventModifiers.Command) != 0 : (modifiers & EventModifiers.Control) != 0;
            bool shift = (modifiers & EventModifiers.Shift) != 0;
            switch ((int)evt.keyCode)
            {
                case 8:
                    Backspace();
                    return EditResult.Continue;
                case 127:
                    DeleteForward();
                    return EditResult.Continue;
                case 278:
                    MoveToStart(shift);
                    return EditResult.Continue;
                case 279:
                    MoveToEnd(shift);
                    return EditResult.Continue;
                case 97:
                    if (ctrl)
                    {
                        SelectAll();
                        return EditResult.Continue;
                    }
                    break;
                case 99:
                    if (ctrl)
                    {
                        CopyOut();
                        return EditResult.Continue;
                    }
                    break;
                case 118:
                    if (ctrl)
                    {
                        Append(clipboard);
                        return EditResult.Continue;
                    }
                    break;
                case 120:
                    if (ctrl)
                    {
                        CopyOut();
                        DeleteSelection();
                        NotifyTextChanged();
                        RefreshLabel();
                        return EditResult.Continue;
                    }
                    break;
                case 276:
                    MoveLeft(shift, ctrl);
                    return EditResult.Continue;
                case 275:
                    MoveRight(shift, ctrl);
                    return EditResult.Continue;
                case 273:
                    MoveUp(shift);
                    return EditResult.Continue;
                case 274:
                    MoveDown(shift);
                    return EditResult.Continue;
                case 13:
                case 271:
                    if (m_LineMode != LineMode.MultiLineNewline)
                        return EditResult.Finish;
                    break;
                case 27:
                    m_WasCanceled = true;
                    return EditResult.Finish;
            }
            char c = evt.character;
            if (!isMultiLine && c == '\t')
                return EditResult.Continue;
            if (c == '\r' || c == (char)3)
                c = '\n';
            if (CanDisplayCharacter(c))
                Append(c);
            if (c == 0 && Input.compositionString.Length > 0)
                RefreshLabel();
            return EditResult.Continue;
        }

        // A password's characters never reach the copy buffer.
        void CopyOut()
        {
            if (m_EntryKind != EntryKind.Password)
                clipboard = SelectedText();
        }

        bool CanDisplayCharacter(char c)
        {
            if (c == 127)
                return false;
            if (c == '\t' || c == '\n')
                return true;
            return m_TextGraphic != null && m_TextGraphic.font != null && m_TextGraphic.font.HasCharacter(c);
        }

        public string SelectedText()
        {
            if (!hasTextSelection)
                return "";
            int from = Mathf.Min(caretIndex, selectIndex), to = Mathf.Max(caretIndex, selectIndex);
            string all = text;
            StringBuilder builder = new StringBuilder();
            for (int i = from; i < to && i < all.Length; i++)
                builder.Append(all[i]);
            return builder.ToString();
        }

        public void MoveToStart(bool shift) { MoveTo(0, shift); }
        public void MoveToEnd(bool shift) { MoveTo(text.Length, shift); }

        void MoveTo(int position, bool shift)
        {
            if (shift)
            {
                selectIndex = position;
            }
            else
            {
                caretIndex = position;
                selectIndex = caretIndex;
            }
            RefreshLabel();
        }

        public void SelectAll()
        {
            caretIndex = text.Length;
            selectIndex = 0;
        }

        void Place(int position, bool shift)
        {
            if (shift)
            {
                selectIndex = position;
            }
            else
            {
                caretIndex = position;
                selectIndex = position;
            }
        }

        public void MoveLeft(bool shift, bool word)
        {
            if (hasTextSelection && !shift)
            {
                int low = Mathf.Min(caretIndex, selectIndex);
                caretIndex = selectIndex = low;
                return;
            }
            Place(word ? PreviousWordStart() : selectIndex - 1, shift);
        }

        public void MoveRight(bool shift, bool word)
        {
            if (hasTextSelection && !shift)
            {
                int high = Mathf.Max(caretIndex, selectIndex);
                caretIndex = selectIndex = high;
                return;
            }
            Place(word ? NextWordStart() : selectIndex + 1, shift);
        }

        int NextWordStart()
        {
            string all = text;
            if (selectIndex + 1 >= all.Length)
                return all.Length;
            int found = all.IndexOfAny(s_WordBreakChars, selectIndex + 1);
            return found < 0 ? all.Length : found + 1;
        }

        int PreviousWordStart()
        {
            if (selectIndex - 2 < 0)
                return 0;
            int found = text.LastIndexOfAny(s_WordBreakChars, selectIndex - 2);
            return found < 0 ? 0 : found + 1;
        }

        public void MoveUp(bool shift) { MoveUp(shift, true); }
        public void MoveDown(bool shift) { MoveDown(shift, true); }

        public void MoveUp(bool shift, bool toLineStart)
        {
            if (hasTextSelection && !shift)
                caretIndex = selectIndex = Mathf.Min(caretIndex, selectIndex);
            Place(isMultiLine ? PositionOnLineAbove(selectIndex, toLineStart) : 0, shift);
        }

        public void MoveDown(bool shift, bool toTextEnd)
        {
            if (hasTextSelection && !shift)
                caretIndex = selectIndex = Mathf.Max(caretIndex, selectIndex);
            Place(isMultiLine ? PositionOnLineBelow(selectIndex, toTextEnd) : text.Length, shift);
        }

        int PositionOnLineAbove(int index, bool toLineStart)
        {
            TextGenerator gen = m_InputTextGenerator;
            if (gen == null || index >= gen.characterCountVisible)
                return 0;
            float x = gen.characters[index].cursorPos.x;
            int line = LineOfCharacter(index, gen);
            if (line <= 0)
                return toLineStart ? 0 : index;
            int above = gen.lines[line - 1].startCharIdx;
            int stop = gen.lines[line].startCharIdx - 1;
            for (int i = above; i < stop; i++)
                if (gen.characters[i].cursorPos.x >= x)
                    return i;
            return stop;
        }

        int PositionOnLineBelow(int index, bool toTextEnd)
        {
            TextGenerator gen = m_InputTextGenerator;
            if (gen == null || index >= gen.characterCountVisible)
                return text.Length;
            float x = gen.characters[index].cursorPos.x;
            int line = LineOfCharacter(index, gen);
            if (line + 1 >= gen.lineCount)
                return toTextEnd ? text.Length : index;
            int end = LineEnd(gen, line + 1);
            for (int i = gen.lines[line + 1].startCharIdx; i < end; i++)
                if (gen.characters[i].cursorPos.x >= x)
                    return i;
            return end;
        }

        void DeleteSelection()
        {
            if (!hasTextSelection)
                return;
            if (caretIndex < selectIndex)
            {
                m_Text = text.Substring(0, caretIndex) + text.Substring(selectIndex);
                selectIndex = caretIndex;
            }
            else
            {
                m_Text = text.Substring(0, selectIndex) + text.Substring(caretIndex);
                caretIndex = selectIndex;
            }
        }

        void DeleteForward()
        {
            if (hasTextSelection)
                DeleteSelection();
            else if (caretIndex < text.Length)
                m_Text = text.Remove(caretIndex, 1);
            else
                return;
            NotifyTextChanged();
            RefreshLabel();
        }

        void Backspace()
        {
            if (hasTextSelection)
            {
                DeleteSelection();
            }
            else if (caretIndex > 0)
            {
                m_Text = text.Remove(caretIndex - 1, 1);
                selectIndex = caretIndex = caretIndex - 1;
            }
            else
            {
                return;
            }
            NotifyTextChanged();
            RefreshLabel();
        }

        protected virtual void Append(string input)
        {
            if (!EditsInPlace() || input == null)
                return;
            for (int i = 0; i < input.Length; i++)
                if (input[i] >= ' ')
                    Append(input[i]);
        }

        protected virtual void Append(char c)
        {
            if (!EditsInPlace())
                return;
            if (m_Validator != null)
                c = m_Validator(text, caretIndex, c);
            else if (m_CharacterFilter != CharacterFilter.None)
                c = FilterCharacter(text, caretIndex, c);
            if (c == 0)
                return;
            InsertCharacter(c);
        }

        void InsertCharacter(char c)
        {
            DeleteSelection();
            if (m_CharacterLimit > 0 && text.Length >= m_CharacterLimit)
                return;
            m_Text = text.Insert(m_CaretPosition, c.ToString());
            caretIndex = caretIndex + 1;
            selectIndex = caretIndex;
            NotifyTextChanged();
        }

        static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
        static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

        // The neighbours of an insertion point that the name and address rules look at.
        static char Around(string text, int index, char whenEmpty)
        {
            if (text.Length == 0)
                return whenEmpty;
            return text[Mathf.Clamp(index, 0, text.Length - 1)];
        }

        public char FilterCharacter(string text, int pos, char ch)
        {
            if (m_CharacterFilter == CharacterFilter.None || !enabled)
                return ch;
            switch (m_CharacterFilter)
            {
                case CharacterFilter.Integer:
                case CharacterFilter.Decimal:
                    if (pos == 0 && text.Length > 0 && text[0] == '-')
                        return (char)0;
                    if (IsDigit(ch))
                        return ch;
                    if (ch == '-' && pos == 0)
                        return ch;
                    if (ch == '.' && m_CharacterFilter == CharacterFilter.Decimal && !text.Contains("."))
                        return ch;
                    return (char)0;
                case CharacterFilter.Alphanumeric:
                    return IsAsciiLetter(ch) || IsDigit(ch) ? ch : (char)0;
                case CharacterFilter.PersonName:
                {
                    char prev = Around(text, pos, ' '), next = Around(text, pos + 1, '\n');
                    if (char.IsLetter(ch))
                    {
                        if (char.IsLower(ch) && prev == ' ')
                            return char.ToUpper(ch, CultureInfo.CurrentCulture);
                        if (char.IsUpper(ch) && prev != ' ' && prev != '\'')
                            return char.ToLower(ch, CultureInfo.CurrentCulture);
                        return ch;
                    }
                    if (ch == '\'')
                        return prev != ' ' && prev != '\'' && next != '\'' && !text.Contains("'") ? ch : (char)0;
                    if (ch == ' ')
                        return prev != ' ' && prev != '\'' && next != ' ' && next != '\'' ? ch : (char)0;
                    return (char)0;
                }
                case CharacterFilter.EmailAddress:
                {
                    if (IsAsciiLetter(ch) || IsDigit(ch))
                        return ch;
                    if (ch == '@')
                        return text.IndexOf('@') < 0 ? ch : (char)0;
                    if (kEmailSpecials.IndexOf(ch) >= 0)
                        return ch;
                    if (ch == '.')
                    {
                        char prev = Around(text, pos, ' '), next = Around(text, pos + 1, '\n');
                        return prev != '.' && next != '.' ? ch : (char)0;
                    }
                    return (char)0;
                }
            }
            return ch;
        }
    }
}
