// The selectable controls, the button and toggle sets: events sent through the
// dispatch, fades run over stepped unscaled frames, colours read back from the
// target graphic's canvas renderer; the animation transition's triggers read
// back from the control's animator.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public static class ControlAnimatorHost
    {
        // One state nothing leaves, and the triggers Normal, Highlighted, Pressed and Disabled.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RuntimeAnimatorController MakeController();
    }

    [TestFixture]
    public class ControlTests
    {
        readonly Made made = new Made();
        Transform canvas;
        EventSystem events;
        readonly List<string> log = new List<string>();

        [SetUp]
        public void Begin()
        {
            log.Clear();
            // A known unscaled frame time before the first fade starts.
            EngineUIHost.Step();
            GameObject root = made.Keep(new GameObject("Canvas"));
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            canvas = root.transform;
            events = made.Keep(new GameObject("Events")).AddComponent<EventSystem>();
            EventSystem.current = events;
        }

        [TearDown]
        public void End()
        {
            made.DestroyAll();
            EventSystem.current = null;
            EngineUIHost.Step();
        }

        T Control<T>(string name, Vector2 position) where T : SelectableControl
        {
            GameObject go = made.Keep(new GameObject(name));
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(canvas, false);
            rect.sizeDelta = Vector2.zero;
            rect.anchoredPosition = position;
            go.AddComponent<CanvasRenderer>();
            go.AddComponent<Image>();
            return go.AddComponent<T>();
        }

        PointerEventData Pointer(PointerButton button)
        {
            PointerEventData data = new PointerEventData(events);
            data.button = button;
            return data;
        }

        static Color Shown(SelectableControl control) { return control.visualGraphic.targetRenderer.GetColor(); }

        static void Steps(int count)
        {
            for (int i = 0; i < count; i++)
                EngineUIHost.Step();
        }

        [Test]
        public void EnterPressLeaveAndReleaseOutsideFadeThroughTheStates()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            ColorBlock colors = ColorBlock.defaults;
            colors.fadeSeconds = 2f * EngineUIHost.kFrame;
            control.colors = colors;
            // A control that took the selection would keep its highlight after the release.
            NavigationSettings navigation = control.navigation;
            navigation.mode = SelectableControl.kNavigationNone;
            control.navigation = navigation;
            PointerEventData pointer = Pointer(PointerButton.Left);
            GameObject go = control.gameObject;
            var steps = new[] {
                new { send = (System.Action)(() => EventDispatch.Execute(go, pointer, EventDispatch.pointerEnterHandler)),
                      state = ControlVisualState.Highlighted, tint = colors.highlightedTint },
                new { send = (System.Action)(() => { pointer.pressTarget = go; EventDispatch.Execute(go, pointer, EventDispatch.pointerDownHandler); }),
                      state = ControlVisualState.Pressed, tint = colors.pressedTint },
                new { send = (System.Action)(() => EventDispatch.Execute(go, pointer, EventDispatch.pointerExitHandler)),
                      state = ControlVisualState.Highlighted, tint = colors.highlightedTint },
                new { send = (System.Action)(() => { EventDispatch.Execute(go, pointer, EventDispatch.pointerUpHandler); pointer.pressTarget = null; }),
                      state = ControlVisualState.Normal, tint = colors.normalTint },
            };
            Color before = Shown(control);
            foreach (var step in steps)
            {
                step.send();
                Assert.AreEqual(step.state, control.visualState);
                // A fade takes its first frame at once.
                Assert.AreEqual((before.r + step.tint.r) * 0.5f, Shown(control).r, 1e-4f, "half way to " + step.state);
                EngineUIHost.Step();
                Assert.AreEqual(step.tint, Shown(control), step.state.ToString());
                before = step.tint;
            }
            Assert.IsNull(events.selection);
        }

        [Test]
        public void ARightPressNeitherSelectsNorPressesAndALeftOneSelects()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            PointerEventData pointer = Pointer(PointerButton.Right);
            EventDispatch.Execute(control.gameObject, pointer, EventDispatch.pointerEnterHandler);
            EventDispatch.Execute(control.gameObject, pointer, EventDispatch.pointerDownHandler);
            Assert.IsFalse(control.pointerDown);
            Assert.IsNull(events.selection);
            Assert.AreEqual(ControlVisualState.Highlighted, control.visualState);
            pointer.button = PointerButton.Left;
            EventDispatch.Execute(control.gameObject, pointer, EventDispatch.pointerDownHandler);
            Assert.AreEqual(control.gameObject, events.selection);
            Assert.IsTrue(control.isSelected);
            Assert.AreEqual(ControlVisualState.Pressed, control.visualState);
        }

        // Score cos(angle) / distance: the nearer of two on the line, and a
        // straight one at 150 over one at 100 but 60 degrees off.
        [TestCase(100f, 0f, 200f, 0f, "Near")]
        [TestCase(50f, 86.60254f, 150f, 0f, "Far")]
        [TestCase(-100f, 0f, 300f, 0f, "Far")]
        public void AutomaticNavigationPicksTheBestScore(float nearX, float nearY, float farX, float farY, string expected)
        {
            SelectableControl from = Control<SelectableControl>("From", Vector2.zero);
            Control<SelectableControl>("Near", new Vector2(nearX, nearY));
            Control<SelectableControl>("Far", new Vector2(farX, farY));
            Assert.AreEqual(expected, from.NeighbourRight().name);
        }

        [Test]
        public void ModeNoneIsSkippedAndADisabledExplicitNeighbourTakesNoMove()
        {
            SelectableControl from = Control<SelectableControl>("From", Vector2.zero);
            SelectableControl near = Control<SelectableControl>("Near", new Vector2(100f, 0f));
            SelectableControl far = Control<SelectableControl>("Far", new Vector2(200f, 0f));
            NavigationSettings none = NavigationSettings.defaults;
            none.mode = SelectableControl.kNavigationNone;
            near.navigation = none;
            Assert.AreEqual(far, from.NeighbourRight());
            Assert.IsNull(from.NeighbourLeft());

            NavigationSettings explicitly = NavigationSettings.defaults;
            explicitly.mode = SelectableControl.kNavigationExplicit;
            explicitly.rightNeighbour = near;
            from.navigation = explicitly;
            near.enabled = false;
            Assert.AreEqual(near, from.NeighbourRight());
            events.SetSelection(from.gameObject);
            MoveEventData move = new MoveEventData(events);
            move.direction = NavigationDirection.Right;
            EventDispatch.Execute(from.gameObject, move, EventDispatch.moveHandler);
            Assert.AreEqual(from.gameObject, events.selection);
            near.enabled = true;
            EventDispatch.Execute(from.gameObject, move, EventDispatch.moveHandler);
            Assert.AreEqual(near.gameObject, events.selection);
        }

        [Test]
        public void TheTintIsTheStateColourTimesTheMultiplier()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            ColorBlock colors = ColorBlock.defaults;
            colors.normalTint = new Color(0.5f, 0.5f, 0.5f, 1f);
            colors.tintMultiplier = 2f;
            colors.fadeSeconds = 0f;
            control.colors = colors;
            Assert.AreEqual(new Color(1f, 1f, 1f, 2f), Shown(control));
        }

        [Test]
        public void TurningInputOffShowsDisabledButKeepsTheState()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            EventDispatch.Execute(control.gameObject, Pointer(PointerButton.Left), EventDispatch.pointerEnterHandler);
            Steps(2);
            control.acceptsInput = false;
            Steps(2);
            Assert.AreEqual(ColorBlock.defaults.disabledTint, Shown(control));
            Assert.AreEqual(ControlVisualState.Highlighted, control.visualState);
        }

        [Test]
        public void TheNearestNonInteractableGroupTurnsInputOff()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            GameObject grandparent = made.Keep(new GameObject("Grandparent"));
            grandparent.AddComponent<RectTransform>().SetParent(canvas, false);
            GameObject parent = made.Keep(new GameObject("Parent"));
            parent.AddComponent<RectTransform>().SetParent(grandparent.transform, false);
            control.transform.SetParent(parent.transform, false);
            grandparent.AddComponent<CanvasGroup>().interactable = true;
            CanvasGroup group = parent.AddComponent<CanvasGroup>();
            group.interactable = false;
            Assert.IsFalse(control.AcceptsInput());
            Steps(2);
            Assert.AreEqual(ColorBlock.defaults.disabledTint, Shown(control));
            group.interactable = true;
            Assert.IsTrue(control.AcceptsInput());
        }

        [Test]
        public void ASpriteSwapShowsTheStatesSpriteAndTheOwnOneWhenNormal()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            Texture2D texture = made.Keep(new Texture2D(4, 4));
            Sprite own = made.Keep(Sprite.Create(texture, new Rect(0f, 0f, 4f, 4f), new Vector2(0.5f, 0.5f), 100f));
            Sprite highlighted = made.Keep(Sprite.Create(texture, new Rect(0f, 0f, 2f, 2f), new Vector2(0.5f, 0.5f), 100f));
            Sprite pressed = made.Keep(Sprite.Create(texture, new Rect(2f, 2f, 2f, 2f), new Vector2(0.5f, 0.5f), 100f));
            control.image.sprite = own;
            SpriteSwapSet sprites = new SpriteSwapSet();
            sprites.highlightedSprite = highlighted;
            sprites.pressedSprite = pressed;
            control.spriteSwap = sprites;
            control.transition = TransitionKind.SpriteSwap;
            PointerEventData pointer = Pointer(PointerButton.Left);
            EventDispatch.Execute(control.gameObject, pointer, EventDispatch.pointerEnterHandler);
            Assert.AreEqual(highlighted, control.image.overrideSprite);
            pointer.pressTarget = control.gameObject;
            EventDispatch.Execute(control.gameObject, pointer, EventDispatch.pointerDownHandler);
            Assert.AreEqual(pressed, control.image.overrideSprite);
            control.enabled = false;
            Assert.AreEqual(own, control.image.overrideSprite, "disabling resets the look at once");
            Assert.IsFalse(control.pointerInside || control.pointerDown || control.isSelected);
        }

        static readonly string[] kTriggers = { "Normal", "Highlighted", "Pressed", "Disabled" };

        static string SetTriggers(Animator animator)
        {
            List<string> set = new List<string>();
            foreach (string trigger in kTriggers)
                if (animator.GetBool(trigger))
                    set.Add(trigger);
            return string.Join(",", set.ToArray());
        }

        [Test]
        public void AnAnimationTransitionSetsTheStatesTriggerAndResetsTheOthers()
        {
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            NavigationSettings navigation = control.navigation;
            navigation.mode = SelectableControl.kNavigationNone;
            control.navigation = navigation;
            Animator animator = control.gameObject.AddComponent<Animator>();
            RuntimeAnimatorController controller = made.Keep(ControlAnimatorHost.MakeController());
            animator.runtimeAnimatorController = controller;
            control.transition = TransitionKind.Animation;
            PointerEventData pointer = Pointer(PointerButton.Left);
            GameObject go = control.gameObject;
            var steps = new[] {
                new { name = "enter", send = (System.Action)(() => EventDispatch.Execute(go, pointer, EventDispatch.pointerEnterHandler)),
                      expected = "Highlighted" },
                new { name = "press", send = (System.Action)(() => { pointer.pressTarget = go; EventDispatch.Execute(go, pointer, EventDispatch.pointerDownHandler); }),
                      expected = "Pressed" },
                new { name = "release", send = (System.Action)(() => { EventDispatch.Execute(go, pointer, EventDispatch.pointerUpHandler); pointer.pressTarget = null; }),
                      expected = "Highlighted" },
                new { name = "leave", send = (System.Action)(() => EventDispatch.Execute(go, pointer, EventDispatch.pointerExitHandler)),
                      expected = "Normal" },
                new { name = "input off", send = (System.Action)(() => control.acceptsInput = false), expected = "Disabled" },
                new { name = "input on", send = (System.Action)(() => control.acceptsInput = true), expected = "Normal" },
                new { name = "component off", send = (System.Action)(() => control.enabled = false), expected = "Normal" },
            };
            foreach (var step in steps)
            {
                // Every trigger left over from before: the change resets all but its own.
                foreach (string trigger in kTriggers)
                    animator.SetTrigger(trigger);
                step.send();
                Assert.AreEqual(step.expected, SetTriggers(animator), step.name);
                // Nothing in the controller takes a trigger, so a frame keeps it set.
                EngineUIHost.Step();
                Assert.AreEqual(step.expected, SetTriggers(animator), step.name + " after a frame");
            }

            // A switched-off animator is left alone.
            control.enabled = true;
            animator.enabled = false;
            foreach (string trigger in kTriggers)
                animator.ResetTrigger(trigger);
            EventDispatch.Execute(go, pointer, EventDispatch.pointerEnterHandler);
            Assert.AreEqual(ControlVisualState.Highlighted, control.visualState);
            Assert.AreEqual("", SetTriggers(animator));
        }

        [Test]
        public void ReenablingInTheSameSetSwitchesNobodyOff()
        {
            ToggleSet set = made.Keep(new GameObject("Set")).AddComponent<ToggleSet>();
            set.allowNoneOn = true;
            Toggle a = LoggedToggle("A", set, false);
            Toggle b = LoggedToggle("B", set, true);
            a.enabled = false;
            a.isChecked = true;
            Assert.IsTrue(b.isChecked, "a disabled toggle is no member");
            a.enabled = true;
            Assert.IsTrue(a.isChecked);
            Assert.IsTrue(b.isChecked, "a plain re-enable joins no new set");
        }

        [Test]
        public void DefaultsAreTheEightBitColoursAndSettingsCopyByValue()
        {
            ColorBlock colors = ColorBlock.defaults;
            Assert.AreEqual(new Color(1f, 1f, 1f, 1f), colors.normalTint);
            Assert.AreEqual(new Color(245f / 255f, 245f / 255f, 245f / 255f, 1f), colors.highlightedTint);
            Assert.AreEqual(new Color(200f / 255f, 200f / 255f, 200f / 255f, 1f), colors.pressedTint);
            Assert.AreEqual(new Color(200f / 255f, 200f / 255f, 200f / 255f, 128f / 255f), colors.disabledTint);
            Assert.AreEqual(1f, colors.tintMultiplier);
            Assert.AreEqual(0.1f, colors.fadeSeconds);
            SelectableControl control = Control<SelectableControl>("Control", Vector2.zero);
            NavigationSettings navigation = control.navigation;
            navigation.mode = SelectableControl.kNavigationVertical;
            Assert.AreEqual(SelectableControl.kNavigationAutomatic, control.navigation.mode);
        }

        Button LoggedButton()
        {
            Button button = Control<Button>("Button", Vector2.zero);
            button.clicked.AddListener(() => log.Add("click"));
            return button;
        }

        [Test]
        public void OnlyALeftClickOnAnInteractableButtonCalls()
        {
            Button button = LoggedButton();
            PointerEventData pointer = Pointer(PointerButton.Right);
            EventDispatch.Execute(button.gameObject, pointer, EventDispatch.pointerClickHandler);
            button.acceptsInput = false;
            pointer.button = PointerButton.Left;
            EventDispatch.Execute(button.gameObject, pointer, EventDispatch.pointerClickHandler);
            Assert.AreEqual(0, log.Count);
            button.acceptsInput = true;
            EventDispatch.Execute(button.gameObject, pointer, EventDispatch.pointerClickHandler);
            Assert.AreEqual(new[] { "click" }, log);
        }

        [Test]
        public void ASubmitCallsOnceAndFlashesPressedForTheFadeTime()
        {
            Button button = LoggedButton();
            ColorBlock colors = ColorBlock.defaults;
            colors.fadeSeconds = 4f * EngineUIHost.kFrame;
            button.colors = colors;
            EventDispatch.Execute(button.gameObject, new BaseEventData(events), EventDispatch.submitHandler);
            Assert.AreEqual(new[] { "click" }, log);
            Steps(3);
            Assert.AreEqual(colors.pressedTint, Shown(button), "pressed once the fade time has run");
            Assert.AreEqual(ControlVisualState.Normal, button.visualState);
            Steps(1);
            Assert.AreNotEqual(colors.pressedTint, Shown(button), "on the way back after the fade time");
            Steps(4);
            Assert.AreEqual(colors.normalTint, Shown(button));
        }

        [Test]
        public void AListenerThatSwitchesTheButtonOffStopsTheFlash()
        {
            Button button = LoggedButton();
            button.clicked.AddListener(() => button.acceptsInput = false);
            Steps(2);
            EventDispatch.Execute(button.gameObject, new BaseEventData(events), EventDispatch.submitHandler);
            Steps(2);
            Assert.AreEqual(ColorBlock.defaults.disabledTint, Shown(button));
        }

        Toggle LoggedToggle(string name, ToggleSet set, bool on)
        {
            Toggle toggle = Control<Toggle>(name, Vector2.zero);
            toggle.isChecked = on;
            toggle.group = set;
            toggle.valueChanged.AddListener(value => log.Add(name + ":" + value));
            return toggle;
        }

        void Click(Toggle toggle)
        {
            EventDispatch.Execute(toggle.gameObject, Pointer(PointerButton.Left), EventDispatch.pointerClickHandler);
        }

        [TestCase(false, "B", "A:False,B:True", false, true)]
        [TestCase(false, "A", "A:True", true, false)]
        [TestCase(true, "A", "A:False", false, false)]
        public void ASetKeepsOneOn(bool allowNoneOn, string clicked, string expected, bool aOn, bool bOn)
        {
            ToggleSet set = made.Keep(new GameObject("Set")).AddComponent<ToggleSet>();
            set.allowNoneOn = allowNoneOn;
            Toggle a = LoggedToggle("A", set, true);
            Toggle b = LoggedToggle("B", set, false);
            Click(clicked == "A" ? a : b);
            Assert.AreEqual(expected, string.Join(",", log.ToArray()));
            Assert.AreEqual(aOn, a.isChecked);
            Assert.AreEqual(bOn, b.isChecked);
        }

        [Test]
        public void TurnAllOffAndTheCheckMarkFollowsTheValue()
        {
            ToggleSet set = made.Keep(new GameObject("Set")).AddComponent<ToggleSet>();
            Toggle a = LoggedToggle("A", set, true);
            GameObject markObject = made.Keep(new GameObject("Mark"));
            markObject.AddComponent<RectTransform>().SetParent(canvas, false);
            markObject.AddComponent<CanvasRenderer>();
            Image mark = markObject.AddComponent<Image>();
            a.graphic = mark;
            a.checkTransition = ToggleTransitionKind.None;
            set.TurnAllOff();
            Assert.IsFalse(a.isChecked);
            Assert.IsFalse(set.allowNoneOn);
            Assert.AreEqual("A:False", string.Join(",", log.ToArray()));
            Assert.AreEqual(0f, mark.targetRenderer.GetColor().a);
            a.isChecked = false;
            Assert.AreEqual(1, log.Count, "an unchanged value calls nobody");
        }

        [Test]
        public void MovingToAnotherSetLeavesTheOldOneAndSwitchesTheNewOnesOff()
        {
            ToggleSet first = made.Keep(new GameObject("First")).AddComponent<ToggleSet>();
            ToggleSet second = made.Keep(new GameObject("Second")).AddComponent<ToggleSet>();
            Toggle mover = LoggedToggle("Mover", first, true);
            Toggle other = LoggedToggle("Other", second, true);
            mover.group = second;
            Assert.IsFalse(other.isChecked);
            Assert.IsTrue(mover.isChecked);
            Assert.IsFalse(first.AnyOn());
            Assert.AreEqual(new[] { mover }, new List<Toggle>(second.MembersOn()).ToArray());
        }
    }
}
