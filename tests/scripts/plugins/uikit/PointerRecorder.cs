// Notes which pointer and key clicked its object, after the object's own
// recorder noted the click.
using NorvaEngine;

namespace UIKitTests
{
    public class PointerRecorder : MonoBehaviour
    {
        void UiClick() { EventRecorder.log.Add(name + ":by(" + UICamera.activePointerId + "," + UICamera.activeKey + ")"); }
    }
}
