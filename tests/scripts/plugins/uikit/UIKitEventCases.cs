// The UI kit's event and motion cases in the real engine: the event camera
// over widget colliders, driven by touches the native test writes into the
// engine's touch table; text fields over the on-screen keyboard; tweens, the
// byte reader, localization and the text log, read back as texts the native
// test compares with values worked out from the rules.
using System.Collections.Generic;
using System.Text;
using NorvaEngine;

namespace UIKitTests
{
    // Records the event camera's messages to its object, in arrival order.
    public class EventRecorder : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        void Note(string text) { log.Add(name + ":" + text); }

        void UiPress(bool pressed) { Note("press(" + pressed + ")"); }
        void UiSelect(bool selected) { Note("select(" + selected + ")"); }
        void UiClick() { Note("click"); }
        void UiDoubleClick() { Note("double"); }
        void UiDragStart() { Note("dragstart"); }
        void UiDrag(Vector2 delta) { Note("drag"); }
        void UiDragOver(GameObject dragged) { Note("over(" + (dragged != null ? dragged.name : "null") + ")"); }
        void UiDragOut(GameObject dragged) { Note("out(" + (dragged != null ? dragged.name : "null") + ")"); }
        void UiDragEnd() { Note("dragend"); }
        void UiDrop(GameObject dragged) { Note("drop(" + (dragged != null ? dragged.name : "null") + ")"); }
        void UiKey(KeyCode key) { Note("key(" + (int)key + ")"); }
        void UiLanguageChanged() { Note("language"); }
        void UiHover(bool hovered) { Note("hover(" + hovered + ")"); }
        void UiScroll(float amount) { Note("scroll(" + UIKitCases.F(amount) + ")"); }
        void UiTooltip(bool shown) { Note("tooltip(" + shown + ")"); }
        void AnimationDone() { Note("animation done"); }
    }

    public static class UIKitEventCases
    {
        static string F(float v) { return UIKitCases.F(v); }

        static string Take(List<string> log)
        {
            string text = string.Join(" ", log.ToArray());
            log.Clear();
            return text;
        }

        // The event camera: an orthographic camera of one unit per pixel of its
        // own pixel size (answered to the native test), the touch platform, and
        // two 30 x 30 widgets with box colliders, A 40 px left of the centre and
        // B 40 px right of it.
        static UICamera eventCamera;

        static UIWidget Box(GameObject parent, string name, float x, int depth)
        {
            TestQuadWidget w = UITools.CreateChild<TestQuadWidget>(parent);
            w.name = name;
            w.material = UIKitCases.SolidMaterial(name);
            w.width = 30;
            w.height = 30;
            w.depth = depth;
            w.transform.localPosition = new Vector3(x, 0f, 0f);
            w.gameObject.AddComponent<BoxCollider>();
            w.fitCollider = true;
            UITools.FitWidgetCollider(w.gameObject);
            w.gameObject.AddComponent<EventRecorder>();
            return w;
        }

        public static string BuildPointerScene() { return BuildPointerSceneOn(8); }

        // The same scene on a desktop platform: the camera takes the mouse,
        // keys and pad as well as touches.
        public static string BuildMouseScene()
        {
            string size = BuildPointerSceneOn(DesktopPlatform);
            GameObject.Find("A").AddComponent<PointerRecorder>();
            GameObject.Find("B").AddComponent<PointerRecorder>();
            return size;
        }

        const int DesktopPlatform = 2;

        static string BuildPointerSceneOn(int platform)
        {
            UITools.platformOverride = platform;
            EventRecorder.log.Clear();
            GameObject cam = UIKitCases.Root("EventCamera");
            Camera c = cam.AddComponent<Camera>();
            c.orthographic = true;
            c.orthographicSize = c.pixelHeight / 2f;
            c.nearClipPlane = 0.1f;
            c.farClipPlane = 100f;
            cam.transform.position = new Vector3(0f, 0f, -10f);
            eventCamera = cam.AddComponent<UICamera>();
            GameObject root = UIKitCases.Root("Widgets");
            root.AddComponent<UIPanel>();
            Box(root, "A", -40f, 1);
            Box(root, "B", 40f, 2);
            return c.pixelWidth + " " + c.pixelHeight;
        }

        // A widget F in front of A, and E across the camera's left edge.
        static UIWidget front;

        public static void BuildFronts()
        {
            GameObject root = GameObject.Find("Widgets");
            front = Box(root, "F", -40f, 5);
            Box(root, "E", -eventCamera.GetCamera().pixelWidth / 2f, 3);
        }

        // What the hit search finds on A's centre and on the left edge's middle.
        public static string Fronts()
        {
            Camera c = eventCamera.GetCamera();
            string onA = UICamera.CastScreenPoint(new Vector3(c.pixelWidth / 2f - 40f, c.pixelHeight / 2f, 0f)) ? UICamera.lastHitObject.name : "none";
            string onEdge = UICamera.CastScreenPoint(new Vector3(0f, c.pixelHeight / 2f, 0f)) ? UICamera.lastHitObject.name : "none";
            return onA + " " + onEdge;
        }

        public static void FadeFront() { front.color = new Color(1f, 1f, 1f, 0f); }

        // Six widgets in front of A in a clipping panel whose region starts 10 px
        // right of A's centre: each is drawn (its right edge lies inside), but the
        // point on A is clipped away, so the search ranks past all six (more than
        // it takes one at a time before sorting the rest) and hits A.
        static readonly List<UIWidget> clippedFronts = new List<UIWidget>();

        public static void BuildClippedFronts()
        {
            UIPanel clip = UITools.CreateChild<UIPanel>(GameObject.Find("Widgets"));
            clip.clipping = UIClipping.SoftClip;
            clip.ClipRegion = new Vector4(-10f, 0f, 40f, 100f);
            clippedFronts.Clear();
            for (int i = 0; i < 6; ++i)
                clippedFronts.Add(Box(clip.gameObject, "C" + i, -40f, 6 + i));
        }

        // What the search hits on A's centre, and how many clipped fronts are drawn.
        public static string ClippedFronts()
        {
            int drawn = 0;
            foreach (UIWidget w in clippedFronts)
                if (w.IsVisible())
                    ++drawn;
            return Fronts().Split(' ')[0] + " " + drawn;
        }

        public static void HideFront()
        {
            front.color = Color.white;
            front.enabled = false;
        }

        public static void SingleTouch() { eventCamera.multiTouch = false; }

        // A receiver on B whose callbacks note what they get.
        public static void AddReceiver()
        {
            UIEventReceiver r = UIEventReceiver.GetOrAdd(GameObject.Find("B"));
            r.pressCallback = (go, pressed) => EventRecorder.log.Add("R:" + go.name + " press(" + pressed + ")");
            r.clickCallback = go => EventRecorder.log.Add("R:" + go.name + " click");
        }

        public static string Events() { return Take(EventRecorder.log); }

        public static string PointerIds()
        {
            UICamera.MouseOrTouch t = UICamera.activePointer;
            return t != null ? UICamera.activePointerId.ToString() : "none";
        }

        // Two requests in one frame: the second wins, and only it hears of it.
        public static void SelectTwice()
        {
            UICamera.Select(GameObject.Find("A"));
            UICamera.Select(GameObject.Find("B"));
        }

        // One key goes down in the next frame, as the camera's key query reads it.
        public static void PressKey(string code)
        {
            int key = int.Parse(code);
            UICamera.keyDownQuery = k => k == key;
        }

        public static void ReleaseKeys()
        {
            UICamera.keyDownQuery = k => false;
            UICamera.keyUpQuery = k => false;
        }

        // One key goes up in the next frame.
        public static void LiftKey(string code)
        {
            int key = int.Parse(code);
            UICamera.keyDownQuery = k => false;
            UICamera.keyUpQuery = k => k == key;
        }

        // The touch platform's camera starts without keys.
        public static void AcceptKeys() { eventCamera.acceptKeys = true; }

        // A text field T without a label, selected through the camera, so that
        // the keys a field edits with no longer navigate.
        public static void SelectTextField()
        {
            GameObject t = UIKitCases.Root("T");
            t.AddComponent<UITextInput>();
            t.AddComponent<EventRecorder>();
            UICamera.Select(t);
        }

        public static string Focus()
        {
            return (UICamera.focusedObject != null ? UICamera.focusedObject.name : "none") + " " + UICamera.textInputFocused;
        }

        // The scroll axis held at the given value; every other axis rests.
        public static void HoldScroll(string value)
        {
            float v = float.Parse(value, System.Globalization.CultureInfo.InvariantCulture);
            UICamera.axisQuery = axis => axis == UIKitTexts.ScrollAxis ? v : 0f;
        }

        public static string Hover() { return UICamera.hoverObject != null ? UICamera.hoverObject.name : "none"; }

        // The vertical stick held at the given value, on a camera that takes a
        // pad (the touch platform's camera starts without one).
        public static void HoldStick(string value)
        {
            eventCamera.acceptPad = true;
            float v = float.Parse(value, System.Globalization.CultureInfo.InvariantCulture);
            UICamera.axisQuery = axis => axis == UIKitTexts.VerticalAxis ? v : 0f;
        }

        public static void Finish()
        {
            UITools.platformOverride = -1;
            UICamera.keyDownQuery = Input.GetKeyDown;
            UICamera.keyUpQuery = Input.GetKeyUp;
            UICamera.axisQuery = Input.GetAxis;
        }

        // Text fields, without a label unless a case gives one.

        static UITextInput Field(UITextValidation validation, int limit)
        {
            UITextInput field = UIKitCases.Root("Field").AddComponent<UITextInput>();
            field.validation = validation;
            field.characterLimit = limit;
            return field;
        }

        public static string Validation()
        {
            StringBuilder text = new StringBuilder();
            text.Append(Validated(UITextValidation.IntegerText, "-1-")).Append('|');
            text.Append(Validated(UITextValidation.DecimalText, "-1.5.2-")).Append('|');
            text.Append(Validated(UITextValidation.LettersAndDigits, "a-B 9!")).Append('|');
            text.Append(Validated(UITextValidation.UserName, "Ab9_")).Append('|');
            text.Append(Validated(UITextValidation.PersonName, "john  o'neil")).Append('|');
            UITextInput limited = Field(UITextValidation.NoValidation, 5);
            limited.SetValue("abcdefg");
            text.Append(limited.GetValue());
            return text.ToString();
        }

        static string Validated(UITextValidation rule, string typed)
        {
            UITextInput field = Field(rule, 0);
            field.SetValue(typed);
            return field.GetValue();
        }

        public static string Persistence()
        {
            PlayerPrefs.DeleteKey("uikit.field");
            UITextInput field = Field(UITextValidation.NoValidation, 0);
            field.prefsKey = "uikit.field";
            int changes = 0;
            UIEventHook.Add(field.changeCallbacks, () => ++changes);
            field.SetValue("saved");
            string stored = PlayerPrefs.GetString("uikit.field", "none");
            field.SetValue("saved");
            int afterSame = changes;
            field.SetValue("");
            bool kept = PlayerPrefs.HasKey("uikit.field");
            UITextInput secret = Field(UITextValidation.NoValidation, 0);
            secret.prefsKey = "uikit.secret";
            secret.inputKind = UITextInputKind.Password;
            secret.SetValue("hunter2");
            secret.Submit();
            return stored + " " + afterSame + " " + changes + " " + kept + " " + PlayerPrefs.HasKey("uikit.secret");
        }

        // A label of the grid font in a field; the field is selected directly,
        // as the event camera would, so that the keyboard's frame can be watched.
        static UITextInput keyboardField;
        static string submitted;

        public static void BuildKeyboardField(string kind)
        {
            // A field typed into through the input method lives on a desktop.
            UITools.platformOverride = kind == "typed" ? DesktopPlatform : 8;
            submitted = "";
            UITextInput.keyboard = null;
            UITextInput.waitingForKeyboard = false;
            UITextInput.selectedInput = null;
            GameObject root = UIKitCases.Root("KeyboardField");
            root.AddComponent<UIPanel>();
            UITextWidget label = UITools.CreateChild<UITextWidget>(root);
            label.SetBitmapFont(UIKitTextCases.GridFont(16));
            label.width = 300;
            label.height = 20;
            label.SetMaxLines(1);
            label.SetText("Name");
            keyboardField = label.gameObject.AddComponent<UITextInput>();
            keyboardField.label = label;
            keyboardField.inputKind = kind == "password" ? UITextInputKind.Password : UITextInputKind.Standard;
            UIEventHook.Add(keyboardField.submitCallbacks, () => submitted += UITextInput.callbackInput.GetValue() + ";");
        }

        public static void SelectField() { keyboardField.gameObject.SendMessage("UiSelect", true); }

        public static string KeyboardState()
        {
            TouchScreenKeyboard k = UITextInput.keyboard;
            return (k != null ? "open" : "closed") + " value=" + keyboardField.GetValue() + " label=" + keyboardField.label.GetText() +
                   " submitted=" + submitted;
        }

        // The field's value, what its label shows, its selection and how many
        // changes it reported since the last call.
        public static string Typed()
        {
            string text = keyboardField.GetValue() + "|" + keyboardField.label.GetText() + "|" + keyboardField.selectionStart + "-" +
                          keyboardField.selectionEnd + "|" + typedChanges;
            typedChanges = 0;
            return text;
        }

        static int typedChanges;

        public static void CountChanges()
        {
            typedChanges = 0;
            UIEventHook.Add(keyboardField.changeCallbacks, () => ++typedChanges);
        }

        public static string Masked()
        {
            keyboardField.SetValue("abcde");
            return keyboardField.label.GetText();
        }

        // Tweens.

        static UIAlphaTween stepped;

        public static void BuildSteppedTween()
        {
            TestQuadWidget w = UITools.CreateChild<TestQuadWidget>(UIKitCases.Root("Tweened"));
            stepped = UIAlphaTween.Launch(w.gameObject, 1f, 0f);
        }

        public static string SteppedTween() { return stepped.enabled + " " + F(stepped.GetFactor()); }

        public static string TweenMath()
        {
            StringBuilder text = new StringBuilder();
            GameObject go = UIKitCases.Root("TweenMath");
            TestQuadWidget w = go.AddComponent<TestQuadWidget>();
            w.width = 100;
            UIWidthTween width = go.AddComponent<UIWidthTween>();
            width.enabled = false;
            width.startValue = 100;
            width.endValue = 200;
            width.ApplyFactor(0.25f, false);
            text.Append(w.width).Append(' ');
            width.ApplyFactor(1.2f, false);
            text.Append(w.width).Append(' ');
            width.easing = UITweenEasing.SineEaseIn;
            width.curve = null;
            width.endValue = 10100;
            width.Sample(0.5f, false);
            text.Append(F((w.width - 100) / 10000f)).Append(' ');
            text.Append(F(UIPropertyTween.Bounce(0.2f)));
            return text.ToString();
        }

        // A looping tween of duration 1, put at its end; the native test then
        // steps one frame past it.
        static UIAlphaTween looping;

        public static void BuildLoopingTween(string style)
        {
            TestQuadWidget w = UITools.CreateChild<TestQuadWidget>(UIKitCases.Root("Looping"));
            looping = UIAlphaTween.Launch(w.gameObject, 1f, 0f);
            looping.playStyle = style == "Repeat" ? UITweenPlayStyle.Repeat : UITweenPlayStyle.Alternate;
        }

        public static void LoopingAtEnd() { looping.SetFactor(1f); }

        public static string Looping() { return F(looping.GetFactor()) + " " + looping.GetDirection(); }

        // The byte reader's rows, cells joined by '|' and rows by '/'.
        public static string CsvRows(string data)
        {
            UIByteReader reader = new UIByteReader(Encoding.UTF8.GetBytes(data));
            StringBuilder text = new StringBuilder();
            for (GrowList<string> row = reader.ReadCsvRow(); row != null; row = reader.ReadCsvRow())
            {
                if (text.Length > 0)
                    text.Append('/');
                for (int i = 0; i < row.count; ++i)
                    text.Append(i > 0 ? "|" : "").Append(row[i]);
            }
            return text.ToString();
        }

        // The fuzz entry's share: the bytes as a table, a key = value text and a
        // localization table, and typed into a person-name field of limit 12.
        public static string FuzzTable(string text)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            UIByteReader reader = new UIByteReader(bytes);
            int rows = 0, cells = 0;
            for (GrowList<string> row = reader.ReadCsvRow(); row != null; row = reader.ReadCsvRow())
            {
                if (++rows > bytes.Length + 1)
                    return "the reader gave more rows than bytes; ";
                for (int i = 0; i < row.count; ++i)
                    cells += row[i].Length;
            }
            new UIByteReader(bytes).ReadDictionary();
            UILocalization.LoadTable(new UIByteReader(bytes));
            if (fuzzField == null)
                fuzzField = Field(UITextValidation.PersonName, 12);
            fuzzField.SetValue(text);
            if (fuzzField.GetValue().Length > 12)
                return "the field passed its limit; ";
            // A closing quote followed by neither a comma nor the line's end
            // leaves the row's start where it was, so the rest of the line,
            // from that cell on, is read once more as the last cell: each
            // character lands in at most two cells.
            return cells > 2 * text.Length + rows ? "the cells hold more than twice the text; " : "";
        }

        static UITextInput fuzzField;

        public static string Localization()
        {
            EventRecorder.log.Clear();
            GameObject root = UIKitCases.Root("LocalizedRoot");
            root.AddComponent<UIScreenRoot>();
            GameObject listener = UITools.CreateChild(root);
            listener.name = "L";
            listener.AddComponent<EventRecorder>();
            string csv = "KEY,English,French\r\nhello,Hello,Bonjour\r\n";
            UILocalization.LoadTable(new UIByteReader(Encoding.UTF8.GetBytes(csv)));
            UILocalization.SetLanguage("English");
            EventRecorder.log.Clear();
            StringBuilder text = new StringBuilder();
            text.Append(UILocalization.Get("hello")).Append(' ');
            UILocalization.SetLanguage("French");
            text.Append(UILocalization.Get("hello")).Append(' ').Append(Take(EventRecorder.log)).Append(' ');
            UITextWidget label = UITools.CreateChild<UITextWidget>(root);
            label.SetText("hello");
            label.gameObject.AddComponent<UILocalizedText>().Localize();
            text.Append(label.GetText()).Append(' ');
            UILocalization.SetLanguage("Klingon");
            text.Append(UILocalization.Get("hello")).Append(' ');
            UILocalization.SetLanguage("English");
            text.Append(UILocalization.Get("hello")).Append(' ').Append(UILocalization.Get("no.such.key"));
            return text.ToString();
        }

        static UITextLog textLog;

        public static void BuildTextLog()
        {
            GameObject root = UIKitCases.Root("TextLog");
            root.AddComponent<UIPanel>();
            UITextWidget label = UITools.CreateChild<UITextWidget>(root);
            label.SetBitmapFont(UIKitTextCases.GridFont(16));
            label.width = 400;
            label.height = 80;
            textLog = label.gameObject.AddComponent<UITextLog>();
            textLog.label = label;
        }

        public static string TextLog()
        {
            for (int i = 1; i <= 12; ++i)
                textLog.Add("line " + i);
            textLog.SetScrollValue(0.5f);
            return textLog.label.GetText().Replace('\n', ',');
        }
    }
}
