// The rig's message target in the pinch level: one line per pinch message.
using System.Globalization;
using NorvaEngine;

namespace GestureTests
{
    public class GesturePinchSceneLog : MonoBehaviour
    {
        void OnPinch(PinchGestureRecord pinch)
        {
            Debug.Log("GesturePinchScene: pinch " + pinch.GetPhase() + " " + pinch.delta.ToString("R", CultureInfo.InvariantCulture) +
                      " on " + (pinch.StartSelection != null ? pinch.StartSelection.name : "nothing") + " at " +
                      TouchGestures.ScreenDensity.ToString("R", CultureInfo.InvariantCulture) + " dpi");
        }
    }
}
