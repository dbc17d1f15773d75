// One quad of the event level: logs each message with the frame it came in.
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitEventSceneTarget : MonoBehaviour
    {
        void Note(string text) { Debug.Log("UIKitEventScene: " + name + " " + text); }

        void UiPress(bool pressed) { Note("press " + pressed); }
        void UiSelect(bool selected) { Note("select " + selected); }
        void UiDragStart() { Note("dragstart"); }
        void UiDragEnd() { Note("dragend"); }
        void UiDragOver(GameObject dragged) { Note("over " + dragged.name); }
        void UiDragOut(GameObject dragged) { Note("out " + dragged.name); }
        void UiDrop(GameObject dragged) { Note("drop " + dragged.name); }

        void UiClick()
        {
            Note("click");
            UIColorTween.Launch(gameObject, 0.1f, new Color(0f, 1f, 0f, 1f));
        }

        void UiDrag(Vector2 delta)
        {
            Note("drag " + delta.x + " " + delta.y);
            transform.localPosition += new Vector3(delta.x, delta.y, 0f);
        }
    }
}
