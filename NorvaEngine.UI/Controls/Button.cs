// The push button: a left click or a submit calls its listeners; a submit
// also flashes the pressed look for one fade time.
using System.Collections;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class Button : SelectableControl, IPointerClickHandler, ISubmitHandler
    {
        [SerializeField] ClickCallbackList m_Clicked = new ClickCallbackList();

        protected Button() {}

        public ClickCallbackList clicked { get { return m_Clicked; } set { m_Clicked = value; } }

        void Press()
        {
            if (!IsActive() || !AcceptsInput())
                return;
            m_Clicked.Invoke();
        }

        public virtual void OnPointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            Press();
        }

        public virtual void OnSubmit(BaseEventData eventData)
        {
            Press();
            // A listener may have switched the button off.
            if (!IsActive() || !AcceptsInput())
                return;
            ApplyVisualState(ControlVisualState.Pressed, false);
            StartCoroutine(EndSubmitLook());
        }

        // Each submit runs its own: back to the stored state's look (never the
        // disabled one) once its fade time of unscaled time has passed.
        IEnumerator EndSubmitLook()
        {
            float fadeTime = colors.fadeSeconds;
            float elapsed = 0f;
            while (elapsed < fadeTime)
            {
                elapsed += Time.unscaledDeltaTime;
                yield return null;
            }
            ApplyVisualState(visualState, false);
        }
    }
}
