// The text entry field on a 200 x 30 label of the overlay canvas: its presets
// and filters, editing in place with key events on a desktop platform, and
// typing on the host's on-screen keyboard on the player's handheld one.
using System.Collections.Generic;
using NUnit.Framework;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;
using Text = NorvaEngine.UI.Text;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TextEntryFieldTests
    {
        readonly Made made = new Made();
        readonly List<string> log = new List<string>();
        EventSystem events;
        Canvas canvas;

        [SetUp]
        public void Begin()
        {
            log.Clear();
            events = made.Keep(new GameObject("Events")).AddComponent<EventSystem>();
            EventSystem.current = events;
            GameObject go = made.Keep(new GameObject("Canvas"));
            go.AddComponent<RectTransform>();
            canvas = go.AddComponent<Canvas>();
        }

        [TearDown]
        public void End()
        {
            KeyboardHost.Close();
            KeyboardHost.SetPlatform(-1);
            made.DestroyAll();
            EventSystem.current = null;
            EngineUIHost.Step();
        }

        TextEntryField MakeField(string name)
        {
            GameObject go = made.Keep(new GameObject(name));
            go.AddComponent<RectTransform>().SetParent(canvas.transform, false);
            GameObject label = made.Keep(new GameObject(name + "Label"));
            RectTransform rect = label.AddComponent<RectTransform>();
            rect.SetParent(go.transform, false);
            rect.sizeDelta = new Vector2(200f, 30f);
            label.AddComponent<CanvasRenderer>();
            Text text = label.AddComponent<Text>();
            text.font = EngineUIHost.DynamicFont();
            TextEntryField field = go.AddComponent<TextEntryField>();
            field.textGraphic = text;
            field.onTextChanged.AddListener(t => log.Add("changed " + t));
            field.onEndEdit.AddListener(t => log.Add("end " + t));
            return field;
        }

        // Selected now, editing from the next late update on.
        void Focus(TextEntryField field)
        {
            events.SetSelection(field.gameObject);
            field.StartEditing();
            Assert.IsFalse(field.isFocused);
            EngineUIHost.Step();
            Assert.IsTrue(field.isFocused);
        }

        static void Keys(TextEntryField field, params string[] keys)
        {
            foreach (string key in keys)
            {
                Event evt = Event.ParseKeyDescription(key);
                // A window's tab key carries its character too.
                if (key == "tab")
                    evt.character = '\t';
                field.HandleEvent(evt);
            }
        }

        [TestCase(ContentKind.Pin, LineMode.SingleLine, EntryKind.Password, TouchScreenKeyboardType.NumberPad, CharacterFilter.Integer)]
        [TestCase(ContentKind.EmailAddress, LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.EmailAddress, CharacterFilter.EmailAddress)]
        [TestCase(ContentKind.Decimal, LineMode.SingleLine, EntryKind.Standard, TouchScreenKeyboardType.NumbersAndPunctuation, CharacterFilter.Decimal)]
        [TestCase(ContentKind.AutoCorrected, LineMode.MultiLineNewline, EntryKind.AutoCorrect, TouchScreenKeyboardType.Default, CharacterFilter.None)]
        public void AContentKindSetsItsPreset(ContentKind kind, LineMode line, EntryKind entry, TouchScreenKeyboardType keyboard, CharacterFilter filter)
        {
            TextEntryField field = MakeField("Field");
            field.lineMode = LineMode.MultiLineNewline;
            field.contentKind = kind;
            Assert.AreEqual(line, field.lineMode);
            Assert.AreEqual(entry, field.entryKind);
            Assert.AreEqual(keyboard, field.keyboardKind);
            Assert.AreEqual(filter, field.characterFilter);
        }

        [Test]
        public void AFinerSettingMakesTheKindCustomButTheLineModeKeepsStandard()
        {
            TextEntryField field = MakeField("Field");
            field.lineMode = LineMode.MultiLineSubmit;
            Assert.AreEqual(ContentKind.Standard, field.contentKind);
            field.contentKind = ContentKind.Integer;
            field.lineMode = LineMode.MultiLineSubmit;
            Assert.AreEqual(ContentKind.Custom, field.contentKind);
            Assert.AreEqual(CharacterFilter.Integer, field.characterFilter);
            field.characterFilter = CharacterFilter.Alphanumeric;
            Assert.AreEqual(ContentKind.Custom, field.contentKind);
            Assert.AreEqual(LineMode.MultiLineSubmit, field.lineMode);
        }

        // One character offered at an index of a text: what goes in, 0 for nothing.
        [TestCase(CharacterFilter.Integer, "", 0, '-', '-')]
        [TestCase(CharacterFilter.Integer, "5", 1, '-', '\0')]
        [TestCase(CharacterFilter.Integer, "-5", 0, '3', '\0')]
        [TestCase(CharacterFilter.Integer, "5", 1, '.', '\0')]
        [TestCase(CharacterFilter.Decimal, "15", 2, '.', '.')]
        [TestCase(CharacterFilter.Decimal, "1.5", 3, '.', '\0')]
        [TestCase(CharacterFilter.Alphanumeric, "a", 1, '_', '\0')]
        [TestCase(CharacterFilter.Alphanumeric, "a", 1, 'Z', 'Z')]
        [TestCase(CharacterFilter.EmailAddress, "a@b", 3, '@', '\0')]
        [TestCase(CharacterFilter.EmailAddress, "ab", 2, '@', '@')]
        [TestCase(CharacterFilter.EmailAddress, "a.", 2, '.', '\0')]
        [TestCase(CharacterFilter.EmailAddress, "a", 1, '.', '.')]
        [TestCase(CharacterFilter.EmailAddress, "a", 1, ' ', '\0')]
        [TestCase(CharacterFilter.PersonName, "o'n", 3, '\'', '\0')]
        [TestCase(CharacterFilter.PersonName, "Jo ", 3, ' ', '\0')]
        public void AFilterTakesOrRefusesACharacter(CharacterFilter filter, string text, int pos, char offered, char expected)
        {
            TextEntryField field = MakeField("Field");
            field.characterFilter = filter;
            Assert.AreEqual(expected, field.FilterCharacter(text, pos, offered));
        }

        [TestCase("john o'neil", "John O'neil")]
        [TestCase("ANNE", "Anne")]
        public void ANameTypedAtTheEndIsCapitalisedByWord(string typed, string expected)
        {
            TextEntryField field = MakeField("Field");
            field.characterFilter = CharacterFilter.PersonName;
            string text = "";
            foreach (char c in typed)
            {
                char put = field.FilterCharacter(text, text.Length, c);
                if (put != 0)
                    text += put;
            }
            Assert.AreEqual(expected, text);
        }

        [Test]
        public void InPlaceTypingBackspaceAndSelectAllLeaveTheLastCharacter()
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField field = MakeField("Field");
            Focus(field);
            Keys(field, "a", "b");
            Assert.AreEqual("ab", field.text);
            Keys(field, "backspace", "^a", "c");
            Assert.AreEqual("c", field.text);
            Assert.AreEqual(new[] {"changed a", "changed ab", "changed a", "changed c"}, log.ToArray());
        }

        // "hello, world": a comma at 5 and a space at 6; the caret walked to 7 or to 0, then a word move, then "X".
        [TestCase(5, "^left")]
        [TestCase(12, "^right")]
        public void AWordMoveStopsAfterTheFirstSeparatorFound(int leftPresses, string move)
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField field = MakeField("Field");
            field.text = "hello, world";
            Focus(field);
            Keys(field, "end");
            for (int i = 0; i < leftPresses; i++)
                Keys(field, "left");
            Keys(field, move, "x");
            Assert.AreEqual("hello,x world", field.text);
        }

        [Test]
        public void EndingAnInPlaceEditKeepsItAndEscapeRevertsIt()
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField field = MakeField("Field");
            field.text = "old";
            log.Clear();
            Focus(field);
            Keys(field, "n", "e", "w");
            field.StopEditing();
            Assert.AreEqual("new", field.text);
            Focus(field);
            Keys(field, "z", "escape");
            Assert.IsTrue(field.wasCanceled);
            field.StopEditing();
            Assert.AreEqual("new", field.text);
            Assert.AreEqual(new[] {"changed n", "changed ne", "changed new", "end new", "changed z", "changed new", "end new"}, log.ToArray());
        }

        [Test]
        public void CopyingFromAPasswordLeavesTheClipboardAlone()
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField secret = MakeField("Secret");
            secret.contentKind = ContentKind.Password;
            secret.text = "hunter2";
            TextEntryField.clipboard = "kept";
            Focus(secret);
            Keys(secret, "^c", "^x");
            Assert.AreEqual("kept", TextEntryField.clipboard);
            Assert.AreEqual("", secret.text);
            TextEntryField plain = MakeField("Plain");
            plain.text = "shown";
            Focus(plain);
            Keys(plain, "^c");
            Assert.AreEqual("shown", TextEntryField.clipboard);
        }

        [Test]
        public void TheKeyboardsTextComesBackThroughTheFilterAndReturnEnds()
        {
            TextEntryField field = MakeField("Field");
            field.contentKind = ContentKind.Integer;
            TextEntryField other = MakeField("Other");
            other.text = "mine";
            log.Clear();
            Focus(field);
            Assert.IsTrue(KeyboardHost.Type("1a2"));
            EngineUIHost.Step();
            Assert.AreEqual("12", field.text);
            Assert.AreEqual("mine", other.text);
            Assert.IsTrue(KeyboardHost.Return());
            EngineUIHost.Step();
            Assert.IsFalse(field.isFocused);
            Assert.AreEqual("12", field.text);
            Assert.AreEqual(new[] {"changed 12", "end 12"}, log.ToArray());
        }

        [Test]
        public void CancellingTheKeyboardRestoresTheTextAndStillEnds()
        {
            TextEntryField field = MakeField("Field");
            field.text = "before";
            log.Clear();
            Focus(field);
            Assert.IsTrue(KeyboardHost.Type("x"));
            EngineUIHost.Step();
            Assert.AreEqual("beforex", field.text);
            Assert.IsTrue(KeyboardHost.Cancel());
            EngineUIHost.Step();
            Assert.IsFalse(field.isFocused);
            Assert.IsTrue(field.wasCanceled);
            Assert.AreEqual("before", field.text);
            Assert.AreEqual(new[] {"changed beforex", "changed before", "end before"}, log.ToArray());
        }

        [Test]
        public void SettingTheSameTextNotifiesNothingAndAShorterOneStillShows()
        {
            TextEntryField field = MakeField("Field");
            field.text = "abc";
            field.text = "abc";
            field.text = "a";
            Assert.AreEqual(new[] {"changed abc", "changed a"}, log.ToArray());
            Assert.AreEqual("a", field.textGraphic.text);
        }

        [Test]
        public void ALongLineShowsTheWindowThatEndsAtTheCaretOrStartsAtIt()
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField field = MakeField("Field");
            Focus(field);
            const string typed = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghij";
            foreach (char c in typed)
                Keys(field, c.ToString());
            field.OnUpdateSelected(new BaseEventData(events));
            string shown = field.textGraphic.text;
            Assert.Less(shown.Length, typed.Length);
            Assert.IsTrue(typed.EndsWith(shown), shown);
            Keys(field, "home");
            shown = field.textGraphic.text;
            Assert.Less(shown.Length, typed.Length);
            Assert.IsTrue(typed.StartsWith(shown), shown);
        }

        [Test]
        public void APasswordShowsItsMaskAndAnEmptyTextItsPlaceholder()
        {
            TextEntryField field = MakeField("Field");
            GameObject hint = made.Keep(new GameObject("Hint"));
            hint.AddComponent<RectTransform>().SetParent(field.transform, false);
            hint.AddComponent<CanvasRenderer>();
            field.placeholder = hint.AddComponent<Image>();
            field.contentKind = ContentKind.Password;
            field.maskChar = '#';
            field.text = "abc";
            Assert.AreEqual("###", field.textGraphic.text);
            Assert.IsFalse(field.placeholder.enabled);
            field.text = "";
            Assert.IsTrue(field.placeholder.enabled);
        }

        static CanvasRenderer Caret(TextEntryField field)
        {
            Transform caret = field.transform.Find(field.name + " Caret");
            return caret == null ? null : caret.GetComponent<CanvasRenderer>();
        }

        [Test]
        public void TheCaretIsOneQuadOfTheTextColourAndASelectionOneOfItsOwn()
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField field = MakeField("Field");
            field.textGraphic.color = new Color32(10, 20, 30, 255);
            field.text = "ab";
            Focus(field);
            Keys(field, "end");
            EngineUIHost.Step();
            UIVertex[] caret = EngineUIHost.Vertices(Caret(field));
            Assert.AreEqual(4, caret.Length);
            Assert.AreEqual(new Color32(10, 20, 30, 255), caret[0].color);
            Assert.AreEqual(1f, caret[1].position.x - caret[0].position.x, 1e-4f);
            Assert.AreEqual((float)field.textGraphic.fontSize, caret[3].position.y - caret[0].position.y, 1e-4f);
            Keys(field, "home", "#right");
            Assert.AreEqual("a", field.SelectedText());
            // The key loop's label refresh, through the label's own change callback.
            field.textGraphic.MarkVerticesDirty();
            EngineUIHost.Step();
            UIVertex[] selection = EngineUIHost.Vertices(Caret(field));
            Assert.AreEqual(4, selection.Length);
            Assert.AreEqual((Color32)field.selectionColor, selection[0].color);
            Assert.Greater(selection[1].position.x - selection[0].position.x, 2f);
            // Both quads share one offset from the generator's cursor places: the
            // caret stood at the end of "ab", the selection ends where "b" begins.
            IList<UICharInfo> places = field.textGraphic.textGenerator.characters;
            float ppu = field.textGraphic.pixelsPerUnit;
            float offset = caret[0].position.x - places[2].cursorPos.x / ppu;
            Assert.AreEqual(places[1].cursorPos.x / ppu + offset, selection[1].position.x, 0.5f);
        }

        [Test]
        public void OnAHandheldShowingTheKeyboardsOwnLineNoCaretIsMade()
        {
            TextEntryField field = MakeField("Field");
            field.text = "ab";
            Focus(field);
            EngineUIHost.Step();
            Assert.IsNull(Caret(field));
        }

        // Keys typed in place from the selected-all starting text.
        [TestCase(LineMode.SingleLine, 3, "", new[] {"a", "b", "c", "d"}, "abc")]
        [TestCase(LineMode.SingleLine, 3, "abc", new[] {"#left", "x"}, "abx")]
        [TestCase(LineMode.SingleLine, 0, "", new[] {"a", "tab", "b"}, "ab")]
        [TestCase(LineMode.MultiLineNewline, 0, "", new[] {"a", "tab", "return", "b"}, "a\t\nb")]
        [TestCase(LineMode.SingleLine, 0, "abc", new[] {"end", "left", "delete", "home", "delete"}, "b")]
        public void KeysInPlaceKeepToTheLimitAndTheLineMode(LineMode mode, int limit, string start, string[] keys, string expected)
        {
            KeyboardHost.SetPlatform(KeyboardHost.kDesktop);
            TextEntryField field = MakeField("Field");
            field.lineMode = mode;
            field.characterLimit = limit;
            field.text = start;
            Focus(field);
            Keys(field, "end");
            Keys(field, keys);
            Assert.AreEqual(expected, field.text);
        }
    }
}
