// Sliders and scrollbars: a slider is the slider handler over a track and a
// thumb; a scrollbar is a slider between two arrow buttons that step it by
// scrollStepSize at once, again after 250 ms and then every 30 ms while held.
namespace NorvaEngine
{
    public partial class GUI
    {
        static float s_ScrollStepSize = 10f;
        static int s_ScrollControlID;

        // Suffixes of a scrollbar's part styles, after the bar style's name.
        const string ThumbSuffix = "thumb";
        const string LeftButtonSuffix = "leftbutton";
        const string RightButtonSuffix = "rightbutton";
        const string UpButtonSuffix = "upbutton";
        const string DownButtonSuffix = "downbutton";

        const double kFirstArrowRepeatMilliseconds = 250;
        const double kArrowRepeatMilliseconds = 30;

        internal static float scrollStepSize
        {
            get { return s_ScrollStepSize; }
            set { s_ScrollStepSize = value; }
        }

        internal static int scrollControlID
        {
            get { return s_ScrollControlID; }
            set { s_ScrollControlID = value; }
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, Internal_GetNextControlID2(s_SliderHash, FocusType.Native, position));
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false, Internal_GetNextControlID2(s_SliderHash, FocusType.Native, position));
        }

        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return Scroller(position, value, size, leftValue, rightValue, skin.horizontalScrollbar, skin.horizontalScrollbarThumb,
                            skin.horizontalScrollbarLeftButton, skin.horizontalScrollbarRightButton, true);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            GUISkin s = skin;
            string name = style.name;
            return Scroller(position, value, size, leftValue, rightValue, style, s.GetStyle(name + ThumbSuffix), s.GetStyle(name + LeftButtonSuffix),
                            s.GetStyle(name + RightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return Scroller(position, value, size, topValue, bottomValue, skin.verticalScrollbar, skin.verticalScrollbarThumb,
                            skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            GUISkin s = skin;
            string name = style.name;
            return Scroller(position, value, size, topValue, bottomValue, style, s.GetStyle(name + ThumbSuffix), s.GetStyle(name + UpButtonSuffix),
                            s.GetStyle(name + DownButtonSuffix), false);
        }

        internal static float Scroller(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb,
                                       GUIStyle leftButton, GUIStyle rightButton, bool horiz)
        {
            GUIUtility.CheckOnGUI();
            int id = Internal_GetNextControlID2(s_SliderHash, FocusType.Passive, position);
            Rect track, minus, plus;
            if (horiz)
            {
                track = new Rect(position.x + leftButton.fixedWidth, position.y, position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                minus = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                plus = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
            }
            else
            {
                track = new Rect(position.x, position.y + leftButton.fixedHeight, position.width, position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                minus = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                plus = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
            }
            value = Slider(track, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float sign = leftValue < rightValue ? 1 : -1;
            if (ScrollerArrowButton(id, minus, leftButton))
                value -= s_ScrollStepSize * sign;
            if (ScrollerArrowButton(id, plus, rightButton))
                value += s_ScrollStepSize * sign;
            if (wasMouseUp && Event.current.type == EventType.Used)
                s_ScrollControlID = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        internal static bool ScrollerArrowButton(int scrollerID, Rect rect, GUIStyle style)
        {
            if (!DoRepeatButton(rect, GUIContent.none, style, FocusType.Passive))
                return false;
            bool firstClick = s_ScrollControlID != scrollerID;
            s_ScrollControlID = scrollerID;
            bool result = false;
            System.DateTime now = LocalClock.now;
            if (firstClick)
            {
                result = true;
                nextScrollStepTime = now.AddMilliseconds(kFirstArrowRepeatMilliseconds);
            }
            else if (now >= nextScrollStepTime)
            {
                result = true;
                nextScrollStepTime = now.AddMilliseconds(kArrowRepeatMilliseconds);
            }
            if (Event.current.type == EventType.Repaint)
                InternalRepaintEditorWindow();
            return result;
        }

        static int Internal_GetNextControlID2(int hint, FocusType focus, Rect rect)
        {
            return GUIUtility.GetControlID(hint, focus, rect);
        }
    }
}
