namespace NorvaEngine.EventSystems
{
    public class MouseButtonRecord
    {
        public PointerEventData buttonData;
        public FramePress buttonState;

        public bool WentDownThisFrame() { return buttonState == FramePress.Pressed || buttonState == FramePress.PressedThenReleased; }
        public bool WentUpThisFrame() { return buttonState == FramePress.Released || buttonState == FramePress.PressedThenReleased; }
    }
}
