// With NORVA_SAMPLE_FRAME_MARKERS set, prints "frame N" as the camera finishes
// drawing each frame, straight to the output (no log line, no stack trace), so
// a benchmark can time the frames as they arrive; silent otherwise.
using System;
using NorvaEngine;

public class FrameMarker : MonoBehaviour
{
    bool marking;

    void Awake()
    {
        marking = !string.IsNullOrEmpty(Environment.GetEnvironmentVariable("NORVA_SAMPLE_FRAME_MARKERS"));
    }

    void OnPostRender()
    {
        if (marking)
            Console.Out.WriteLine("frame " + Time.frameCount);
    }
}
