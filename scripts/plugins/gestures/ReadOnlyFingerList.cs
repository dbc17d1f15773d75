// What recognizers may ask of the touches they are handed: they read, never change them.
using NorvaEngine;

public interface ReadOnlyFingerList : System.Collections.Generic.IEnumerable<TouchGestures.Finger>
{
    TouchGestures.Finger Get(int index);
    int Count { get; }
    Vector2 MeanStartPosition();
    Vector2 MeanPosition();
    Vector2 MeanPreviousPosition();
    float MeanDistanceFromStart();
    TouchGestures.Finger OldestFinger();
    bool EveryFingerMoving();
    bool SameHeading(float tolerance);
}
