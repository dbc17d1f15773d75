// The base of the interactive controls: pointer, press and selection flags
// give one of four visual states, shown by a colour fade, a sprite swap or an
// animator trigger; directional navigation goes to explicit neighbours or to
// the best control found in the move's direction.
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class SelectableControl : UIBehaviourBase, IMoveHandler, IPointerDownHandler, IPointerUpHandler, IPointerEnterHandler,
                                     IPointerExitHandler, ISelectHandler, IDeselectHandler
    {
        // Navigation modes; automatic is both axis bits.
        public const int kNavigationNone = 0;
        public const int kNavigationHorizontal = 1;
        public const int kNavigationVertical = 2;
        public const int kNavigationAutomatic = 3;
        public const int kNavigationExplicit = 4;

        static readonly List<SelectableControl> s_RegisteredControls = new List<SelectableControl>();

        [SerializeField] NavigationSettings m_NavigationSettings = NavigationSettings.defaults;
        [SerializeField] SpriteSwapSet m_SpriteSwap;
        [SerializeField] AnimationTriggerNames m_TriggerNames = new AnimationTriggerNames();
        [SerializeField] Graphic m_VisualGraphic;
        readonly List<CanvasGroup> m_CanvasGroupScratch = new List<CanvasGroup>();
        [SerializeField] TransitionKind m_TransitionKind = TransitionKind.ColorTint;
        [SerializeField] ColorBlock m_ColorBlock = ColorBlock.defaults;
        [SerializeField] bool m_AcceptsInput = true;
        bool m_CanvasGroupsAllow = true;
        ControlVisualState m_VisualState = ControlVisualState.Normal;

        public static List<SelectableControl> registeredControls { get { return s_RegisteredControls; } }

        public bool pointerInside { get; set; }
        public bool pointerDown { get; set; }
        public bool isSelected { get; set; }

        protected SelectableControl() {}

        // Stores only a changed value: a reference by its own equality (two
        // nulls are equal), a value record by its equality.
        static bool StoreIfChanged<T>(ref T current, T value)
        {
            if (current == null ? value == null : current.Equals(value))
                return false;
            current = value;
            return true;
        }

        public NavigationSettings navigation
        {
            get { return m_NavigationSettings; }
            set { if (StoreIfChanged(ref m_NavigationSettings, value)) OnSettingChanged(); }
        }

        public TransitionKind transition
        {
            get { return m_TransitionKind; }
            set { if (StoreIfChanged(ref m_TransitionKind, value)) OnSettingChanged(); }
        }

        public ColorBlock colors
        {
            get { return m_ColorBlock; }
            set { if (StoreIfChanged(ref m_ColorBlock, value)) OnSettingChanged(); }
        }

        public SpriteSwapSet spriteSwap
        {
            get { return m_SpriteSwap; }
            set { if (StoreIfChanged(ref m_SpriteSwap, value)) OnSettingChanged(); }
        }

        public AnimationTriggerNames triggerNames
        {
            get { return m_TriggerNames; }
            set { if (StoreIfChanged(ref m_TriggerNames, value)) OnSettingChanged(); }
        }

        public Graphic visualGraphic
        {
            get { return m_VisualGraphic; }
            set { if (StoreIfChanged(ref m_VisualGraphic, value)) OnSettingChanged(); }
        }

        public bool acceptsInput
        {
            get { return m_AcceptsInput; }
            set { if (StoreIfChanged(ref m_AcceptsInput, value)) OnSettingChanged(); }
        }

        public Image image
        {
            get { return m_VisualGraphic as Image; }
            set { m_VisualGraphic = value; }
        }

        public Animator animator { get { return GetComponent<Animator>(); } }

        public ControlVisualState visualState { get { return m_VisualState; } }

        public virtual bool AcceptsInput() { return m_CanvasGroupsAllow && m_AcceptsInput; }

        protected override void Awake()
        {
            if (m_VisualGraphic == null)
                m_VisualGraphic = GetComponent<Graphic>();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_RegisteredControls.Add(this);
            m_VisualState = isSelected ? ControlVisualState.Highlighted : ControlVisualState.Normal;
            ReevaluateVisualStateCore(true);
        }

        protected override void OnDisable()
        {
            s_RegisteredControls.Remove(this);
            ResetVisualsNow();
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties() { OnSettingChanged(); }

        // The nearest canvas groups decide: a non-interactable one, or one that
        // ignores its parents, ends the walk after its own transform.
        protected override void OnCanvasGroupChanged()
        {
            bool allow = true;
            for (Transform t = transform; t != null; t = t.parent)
            {
                t.GetComponents(m_CanvasGroupScratch);
                bool last = false;
                for (int i = 0; i < m_CanvasGroupScratch.Count; i++)
                {
                    CanvasGroup group = m_CanvasGroupScratch[i];
                    if (!group.interactable)
                    {
                        allow = false;
                        last = true;
                    }
                    if (group.ignoreParentGroups)
                        last = true;
                }
                if (last)
                    break;
            }
            if (allow != m_CanvasGroupsAllow)
            {
                m_CanvasGroupsAllow = allow;
                OnSettingChanged();
            }
        }

        public virtual void Select()
        {
            EventSystem system = EventSystem.current;
            if (system == null || system.selectionChanging)
                return;
            system.SetSelection(gameObject);
        }

        public virtual void OnDeselect(BaseEventData eventData)
        {
            isSelected = false;
            ReevaluateVisualState(eventData);
        }

        public virtual void OnSelect(BaseEventData eventData)
        {
            isSelected = true;
            ReevaluateVisualState(eventData);
        }

        public virtual void OnPointerExit(PointerEventData eventData)
        {
            pointerInside = false;
            ReevaluateVisualState(eventData);
        }

        public virtual void OnPointerEnter(PointerEventData eventData)
        {
            pointerInside = true;
            ReevaluateVisualState(eventData);
        }

        public virtual void OnPointerUp(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            pointerDown = false;
            ReevaluateVisualState(eventData);
        }

        public virtual void OnPointerDown(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            if (AcceptsInput() && m_NavigationSettings.mode != kNavigationNone && EventSystem.current != null)
                EventSystem.current.SetSelection(gameObject, eventData);
            pointerDown = true;
            ReevaluateVisualState(eventData);
        }

        public virtual void OnMove(MoveEventData eventData)
        {
            switch (eventData.direction)
            {
                case NavigationDirection.Right: Navigate(eventData, NeighbourRight()); break;
                case NavigationDirection.Up: Navigate(eventData, NeighbourUp()); break;
                case NavigationDirection.Left: Navigate(eventData, NeighbourLeft()); break;
                case NavigationDirection.Down: Navigate(eventData, NeighbourDown()); break;
            }
        }

        static void Navigate(MoveEventData eventData, SelectableControl target)
        {
            if (target != null && target.IsActive())
                eventData.selectedObject = target.gameObject;
        }

        SelectableControl NeighbourTowards(SelectableControl explicitNeighbour, int axisBit, Vector3 direction)
        {
            if (m_NavigationSettings.mode == kNavigationExplicit)
                return explicitNeighbour;
            if ((m_NavigationSettings.mode & axisBit) != 0)
                return FindNeighbour(transform.rotation * direction);
            return null;
        }

        public virtual SelectableControl NeighbourDown()
        {
            return NeighbourTowards(m_NavigationSettings.downNeighbour, kNavigationVertical, new Vector3(0f, -1f, 0f));
        }

        public virtual SelectableControl NeighbourUp()
        {
            return NeighbourTowards(m_NavigationSettings.upNeighbour, kNavigationVertical, new Vector3(0f, 1f, 0f));
        }

        public virtual SelectableControl NeighbourRight()
        {
            return NeighbourTowards(m_NavigationSettings.rightNeighbour, kNavigationHorizontal, new Vector3(1f, 0f, 0f));
        }

        public virtual SelectableControl NeighbourLeft()
        {
            return NeighbourTowards(m_NavigationSettings.leftNeighbour, kNavigationHorizontal, new Vector3(-1f, 0f, 0f));
        }

        // The score d / |v|^2 is cos(angle) / distance: near controls close to
        // the direction line win.
        public SelectableControl FindNeighbour(Vector3 dir)
        {
            dir = dir.normalized;
            Vector3 localDir = Quaternion.Inverse(transform.rotation) * dir;
            Vector3 origin = transform.TransformPoint(EdgePointInDirection(transform as RectTransform, new Vector2(localDir.x, localDir.y)));
            SelectableControl best = null;
            float bestScore = float.NegativeInfinity;
            for (int i = 0; i < s_RegisteredControls.Count; i++)
            {
                SelectableControl control = s_RegisteredControls[i];
                if (control == this || control == null)
                    continue;
                if (!control.AcceptsInput() || control.m_NavigationSettings.mode == kNavigationNone)
                    continue;
                RectTransform rect = control.transform as RectTransform;
                Vector3 center = rect != null ? (Vector3)rect.rect.center : Vector3.zero;
                Vector3 v = control.transform.TransformPoint(center) - origin;
                float d = Vector3.Dot(dir, v);
                if (d <= 0f)
                    continue;
                float score = d / v.sqrMagnitude;
                if (score > bestScore)
                {
                    bestScore = score;
                    best = control;
                }
            }
            return best;
        }

        static Vector3 EdgePointInDirection(RectTransform rect, Vector2 dir)
        {
            if (rect == null)
                return Vector3.zero;
            if (dir != Vector2.zero)
                dir /= Mathf.Max(Mathf.Abs(dir.x), Mathf.Abs(dir.y));
            Rect r = rect.rect;
            Vector2 point = r.center + Vector2.Scale(r.size, dir * 0.5f);
            return new Vector3(point.x, point.y, 0f);
        }

        protected bool ShowsPressed() { return IsActive() && pointerInside && pointerDown; }

        protected bool ShowsPressed(BaseEventData eventData) { return ShowsPressed(); }

        protected bool ShowsHighlight(BaseEventData eventData)
        {
            if (!IsActive() || ShowsPressed())
                return false;
            bool highlight = isSelected;
            PointerEventData pointer = eventData as PointerEventData;
            if (pointer != null)
            {
                GameObject press = pointer.pressTarget;
                highlight |= (pointerDown && !pointerInside && press == gameObject) ||
                             (!pointerDown && pointerInside && press == gameObject) ||
                             (!pointerDown && pointerInside && press == null);
            }
            else
            {
                highlight |= pointerInside;
            }
            return highlight;
        }

        protected void RefreshVisualState(BaseEventData eventData)
        {
            if (ShowsPressed())
                m_VisualState = ControlVisualState.Pressed;
            else if (ShowsHighlight(eventData))
                m_VisualState = ControlVisualState.Highlighted;
            else
                m_VisualState = ControlVisualState.Normal;
        }

        protected void ReevaluateVisualState(BaseEventData eventData)
        {
            if (!IsActive())
                return;
            RefreshVisualState(eventData);
            ReevaluateVisualStateCore(false);
        }

        // The disabled look is shown but never stored.
        protected void ReevaluateVisualStateCore(bool instant)
        {
            ControlVisualState state = m_VisualState;
            if (IsActive() && !AcceptsInput())
                state = ControlVisualState.Disabled;
            ApplyVisualState(state, instant);
        }

        protected void OnSettingChanged() { ReevaluateVisualStateCore(false); }

        protected virtual void ApplyVisualState(ControlVisualState state, bool instant)
        {
            Color tint;
            Sprite sprite;
            string trigger;
            switch (state)
            {
                case ControlVisualState.Normal:
                    tint = m_ColorBlock.normalTint; sprite = null; trigger = m_TriggerNames.normalTriggerName; break;
                case ControlVisualState.Highlighted:
                    tint = m_ColorBlock.highlightedTint; sprite = m_SpriteSwap.highlightedSprite; trigger = m_TriggerNames.highlightedTriggerName; break;
                case ControlVisualState.Pressed:
                    tint = m_ColorBlock.pressedTint; sprite = m_SpriteSwap.pressedSprite; trigger = m_TriggerNames.pressedTriggerName; break;
                case ControlVisualState.Disabled:
                    tint = m_ColorBlock.disabledTint; sprite = m_SpriteSwap.disabledSprite; trigger = m_TriggerNames.disabledTriggerName; break;
                default:
                    tint = Color.black; sprite = null; trigger = string.Empty; break;
            }
            if (!gameObject.activeInHierarchy)
                return;
            switch (m_TransitionKind)
            {
                case TransitionKind.ColorTint: FadeTargetColor(tint * m_ColorBlock.tintMultiplier, instant); break;
                case TransitionKind.SpriteSwap: SwapSprite(sprite); break;
                case TransitionKind.Animation: FireAnimatorTrigger(trigger); break;
            }
        }

        protected virtual void ResetVisualsNow()
        {
            string normalTrigger = m_TriggerNames.normalTriggerName;
            pointerInside = false;
            pointerDown = false;
            isSelected = false;
            switch (m_TransitionKind)
            {
                case TransitionKind.ColorTint: FadeTargetColor(Color.white, true); break;
                case TransitionKind.SpriteSwap: SwapSprite(null); break;
                case TransitionKind.Animation: FireAnimatorTrigger(normalTrigger); break;
            }
        }

        void FadeTargetColor(Color target, bool instant)
        {
            if (m_VisualGraphic == null)
                return;
            m_VisualGraphic.FadeColor(target, instant ? 0f : m_ColorBlock.fadeSeconds, true, true);
        }

        void SwapSprite(Sprite sprite)
        {
            Image target = image;
            if (target == null)
                return;
            target.overrideSprite = sprite;
        }

        void FireAnimatorTrigger(string name)
        {
            Animator control = animator;
            if (control == null || !control.enabled || !control.isActiveAndEnabled || control.runtimeAnimatorController == null ||
                string.IsNullOrEmpty(name))
                return;
            control.ResetTrigger(m_TriggerNames.normalTriggerName);
            control.ResetTrigger(m_TriggerNames.pressedTriggerName);
            control.ResetTrigger(m_TriggerNames.highlightedTriggerName);
            control.ResetTrigger(m_TriggerNames.disabledTriggerName);
            control.SetTrigger(name);
        }
    }
}
