// What the two-finger kinds share beyond the recognizer base.
using NorvaEngine;

public static class TwoFingerKinds
{
    // Pinch and twist always take two fingers; a script that asks otherwise
    // while the game runs is told so.
    public static void RefuseFingerCount(GestureRecognizer recognizer)
    {
        if (Application.isPlaying)
            Debug.LogWarning(recognizer.GetType().Name + " on " + recognizer.name + " always uses two fingers");
    }
}
