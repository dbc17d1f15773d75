// An on/off control: a click or a submit flips its value, fades its check
// mark and tells its listeners; in a toggle set it keeps the others off.
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class Toggle : SelectableControl, IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        const float kCheckFadeSeconds = 0.1f;

        public Graphic graphic;
        [SerializeField] ToggleSet m_Group;
        public ToggleChangedCallbackList valueChanged = new ToggleChangedCallbackList();
        public ToggleTransitionKind checkTransition = ToggleTransitionKind.Fade;
        [SerializeField] bool m_Checked;

        protected Toggle() {}

        // Joining hands over the set the toggle is in now, so that it leaves it.
        public ToggleSet group
        {
            get { return m_Group; }
            set
            {
                JoinSet(value, true);
                ShowCheckState(true);
            }
        }

        public bool isChecked
        {
            get { return m_Checked; }
            set { Set(value); }
        }

        Transform ICanvasElement.transform { get { return transform; } }

        public virtual bool IsGone() { return IsDestroyed(); }

        public virtual void RebuildPhase(CanvasUpdatePhase phase) {}

        protected override void OnEnable()
        {
            base.OnEnable();
            JoinSet(m_Group, false);
            ShowCheckState(true);
        }

        protected override void OnDisable()
        {
            JoinSet(null, false);
            base.OnDisable();
        }

        protected override void Start() { ShowCheckState(true); }

        void JoinSet(ToggleSet newGroup, bool setMemberValue)
        {
            ToggleSet old = m_Group;
            if (old != null)
                old.RemoveMember(this);
            if (setMemberValue)
                m_Group = newGroup;
            if (m_Group != null && IsActive())
                m_Group.AddMember(this);
            if (newGroup != null && newGroup != old && m_Checked && IsActive())
                m_Group.OnMemberTurnedOn(this);
        }

        void Set(bool value) { Set(value, true); }

        // A set that allows none on keeps its last member on; the callback
        // reports the value the toggle ends with.
        void Set(bool value, bool sendCallback)
        {
            if (m_Checked == value)
                return;
            m_Checked = value;
            if (m_Group != null && IsActive())
            {
                if (m_Checked || (!m_Group.AnyOn() && !m_Group.allowNoneOn))
                {
                    m_Checked = true;
                    m_Group.OnMemberTurnedOn(this);
                }
            }
            ShowCheckState(checkTransition == ToggleTransitionKind.None);
            if (sendCallback)
                valueChanged.Invoke(m_Checked);
        }

        void ShowCheckState(bool instant)
        {
            if (graphic == null)
                return;
            graphic.FadeAlpha(m_Checked ? 1f : 0f, instant ? 0f : kCheckFadeSeconds, true);
        }

        void Flip()
        {
            if (!IsActive() || !AcceptsInput())
                return;
            isChecked = !isChecked;
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            Flip();
        }

        public virtual void OnSubmit(BaseEventData eventData) { Flip(); }
    }
}
