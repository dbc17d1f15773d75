// The animator triggers an animation-transition control fires, one per state.
using System;

namespace NorvaEngine.UI
{
    [Serializable]
    public class AnimationTriggerNames
    {
        [SerializeField] string m_NormalTriggerName = "Normal";
        [SerializeField] string m_HighlightedTriggerName = "Highlighted";
        [SerializeField] string m_PressedTriggerName = "Pressed";
        [SerializeField] string m_DisabledTriggerName = "Disabled";

        public string normalTriggerName { get { return m_NormalTriggerName; } set { m_NormalTriggerName = value; } }
        public string highlightedTriggerName { get { return m_HighlightedTriggerName; } set { m_HighlightedTriggerName = value; } }
        public string pressedTriggerName { get { return m_PressedTriggerName; } set { m_PressedTriggerName = value; } }
        public string disabledTriggerName { get { return m_DisabledTriggerName; } set { m_DisabledTriggerName = value; } }
    }
}
