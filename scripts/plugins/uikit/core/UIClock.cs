// The kit's time: the engine's unscaled time, so UI motion ignores the game's
// time scale.
using NorvaEngine;

public class UIClock : MonoBehaviour
{
    public static float Time() { return NorvaEngine.Time.unscaledTime; }

    public static float DeltaTime() { return NorvaEngine.Time.unscaledDeltaTime; }
}
