// Steps game time by a 50th of a second every frame, however fast frames run:
// set once the level load has reset the clock.
using NorvaEngine;

public class FrameClock : MonoBehaviour
{
    void Start()
    {
        Time.captureFramerate = 50;
    }
}
