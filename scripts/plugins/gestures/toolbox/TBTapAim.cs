// Makes its object (or the drag spin on it) face the scene point under a tap.
using NorvaEngine;

public class TBTapAim : MonoBehaviour
{
    TBDragSpin dragSpin;

    void Awake() { dragSpin = GetComponent<TBDragSpin>(); }

    void Start()
    {
        if (GetComponent<TapGestureRecognizer>() == null)
        {
            Debug.LogWarning("TBTapAim on " + name + " needs a tap recognizer on the same object");
            enabled = false;
        }
    }

    void OnTap(TapGestureRecord gesture)
    {
        Camera camera = Camera.main;
        if (camera == null)
            return;
        Ray ray = camera.ScreenPointToRay(gesture.Position);
        RaycastHit hit;
        if (!Physics.Raycast(ray, out hit))
            return;
        if (dragSpin != null)
            dragSpin.AimRestAt(hit.point);
        else
            transform.LookAt(hit.point);
    }
}
