// An ordered list of fingers with the averages and tests the recognizers work
// on. Duplicates are not prevented: the lists are filled from slots.
using System;
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public class TouchFingerList : ReadOnlyFingerList
{
    static readonly Func<TouchGestures.Finger, Vector2> startPositionOf = f => f.startPosition;
    static readonly Func<TouchGestures.Finger, Vector2> positionOf = f => f.position;
    static readonly Func<TouchGestures.Finger, Vector2> previousPositionOf = f => f.previousPosition;
    static readonly Func<TouchGestures.Finger, float> distanceFromStartOf = f => f.distanceFromStart;

    readonly List<TouchGestures.Finger> fingers;

    public TouchFingerList() { fingers = new List<TouchGestures.Finger>(); }
    public TouchFingerList(List<TouchGestures.Finger> list) { fingers = list; }

    public TouchGestures.Finger this[int index] { get { return fingers[index]; } }
    public TouchGestures.Finger Get(int index) { return fingers[index]; }
    public int Count { get { return fingers.Count; } }

    public void Add(TouchGestures.Finger finger) { fingers.Add(finger); }
    public bool Remove(TouchGestures.Finger finger) { return fingers.Remove(finger); }
    public bool Contains(TouchGestures.Finger finger) { return fingers.Contains(finger); }
    public void Clear() { fingers.Clear(); }

    // The list's own enumerator, so a foreach over the list allocates nothing.
    public List<TouchGestures.Finger>.Enumerator GetEnumerator() { return fingers.GetEnumerator(); }
    IEnumerator<TouchGestures.Finger> IEnumerable<TouchGestures.Finger>.GetEnumerator() { return fingers.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return fingers.GetEnumerator(); }

    Vector2 Mean(Func<TouchGestures.Finger, Vector2> of)
    {
        if (fingers.Count == 0)
            return Vector2.zero;
        Vector2 sum = Vector2.zero;
        for (int i = 0; i < fingers.Count; ++i)
            sum += of(fingers[i]);
        return sum / fingers.Count;
    }

    public Vector2 MeanStartPosition() { return Mean(startPositionOf); }
    public Vector2 MeanPosition() { return Mean(positionOf); }
    public Vector2 MeanPreviousPosition() { return Mean(previousPositionOf); }

    public float MeanDistanceFromStart()
    {
        if (fingers.Count == 0)
            return 0f;
        float sum = 0f;
        for (int i = 0; i < fingers.Count; ++i)
            sum += distanceFromStartOf(fingers[i]);
        return sum / fingers.Count;
    }

    public TouchGestures.Finger OldestFinger()
    {
        TouchGestures.Finger oldest = null;
        for (int i = 0; i < fingers.Count; ++i)
            if (oldest == null || fingers[i].startTime < oldest.startTime)
                oldest = fingers[i];
        return oldest;
    }

    static Vector2 Heading(TouchGestures.Finger finger)
    {
        Vector2 v = finger.position - finger.startPosition;
        float length = v.magnitude;
        return length > 1E-05f ? v / length : Vector2.zero;
    }

    public bool SameHeading(float tolerance)
    {
        if (fingers.Count < 2)
            return true;
        float minDot = Mathf.Max(0.1f, 1f - tolerance);
        Vector2 reference = Heading(fingers[0]);
        for (int i = 1; i < fingers.Count; ++i)
            if (Vector2.Dot(Heading(fingers[i]), reference) < minDot)
                return false;
        return true;
    }

    public bool EveryFingerMoving()
    {
        if (fingers.Count == 0)
            return false;
        for (int i = 0; i < fingers.Count; ++i)
            if (fingers[i].phase != FingerTouchPhase.Moving)
                return false;
        return true;
    }
}
