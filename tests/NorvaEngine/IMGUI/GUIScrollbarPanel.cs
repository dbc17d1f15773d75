// A script component with one horizontal scrollbar, 200 x 20 at the origin,
// in a skin whose arrow buttons are 20 wide.
namespace NorvaEngine.Tests
{
    public class GUIScrollbarPanel : MonoBehaviour
    {
        public float value = 50;
        public float leftValue;
        public float rightValue = 100;
        public GUISkin barSkin;

        void OnGUI()
        {
            if (barSkin == null)
            {
                barSkin = ScriptableObject.CreateInstance<GUISkin>();
                barSkin.horizontalScrollbarLeftButton.fixedWidth = 20;
                barSkin.horizontalScrollbarRightButton.fixedWidth = 20;
            }
            GUI.skin = barSkin;
            value = GUI.HorizontalScrollbar(new Rect(0, 0, 200, 20), value, 10, leftValue, rightValue);
        }
    }
}
