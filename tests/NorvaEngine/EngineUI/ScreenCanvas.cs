// The set-up the control fixtures share: an event system made current, an
// overlay canvas whose lower left corner is the screen's, left-button pointers
// in screen pixels, and the tear-down that drops them all.
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public static class ScreenCanvas
    {
        public static EventSystem MakeCurrentEvents(Made made)
        {
            EventSystem events = made.Keep(new GameObject("Events")).AddComponent<EventSystem>();
            EventSystem.current = events;
            return events;
        }

        // Destroys what the fixture made and runs a frame, so that the next
        // fixture starts from an empty world.
        public static void End(Made made)
        {
            made.DestroyAll();
            EventSystem.current = null;
            EngineUIHost.Step();
        }

        // Pivot and position at the screen's lower left corner, so that
        // pixels are canvas units.
        public static RectTransform Make(Made made)
        {
            GameObject canvas = made.Keep(new GameObject("Canvas"));
            RectTransform canvasRect = canvas.AddComponent<RectTransform>();
            canvasRect.pivot = Vector2.zero;
            canvasRect.sizeDelta = new Vector2(EngineUIHost.kScreenWidth, EngineUIHost.kScreenHeight);
            canvasRect.position = Vector3.zero;
            canvas.AddComponent<Canvas>();
            return canvasRect;
        }

        public static PointerEventData Pointer(EventSystem events, float x, float y)
        {
            PointerEventData data = new PointerEventData(events);
            data.button = PointerButton.Left;
            data.position = new Vector2(x, y);
            return data;
        }
    }
}
