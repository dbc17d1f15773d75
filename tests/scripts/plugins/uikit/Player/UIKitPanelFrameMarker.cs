// Prints "frame N" as its camera finishes drawing each frame, straight to the
// output (no log line, no stack trace), so a benchmark can time the frames as
// they arrive.
using System;
using NorvaEngine;

namespace UIKitTests
{
    public class UIKitPanelFrameMarker : MonoBehaviour
    {
        void OnPostRender() { Console.Out.WriteLine("frame " + Time.frameCount); }
    }
}
