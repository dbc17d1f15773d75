// A project's veto on gestures about to begin.
using NorvaEngine;

public abstract class GestureBeginFilter : MonoBehaviour
{
    public abstract bool MayBegin(Gesture gesture, ReadOnlyFingerList touches);
}
