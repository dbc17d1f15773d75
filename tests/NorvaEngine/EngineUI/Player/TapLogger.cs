// Logs the pointer events its object gets ("TapLogger: <object> <event>") and
// fades the object's graphic red when it is clicked.
using NorvaEngine;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

public class TapLogger : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler
{
    void Record(string what) { Debug.Log("TapLogger: " + gameObject.name + " " + what); }

    public void OnPointerEnter(PointerEventData data) { Record("enter"); }
    public void OnPointerExit(PointerEventData data) { Record("exit"); }
    public void OnPointerDown(PointerEventData data) { Record("down"); }
    public void OnPointerUp(PointerEventData data) { Record("up"); }

    public void OnPointerClick(PointerEventData data)
    {
        Record("click");
        GetComponent<Graphic>().FadeColor(new Color(1f, 0f, 0f, 1f), 0.2f, true, true);
    }
}
