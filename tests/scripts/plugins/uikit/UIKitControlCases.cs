// The UI kit's controls in the real engine: buttons, bars, sliders, switches,
// lists, navigation, triggers and value links, driven by the event camera's
// messages sent by name (with the camera's pointer state set as a touch or
// the mouse would leave it), read back as the exact log of callbacks and
// states that the native test compares with values worked out from the rules.
using System.Collections.Generic;
using NorvaEngine;

namespace UIKitTests
{
    public static class UIKitControlCases
    {
        static readonly List<string> log = new List<string>();
        static readonly HashSet<int> held = new HashSet<int>();
        static readonly HashSet<int> down = new HashSet<int>();
        static readonly HashSet<int> up = new HashSet<int>();

        static string F(float v) { return UIKitCases.F(v); }

        static string Take()
        {
            string text = string.Join(" ", log.ToArray());
            log.Clear();
            return text;
        }

        static ControlRoot root;

        // A panel under a root, and the pointer the event camera would hold.
        sealed class ControlRoot
        {
            public GameObject go;
            public UICamera.MouseOrTouch pointer = new UICamera.MouseOrTouch();
        }

        static GameObject Root()
        {
            log.Clear();
            root = new ControlRoot();
            root.go = UIKitCases.Root("Controls");
            root.go.AddComponent<UIPanel>();
            return root.go;
        }

        static TestQuadWidget Quad(GameObject parent, string name, int w, int h, bool collider)
        {
            TestQuadWidget q = UITools.CreateChild<TestQuadWidget>(parent);
            q.name = name;
            q.material = UIKitCases.SolidMaterial("controls");
            q.width = w;
            q.height = h;
            if (collider)
                q.gameObject.AddComponent<BoxCollider>();
            return q;
        }

        static void Note(string text) { log.Add(text); }

        public static void Finish()
        {
            UICamera.activePointer = null;
            UICamera.activeScheme = UIInputScheme.MouseInput;
            UICamera.hoverObject = null;
            UICamera.keyHeldQuery = Input.GetKey;
            UICamera.keyDownQuery = Input.GetKeyDown;
            UICamera.keyUpQuery = Input.GetKeyUp;
            held.Clear();
            down.Clear();
            up.Clear();
            log.Clear();
        }

        // Buttons: a tinted push button with a collider, one without, and a
        // button whose target is an atlas sprite.

        static UIPushButton Button(string name, bool collider)
        {
            UIPushButton b = Quad(root.go, name, 40, 40, collider).gameObject.AddComponent<UIPushButton>();
            b.duration = 0f;
            return b;
        }

        public static void BuildButtons()
        {
            Root();
            Button("Btn", true);
            Button("Plain", false);
            UIPushButton pictured = Button("Pictured", true);
            Object.DestroyImmediate(pictured.GetComponent<TestQuadWidget>());
            pictured.gameObject.AddComponent<UISprite>();
        }

        static UIPushButton Find(string name) { return GameObject.Find(name).GetComponent<UIPushButton>(); }

        // "scheme over hovered": the control scheme, whether the pointer is
        // over the button at the release, and whether the camera hovers it.
        public static string PressRelease(string setup)
        {
            string[] p = setup.Split(' ');
            UIPushButton b = Find("Btn");
            GameObject go = b.gameObject;
            UICamera.activeScheme = (UIInputScheme)int.Parse(p[0]);
            UICamera.activePointer = root.pointer;
            root.pointer.pressTarget = go;
            root.pointer.currentTarget = go;
            go.SendMessage(UIKitTexts.PressMessage, true, SendMessageOptions.DontRequireReceiver);
            string pressed = b.GetState().ToString();
            root.pointer.currentTarget = p[1] == "over" ? go : root.go;
            UICamera.hoverObject = p[2] == "hovered" ? go : null;
            go.SendMessage(UIKitTexts.PressMessage, false, SendMessageOptions.DontRequireReceiver);
            return pressed + " " + b.GetState() + " " + F(b.GetComponent<UIWidget>().color.r);
        }

        public static string Interactable()
        {
            UIPushButton b = Find("Btn");
            b.SetInteractable(false);
            string withCollider = b.GetState() + " " + b.enabled + " " + b.GetInteractable() + " " + F(b.GetComponent<UIWidget>().color.r);
            UIPushButton plain = Find("Plain");
            string before = plain.GetInteractable() + " " + plain.enabled;
            plain.SetInteractable(false);
            return withCollider + " | " + before + " -> " + plain.GetState() + " " + plain.enabled;
        }

        // A's first callback clicks B, its second throws; the next click of B
        // still runs.
        public static string NestedClick()
        {
            UIPushButton a = Find("Btn");
            UIPushButton b = Find("Pictured");
            UIEventHook.Add(a.onClick, () => {
                Note("A");
                b.HandleClick();
            });
            UIEventHook.Add(a.onClick, () => { throw new System.InvalidOperationException("thrown on purpose"); });
            UIEventHook.Add(b.onClick, () => Note("B:" + (UIPushButton.current == b)));
            a.gameObject.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            string first = Take() + " current " + (UIPushButton.current == null ? "null" : "set");
            b.gameObject.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            return first + " | " + Take();
        }

        static UISpriteAtlas atlas;

        static UISpriteData Record(string name, int x, int y, int w, int h)
        {
            UISpriteData s = new UISpriteData();
            s.name = name;
            s.SetRect(x, y, w, h);
            return s;
        }

        static UISpriteAtlas Atlas()
        {
            if (atlas != null)
                return atlas;
            atlas = UIKitCases.Root("ControlAtlas").AddComponent<UISpriteAtlas>();
            atlas.material = UIKitCases.TexturedMaterial("ControlAtlas", UIKitImageCases.MakeTexture(16, 16, Color.white));
            atlas.sprites.Add(Record("idle", 0, 0, 4, 4));
            atlas.sprites.Add(Record("down", 4, 0, 4, 4));
            atlas.sprites.Add(Record("frame", 0, 4, 8, 8));
            atlas.sprites.Add(Record("marker", 8, 4, 8, 8));
            return atlas;
        }

        public static void PrepareSprite()
        {
            UISprite s = Find("Pictured").GetComponent<UISprite>();
            s.SetAtlas(Atlas());
            s.SetSpriteName("idle");
            Find("Pictured").pressedSprite = "down";
        }

        // The hover name is empty: hovering keeps the normal picture.
        public static string SpriteSwaps()
        {
            UIPushButton b = Find("Pictured");
            UISprite s = b.GetComponent<UISprite>();
            UICamera.activeScheme = UIInputScheme.MouseInput;
            UICamera.activePointer = root.pointer;
            root.pointer.currentTarget = root.go;
            b.HandleHover(true);
            string hover = b.GetState() + ":" + s.GetSpriteName();
            b.HandlePress(true);
            string press = b.GetState() + ":" + s.GetSpriteName();
            b.HandlePress(false);
            return hover + " " + press + " " + b.GetState() + ":" + s.GetSpriteName();
        }

        // Bars: a bar or slider 100 x 20 at the root's centre, the foreground
        // the same size, the thumb a child of the bar.

        static UIValueBar bar;

        public static void BuildBar(string setup)
        {
            string[] p = setup.Split(' ');
            GameObject r = Root();
            GameObject go = UITools.CreateChild(r);
            go.name = "Bar";
            bar = p[0] == "slider" ? go.AddComponent<UIValueSlider>() : (p[0] == "scroll" ? go.AddComponent<UIScrollSlider>() : go.AddComponent<UIValueBar>());
            bar.foreground = Quad(go, "Fill", 100, 20, false);
            bar.thumb = UITools.CreateChild(go).transform;
            bar.thumb.name = "Thumb";
            bar.stepCount = int.Parse(p[1]);
            bar.rawValue = float.Parse(p[2], System.Globalization.CultureInfo.InvariantCulture);
            bar.direction = (UIValueBar.Direction)int.Parse(p[3]);
            if (p.Length > 4)
                ((UIScrollSlider)bar).barSize = float.Parse(p[4], System.Globalization.CultureInfo.InvariantCulture);
            UIEventHook.Add(bar.onChange, () => Note("changed(" + F(UIValueBar.current.GetValue()) + ")"));
        }

        static string Shown()
        {
            UIWidget fg = bar.foreground;
            return F(bar.GetValue()) + " " + UIKitCases.V(fg.drawFractions) + " " + fg.enabled + " thumb " + F(bar.thumb.localPosition.x);
        }

        // Values set one after another, each followed by what shows and was announced.
        public static string SetValues(string values)
        {
            log.Clear();
            List<string> parts = new List<string>();
            foreach (string v in values.Split(' '))
            {
                bar.SetValue(float.Parse(v, System.Globalization.CultureInfo.InvariantCulture));
                parts.Add(Shown() + (log.Count > 0 ? " " + Take() : ""));
            }
            return string.Join(" | ", parts.ToArray());
        }

        // Keys one after another, each followed by the shown value.
        public static string Keys(string keys)
        {
            log.Clear();
            List<string> parts = new List<string>();
            foreach (string k in keys.Split(' '))
            {
                bar.gameObject.SendMessage(UIKitTexts.KeyMessage, (KeyCode)int.Parse(k), SendMessageOptions.DontRequireReceiver);
                parts.Add(F(bar.GetValue()));
            }
            return string.Join(" ", parts.ToArray());
        }

        public static string StartLog() { return Shown() + " " + Take(); }

        // Switches: a group of switches named by the setup, "name:group:startsOn".

        public static void BuildSwitches(string setup)
        {
            GameObject r = Root();
            foreach (string entry in setup.Split(' '))
            {
                string[] p = entry.Split(':');
                TestQuadWidget q = Quad(r, p[0], 20, 20, true);
                UISwitch s = q.gameObject.AddComponent<UISwitch>();
                s.group = int.Parse(p[1]);
                s.startsOn = p[2] == "on";
                s.allowNone = p.Length > 3 && p[3] == "none";
                s.checkMark = Quad(q.gameObject, p[0] + "Check", 10, 10, false);
                UIEventHook.Add(s.onChange, () => Note(UISwitch.current.name + ":" + UISwitch.current.GetValue()));
            }
        }

        // Inactive ones too.
        static UISwitch Switch(string name)
        {
            foreach (UISwitch s in root.go.GetComponentsInChildren<UISwitch>(true))
                if (s.name == name)
                    return s;
            return null;
        }

        // Puts switches into a group after they started (so that several of
        // one group can be on), and makes one's announcement disable another.
        public static void Regroup(string setup)
        {
            string[] p = setup.Split(' ');
            for (int i = 1; i < p.Length; ++i)
                Switch(p[i]).group = int.Parse(p[0]);
        }

        public static void DisableOnAnnounce(string setup)
        {
            string[] p = setup.Split(' ');
            UISwitch victim = Switch(p[1]);
            UIEventHook.Add(Switch(p[0]).onChange, () => victim.enabled = false);
        }

        static string SwitchStates()
        {
            List<string> parts = new List<string>();
            foreach (UISwitch s in root.go.GetComponentsInChildren<UISwitch>(true))
                parts.Add(s.name + "=" + (s.GetValue() ? 1 : 0) + "/" + F(s.checkMark.color.a));
            return string.Join(" ", parts.ToArray());
        }

        // Clicks one after another; each gives the announcements and the states.
        public static string Clicks(string names)
        {
            log.Clear();
            List<string> parts = new List<string>();
            foreach (string n in names.Split(' '))
            {
                GameObject.Find(n).SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
                parts.Add("[" + Take() + "] " + SwitchStates());
            }
            return string.Join(" | ", parts.ToArray());
        }

        public static string SwitchLog() { return Take() + " | " + SwitchStates(); }

        // Drop-down list: the value announced, and where the open list goes.

        public static string ListValues()
        {
            Root();
            UIDropDownList list = Quad(root.go, "List", 100, 20, true).gameObject.AddComponent<UIDropDownList>();
            UIEventHook.Add(list.onChange, () => Note("value(" + UIDropDownList.current.GetValue() + ")"));
            list.SetValue("x");
            list.SetValue("x");
            list.SetValue(null);
            list.SetValue("y");
            return Take() + " | " + (list.GetValue() ?? "null");
        }

        static UIDropDownList openList;
        static Font font;

        public static void UseFont(Font dynamicFont) { font = dynamicFont; }

        // An event camera of one unit per pixel; the list control placed at
        // a height (in pixels from the centre) with a placement.
        public static void BuildOpenList(string setup)
        {
            string[] p = setup.Split(' ');
            Root();
            GameObject cam = UIKitCases.Root("ListCamera");
            Camera c = cam.AddComponent<Camera>();
            c.orthographic = true;
            c.orthographicSize = c.pixelHeight / 2f;
            c.nearClipPlane = 0.1f;
            c.farClipPlane = 100f;
            cam.transform.position = new Vector3(0f, 0f, -10f);
            cam.AddComponent<UICamera>();
            TestQuadWidget q = Quad(root.go, "List", 100, 20, true);
            q.transform.localPosition = new Vector3(0f, float.Parse(p[0]), 0f);
            openList = q.gameObject.AddComponent<UIDropDownList>();
            openList.atlas = Atlas();
            openList.systemFont = font;
            openList.frameSpriteName = "frame";
            openList.markerSpriteName = "marker";
            openList.items.AddRange(new[] { "one", "two", "three" });
            openList.position = (UIDropDownList.Placement)int.Parse(p[1]);
            openList.animates = false;
        }

        // The open list's top edge against the control: above or below it.
        public static string OpenListPlace()
        {
            openList.OpenList();
            Transform list = openList.transform.parent.Find(UIInteractionTexts.OpenListName);
            if (list == null)
                return "closed";
            float controlBottom = openList.transform.localPosition.y - 10f;
            float controlTop = openList.transform.localPosition.y + 10f;
            float listTop = list.localPosition.y;
            UISprite frame = list.GetComponentInChildren<UISprite>();
            float listBottom = listTop - frame.height;
            string where = listBottom >= controlTop - 0.5f ? "above" : (listTop <= controlBottom + 0.5f ? "below" : "overlapping");
            return where + " " + list.childCount + " " + openList.IsOpen();
        }

        // Switched targets: X shows while S is on, Y while it is off; a
        // legacy behaviour target of older data lands in the on list.
        public static void BuildSwitchedTargets()
        {
            GameObject r = Root();
            TestQuadWidget q = Quad(r, "S", 20, 20, true);
            // Inactive, so that the companions wake with their fields set.
            q.gameObject.SetActive(false);
            UISwitch s = q.gameObject.AddComponent<UISwitch>();
            GameObject x = UITools.CreateChild(r);
            x.name = "X";
            GameObject y = UITools.CreateChild(r);
            y.name = "Y";
            UISwitchedObjects objects = q.gameObject.AddComponent<UISwitchedObjects>();
            objects.onList.Add(x);
            objects.offList.Add(y);
            objects.offList.Add(null);
            UISwitchedBehaviours behaviours = q.gameObject.AddComponent<UISwitchedBehaviours>();
            behaviours.legacyTarget = Quad(r, "Shown", 10, 10, false);
            s.startsOn = true;
            q.gameObject.SetActive(true);
        }

        public static string SwitchedTargets()
        {
            GameObject r = root.go;
            List<string> parts = new List<string>();
            for (int i = 0; i < 2; ++i)
            {
                parts.Add("X " + r.transform.Find("X").gameObject.activeSelf + " Y " + r.transform.Find("Y").gameObject.activeSelf + " Shown " +
                          r.transform.Find("Shown").GetComponent<TestQuadWidget>().enabled);
                Switch("S").SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            }
            UISwitchedBehaviours b = Switch("S").GetComponent<UISwitchedBehaviours>();
            return string.Join(" | ", parts.ToArray()) + " | lists " + b.onList.Count + "/" + b.offList.Count;
        }

        // Event callbacks: a click list with a one-shot entry, a press list
        // whose callback sends another notification (ignored while one runs).
        public static string EventCallbacks()
        {
            GameObject r = Root();
            UIEventCallbacks c = r.AddComponent<UIEventCallbacks>();
            UIEventHook.Add(c.onClick, () => Note("click"));
            UIEventHook.Add(c.onClick, () => Note("once"), true);
            UIEventHook.Add(c.onPress, () => {
                Note("press");
                r.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            });
            UIEventHook.Add(c.onRelease, () => Note("release"));
            r.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            r.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            r.SendMessage(UIKitTexts.PressMessage, true, SendMessageOptions.DontRequireReceiver);
            r.SendMessage(UIKitTexts.PressMessage, false, SendMessageOptions.DontRequireReceiver);
            return Take();
        }

        // Relay: forwards press and click to R (press with its argument);
        // hover is not forwarded; a target without handlers raises nothing.
        public static string Relay()
        {
            GameObject r = Root();
            GameObject to = UITools.CreateChild(r);
            to.name = "R";
            to.AddComponent<EventRecorder>();
            EventRecorder.log.Clear();
            GameObject from = UITools.CreateChild(r);
            UIEventRelay relay = from.AddComponent<UIEventRelay>();
            relay.target = to;
            relay.forwardPress = true;
            relay.forwardClick = true;
            from.SendMessage(UIKitTexts.PressMessage, true, SendMessageOptions.DontRequireReceiver);
            from.SendMessage(UIKitTexts.HoverMessage, true, SendMessageOptions.DontRequireReceiver);
            from.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            relay.target = UITools.CreateChild(r);
            from.SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            return Recorded();
        }

        // Feedback scale: a press before start captures the rest scale first;
        // disabling snaps back to it.
        public static string FeedbackScale()
        {
            GameObject r = Root();
            TestQuadWidget q = Quad(r, "Scaled", 20, 20, true);
            q.transform.localScale = new Vector3(2f, 2f, 2f);
            UIFeedbackScale f = q.gameObject.AddComponent<UIFeedbackScale>();
            f.duration = 0f;
            UICamera.activeScheme = UIInputScheme.TouchInput;
            f.HandlePress(true);
            string pressed = UIKitCases.V(q.transform.localScale);
            f.HandleHover(true);
            string hovered = UIKitCases.V(q.transform.localScale);
            f.duration = 1f;
            f.HandlePress(false);
            f.enabled = false;
            return pressed + " " + hovered + " " + UIKitCases.V(q.transform.localScale);
        }

        // A message sender on hover-out, and one on click to the children.
        public static string MessageSender()
        {
            GameObject r = Root();
            GameObject a = UITools.CreateChild(r);
            a.name = "A";
            a.AddComponent<EventRecorder>();
            GameObject child = UITools.CreateChild(a);
            child.name = "A1";
            child.AddComponent<EventRecorder>();
            EventRecorder.log.Clear();
            UIMessageSender leave = r.AddComponent<UIMessageSender>();
            leave.target = a;
            leave.functionName = "UiClick";
            leave.trigger = UIMessageTrigger.HoverOut;
            UIMessageSender down = r.AddComponent<UIMessageSender>();
            down.target = a;
            down.functionName = "UiClick";
            down.includeChildren = true;
            leave.HandleHover(true);
            string none = Recorded();
            leave.HandleHover(false);
            string left = Recorded();
            down.HandleClick();
            return "[" + none + "] [" + left + "] [" + Recorded() + "]";
        }

        // Persistent choice over a parent of switches: the member that is on
        // is stored by name on disable and restored on enable.
        public static void BuildChoiceGroup(string prefs)
        {
            if (prefs == "fresh")
                PlayerPrefs.DeleteKey(UIInteractionTexts.ChoiceKeyPrefix + "Choices");
            GameObject r = Root();
            GameObject parent = UITools.CreateChild(r);
            parent.name = "Choices";
            foreach (string n in new[] { "P", "Q" })
            {
                TestQuadWidget q = Quad(parent, n, 20, 20, true);
                UISwitch s = q.gameObject.AddComponent<UISwitch>();
                s.group = 3;
                s.startsOn = n == "P";
                s.checkMark = Quad(q.gameObject, n + "Check", 10, 10, false);
            }
            parent.AddComponent<UIPersistentChoice>();
        }

        public static string ChoiceGroup()
        {
            Switch("Q").SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            root.go.transform.Find("Choices").gameObject.SetActive(false);
            return PlayerPrefs.GetString(UIInteractionTexts.ChoiceKeyPrefix + "Choices");
        }

        public static string ChoiceStates() { return SwitchStates(); }

        // Drop-down keys: without the open list nothing moves; Escape closes.
        public static string ListKeys()
        {
            openList.OpenList();
            List<string> parts = new List<string>();
            foreach (int key in new[] { 274, 274, 274, 273, 27 })
            {
                openList.HandleKey((KeyCode)key);
                parts.Add(openList.GetValue() + (openList.IsOpen() ? "" : "(closed)"));
            }
            return string.Join(" ", parts.ToArray());
        }

        // Focus navigation: a navigator at the origin and one candidate at an
        // angle (degrees) 100 units away.
        public static string Nearest(string degrees)
        {
            GameObject r = Root();
            GameObject from = UITools.CreateChild(r);
            UIFocusNavigator n = from.AddComponent<UIFocusNavigator>();
            GameObject to = UITools.CreateChild(r);
            to.name = "Candidate";
            float a = float.Parse(degrees, System.Globalization.CultureInfo.InvariantCulture) * Mathf.Deg2Rad;
            to.transform.localPosition = new Vector3(Mathf.Cos(a) * 100f, Mathf.Sin(a) * 100f, 0f);
            to.AddComponent<UIFocusNavigator>();
            GameObject found = n.FindRight();
            return found != null ? found.name : "none";
        }

        // Key shortcuts: key states read through the event camera's queries.
        public static void BuildShortcut(string modifier)
        {
            GameObject r = Root();
            GameObject go = Quad(r, "Shortcut", 20, 20, true).gameObject;
            go.AddComponent<EventRecorder>();
            EventRecorder.log.Clear();
            UIKeyShortcut k = go.AddComponent<UIKeyShortcut>();
            k.boundKey = (KeyCode)97;
            k.modifier = (UIShortcutModifier)int.Parse(modifier);
            UICamera.keyHeldQuery = key => held.Contains(key);
            UICamera.keyDownQuery = key => down.Contains(key);
            UICamera.keyUpQuery = key => up.Contains(key);
        }

        // "held down up": the keys held, going down and coming up in the next frame.
        public static void KeyFrame(string setup)
        {
            string[] p = setup.Split(' ');
            held.Clear();
            down.Clear();
            up.Clear();
            foreach (string k in p[0].Split(','))
                if (k.Length > 0)
                    held.Add(int.Parse(k));
            if (p[1] == "down")
                down.Add(97);
            if (p[1] == "up")
                up.Add(97);
        }

        public static string Recorded()
        {
            string text = string.Join(" ", EventRecorder.log.ToArray());
            EventRecorder.log.Clear();
            return text;
        }

        // Tween trigger: three tweens of group 0 (0.25, 0.5 and 0.75 s) and
        // one of group 1 on the trigger's object.
        public static void BuildTweenTrigger()
        {
            GameObject r = Root();
            TestQuadWidget q = Quad(r, "Tweened", 20, 20, true);
            float[] durations = { 0.25f, 0.5f, 0.75f, 0.25f };
            for (int i = 0; i < durations.Length; ++i)
            {
                UIAlphaTween t = q.gameObject.AddComponent<UIAlphaTween>();
                t.duration = durations[i];
                t.startValue = 1f;
                t.endValue = 0.5f;
                t.group = i == 3 ? 1 : 0;
                t.enabled = false;
                int index = i;
                t.AddOnFinished(() => Note("tween" + index));
            }
            UITweenTrigger trigger = q.gameObject.AddComponent<UITweenTrigger>();
            UIEventHook.Add(trigger.finishedHandlers, () => Note("done"));
        }

        public static void ClickTweened()
        {
            GameObject.Find("Tweened").SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
        }

        public static string TweenLog()
        {
            UIAlphaTween[] all = GameObject.Find("Tweened").GetComponents<UIAlphaTween>();
            return Take() + " | group1 " + all[3].enabled;
        }

        // Animation trigger on hover: which way its animation player last played.
        static UIAnimationTrigger animationTrigger;

        public static void BuildAnimationTrigger()
        {
            GameObject r = Root();
            TestQuadWidget q = Quad(r, "Animated", 20, 20, true);
            q.gameObject.AddComponent<Animation>();
            animationTrigger = q.gameObject.AddComponent<UIAnimationTrigger>();
            animationTrigger.trigger = UITriggerCondition.Hover;
        }

        public static string Hovers(string states)
        {
            List<string> parts = new List<string>();
            foreach (string s in states.Split(' '))
            {
                UIAnimationPlayer player = animationTrigger.GetComponent<UIAnimationPlayer>();
                if (player != null)
                    player.lastDirection = 0;
                animationTrigger.gameObject.SendMessage(UIKitTexts.HoverMessage, s == "in", SendMessageOptions.DontRequireReceiver);
                player = animationTrigger.GetComponent<UIAnimationPlayer>();
                parts.Add(player == null ? "none" : player.lastDirection.ToString());
            }
            return string.Join(" ", parts.ToArray());
        }

        // Sound trigger on a push button: the kit's sound player gives the
        // camera a listener and a source on the first sound it plays. Other
        // tests' listeners are switched off meanwhile.
        static readonly List<AudioListener> otherListeners = new List<AudioListener>();

        public static void BuildSoundButton(string interactable)
        {
            Root();
            foreach (AudioListener l in Object.FindObjectsOfType<AudioListener>())
            {
                if (!l.enabled)
                    continue;
                l.enabled = false;
                otherListeners.Add(l);
            }
            GameObject cam = UIKitCases.Root("SoundCamera");
            cam.AddComponent<Camera>();
            UIPushButton b = Button("Sounding", true);
            UISoundTrigger s = b.gameObject.AddComponent<UISoundTrigger>();
            s.clip = AudioClip.Create("blip", 441, 1, 44100, false, false);
            if (interactable == "off")
                b.SetInteractable(false);
        }

        public static string ClickSound()
        {
            GameObject.Find("Sounding").SendMessage(UIKitTexts.ClickMessage, null, SendMessageOptions.DontRequireReceiver);
            GameObject cam = GameObject.Find("SoundCamera");
            bool played = cam.GetComponent<AudioSource>() != null;
            for (int i = 0; i < otherListeners.Count; ++i)
                if (otherListeners[i] != null)
                    otherListeners[i].enabled = true;
            otherListeners.Clear();
            return "source " + played;
        }

        // Typewriter: a label whose text starts with a colour code.
        public static void BuildTypewriter()
        {
            GameObject r = Root();
            UITextWidget label = UITools.CreateWidget<UITextWidget>(r);
            label.name = "Typed";
            label.SetDynamicFont(font);
            label.overflow = UITextOverflow.GrowFreely;
            label.SetText("[ff0000]ab");
            TypewriterEffect t = label.gameObject.AddComponent<TypewriterEffect>();
            t.charsPerSecond = 4;
            UIEventHook.Add(t.onFinished, () => Note("finished"));
        }

        // A typewriter in a vertical scroll view 200 x 40 whose bar holds the
        // bottom: "follow" gives the effect the view.
        static UITextWidget typedInView;

        public static void BuildTypewriterInView(string follow)
        {
            GameObject r = Root();
            GameObject viewObject = UITools.CreateChild(r);
            viewObject.name = "TypedView";
            UIPanel panel = viewObject.AddComponent<UIPanel>();
            panel.clipping = UIClipping.SoftClip;
            panel.softBorder = Vector2.zero;
            panel.clipRegion = new Vector4(0f, 0f, 200f, 40f);
            UIScrollArea view = viewObject.AddComponent<UIScrollArea>();
            view.axes = UIScrollArea.Axes.Vertical;
            GameObject barObject = UITools.CreateChild(r);
            UIScrollSlider bar = barObject.AddComponent<UIScrollSlider>();
            bar.foreground = Quad(barObject, "TypedBarFill", 10, 40, false);
            bar.direction = UIValueBar.Direction.Downward;
            view.verticalBar = bar;
            typedInView = UITools.CreateWidget<UITextWidget>(viewObject);
            typedInView.pivot = UIPivot.TopLeft;
            typedInView.transform.localPosition = new Vector3(-100f, 20f, 0f);
            typedInView.SetDynamicFont(font);
            typedInView.overflow = UITextOverflow.GrowFreely;
            typedInView.SetText("");
            TypewriterEffect t = typedInView.gameObject.AddComponent<TypewriterEffect>();
            t.charsPerSecond = 8;
            if (follow == "follow")
                t.scrollView = view;
        }

        // A window puts a new text on the label and restarts the effect.
        public static void TypeInView()
        {
            typedInView.SetText("a\nb\nc\nd");
            typedInView.GetComponent<TypewriterEffect>().Restart();
        }

        // The label's top and bottom edges in world space and the bar's value.
        public static string TypedInView()
        {
            UIScrollArea view = typedInView.GetComponentInParent<UIScrollArea>();
            Vector3[] corners = typedInView.GetWorldCorners();
            return F(corners[1].y) + " " + F(corners[0].y) + " " + F(view.verticalBar.GetValue());
        }

        public static string Typed()
        {
            UITextWidget label = GameObject.Find("Typed").GetComponent<UITextWidget>();
            return label.GetText() + (log.Count > 0 ? " " + Take() : "");
        }

        // Value links: "source target value" writes the value into the
        // source member, syncs once and reads the target.
        public static string Link(string setup)
        {
            string[] p = setup.Split(' ');
            GameObject r = Root();
            LinkedValues a = r.AddComponent<LinkedValues>();
            LinkedValues b = r.AddComponent<LinkedValues>();
            UIValueLink link = r.AddComponent<UIValueLink>();
            link.enabled = false;
            link.source = new UIMemberRef(a, p[0]);
            link.target = new UIMemberRef(b, p[1]);
            object value = p[2];
            if (p[0] == "real")
                value = float.Parse(p[2], System.Globalization.CultureInfo.InvariantCulture);
            if (p[0] == "whole")
                value = int.Parse(p[2]);
            link.source.Set(value);
            b.whole = -1;
            link.Sync();
            return "text=" + b.text + " whole=" + b.whole + " hidden=" + b.hidden;
        }

        // Both ways: a change on each side in one frame, then on the target only.
        public static string BothWays()
        {
            GameObject r = Root();
            LinkedValues a = r.AddComponent<LinkedValues>();
            LinkedValues b = r.AddComponent<LinkedValues>();
            UIValueLink link = r.AddComponent<UIValueLink>();
            link.enabled = false;
            link.direction = UIValueLinkDirection.BothWays;
            link.source = new UIMemberRef(a, "whole");
            link.target = new UIMemberRef(b, "other");
            a.whole = 1;
            link.Sync();
            string first = a.whole + "/" + b.other;
            a.whole = 2;
            b.other = 3;
            link.Sync();
            string both = a.whole + "/" + b.other;
            b.other = 5;
            link.Sync();
            string targetOnly = a.whole + "/" + b.other;
            link.target = new UIMemberRef(b, "text");
            a.whole = 9;
            link.Sync();
            return first + " " + both + " " + targetOnly + " mixed " + a.whole + "/" + b.text + "/" + b.other;
        }

        // A member the table does not list is never written.
        public static string Unlisted()
        {
            GameObject r = Root();
            LinkedValues a = r.AddComponent<LinkedValues>();
            UIMemberRef m = new UIMemberRef(a, "hidden");
            bool set = m.Set(7);
            return set + " " + a.hidden + " " + (m.Get() == null);
        }
    }
}
