// A script component with a group holding a button, and a scroll view without
// bars holding another; the scroll view can be asked to scroll to a rectangle.
namespace NorvaEngine.Tests
{
    public class GUIScrollPanel : MonoBehaviour
    {
        public Vector2 scroll;
        public int groupClicks;
        public int viewClicks;
        public bool scrollToEnd;
        public bool scrollTowardsWithoutMoving;
        public bool towardsAnswer;

        void OnGUI()
        {
            GUI.BeginGroup(new Rect(100, 100, 50, 50));
            if (GUI.Button(new Rect(10, 10, 20, 20), "In group", GUI.skin.button))
                ++groupClicks;
            GUI.EndGroup();

            scroll = GUI.BeginScrollView(new Rect(0, 0, 80, 60), scroll, new Rect(0, 0, 80, 200), GUIStyle.none, GUIStyle.none);
            if (GUI.Button(new Rect(0, 150, 80, 20), "Deep"))
                ++viewClicks;
            if (scrollToEnd)
                GUI.ScrollTo(new Rect(0, 180, 10, 20));
            if (scrollTowardsWithoutMoving)
                towardsAnswer = GUI.ScrollTowards(new Rect(0, 190, 10, 10), 0);
            GUI.EndScrollView();
        }
    }
}
