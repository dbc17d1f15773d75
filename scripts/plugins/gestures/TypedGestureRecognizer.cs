// The pool of gesture records of one kind, the three ways of feeding fingers
// to them (exclusive, one gesture per finger, one per finger cluster), the
// rule for beginning one, the per-frame state machine and the dispatch of
// results: the recognizer's event, the manager's event, then messages by name.
using System;
using System.Collections.Generic;
using NorvaEngine;

public abstract class TypedGestureRecognizer<T> : GestureRecognizer where T : Gesture, new()
{
    static readonly TouchFingerList scratch = new TouchFingerList();

    [NonSerialized] List<T> gestures;

    public event Action<T> OnGesture;

    public List<T> GesturePool { get { return gestures; } }
    public override Type GestureKind { get { return typeof(T); } }

    protected override void BuildPool()
    {
        if (gestures != null)
            return;
        gestures = new List<T>(maxSimultaneousGestures);
        for (int i = 0; i < maxSimultaneousGestures; ++i)
        {
            T gesture = MakeGesture();
            gesture.Recognizer = this;
            gesture.OnStateChanged += HandleStateChanged;
            gestures.Add(gesture);
        }
    }

    protected virtual T MakeGesture() { return new T(); }
    protected abstract void BeginStep(T gesture, ReadOnlyFingerList touches);
    protected abstract GestureState RecognizeStep(T gesture, ReadOnlyFingerList touches);
    protected virtual GameObject DefaultMessageSelection(T gesture) { return gesture.Selection; }
    protected virtual T AdoptCluster(FingerClusterManager.Cluster cluster) { return null; }

    protected virtual bool MayBegin(T gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count != RequiredFingerCount)
            return false;
        if (isExclusive && TouchGestures.DownFingers.Count != RequiredFingerCount)
            return false;
        if (beginFilter != null && beginFilter.enabled && !beginFilter.MayBegin(gesture, touches))
            return false;
        return true;
    }

    protected virtual void Reset(T gesture)
    {
        foreach (TouchGestures.Finger finger in gesture.Fingers)
            DropFinger(finger);
        gesture.ClusterId = 0;
        gesture.Fingers.Clear();
        gesture.State = GestureState.Ready;
    }

    protected virtual void OnStateChange(T gesture) { }

    void HandleStateChanged(Gesture gesture) { OnStateChange((T)gesture); }

    protected virtual void Update()
    {
        if (gestures == null || TouchGestures.Instance == null)
            return;
        TouchGestures.RefreshNow();
        if (!isExclusive && RequiredFingerCount == 1)
            UpdatePerFinger();
        else if (!isExclusive && UsesClusters && clusterManager != null)
            UpdateClusters();
        else
            UpdateExclusive();
    }

    void UpdateExclusive()
    {
        T gesture = gestures[0];
        ReadOnlyFingerList touches = TouchGestures.DownFingers;
        if (gesture.State == GestureState.Ready && MayBegin(gesture, touches))
            Begin(gesture, 0, touches);
        UpdateGesture(gesture, touches);
    }

    void UpdatePerFinger()
    {
        int slots = TouchGestures.Instance.FingerSlots;
        for (int i = 0; i < slots && i < maxSimultaneousGestures; ++i)
        {
            scratch.Clear();
            TouchGestures.Finger finger = TouchGestures.FingerAt(i);
            if (finger.IsDown)
                scratch.Add(finger);
            T gesture = gestures[i];
            if (gesture.State == GestureState.Ready && MayBegin(gesture, scratch))
                Begin(gesture, 0, scratch);
            UpdateGesture(gesture, scratch);
        }
    }

    void UpdateClusters()
    {
        clusterManager.Refresh();
        foreach (FingerClusterManager.Cluster cluster in clusterManager.LiveClusters)
        {
            if (FollowedCluster(cluster.id) || cluster.fingers.Count != RequiredFingerCount)
                continue;
            T adopted = AdoptCluster(cluster);
            if (adopted != null)
            {
                adopted.ClusterId = cluster.id;
                continue;
            }
            T ready = FirstReady();
            if (ready != null && MayBegin(ready, cluster.fingers))
                Begin(ready, cluster.id, cluster.fingers);
        }
        foreach (T gesture in gestures)
        {
            FingerClusterManager.Cluster cluster = clusterManager.ClusterWithId(gesture.ClusterId);
            UpdateGesture(gesture, cluster != null ? (ReadOnlyFingerList)cluster.fingers : EmptyFingers);
        }
    }

    T FirstReady()
    {
        for (int i = 0; i < gestures.Count; ++i)
            if (gestures[i].State == GestureState.Ready)
                return gestures[i];
        return null;
    }

    bool FollowedCluster(int id)
    {
        foreach (T gesture in gestures)
            if (gesture.ClusterId == id)
                return true;
        return false;
    }

    protected ReadOnlyFingerList TouchesOf(T gesture)
    {
        if (UsesClusters && clusterManager != null)
        {
            FingerClusterManager.Cluster cluster = clusterManager.ClusterWithId(gesture.ClusterId);
            return cluster != null ? (ReadOnlyFingerList)cluster.fingers : EmptyFingers;
        }
        return TouchGestures.DownFingers;
    }

    void Begin(T gesture, int clusterId, ReadOnlyFingerList touches)
    {
        gesture.ClusterId = clusterId;
        gesture.StartTime = Time.time;
        for (int i = 0; i < touches.Count; ++i)
        {
            TouchGestures.Finger finger = touches.Get(i);
            gesture.Fingers.Add(finger);
            HoldFinger(finger);
        }
        BeginStep(gesture, touches);
        gesture.RefreshStartSelection(raycaster);
        gesture.State = GestureState.Started;
    }

    void UpdateGesture(T gesture, ReadOnlyFingerList touches)
    {
        switch (gesture.State)
        {
        case GestureState.Ready:
            return;
        case GestureState.Started:
        case GestureState.InProgress:
            if (gesture.State == GestureState.Started)
                gesture.State = GestureState.InProgress;
            GestureState next = RecognizeStep(gesture, touches);
            if (next == GestureState.Retry)
            {
                int clusterId = gesture.ClusterId;
                gesture.State = GestureState.Failed;
                Reset(gesture);
                if (MayBegin(gesture, touches))
                    Begin(gesture, clusterId, touches);
            }
            else if (next == GestureState.InProgress)
            {
                gesture.RefreshSelection(raycaster);
                gesture.State = GestureState.InProgress;
            }
            else
                gesture.State = next;
            return;
        case GestureState.Failed:
        case GestureState.Ended:
            if (gesture.State != gesture.PriorState)
                foreach (TouchGestures.Finger finger in gesture.Fingers)
                    DropFinger(finger);
            if (resetMode == GestureRecycleMode.NextUpdate)
                Reset(gesture);
            else if (resetMode == GestureRecycleMode.AfterRelease && touches.Count == 0)
                Reset(gesture);
            return;
        default:
            Debug.LogError(name + " (" + GetType().Name + "): unexpected gesture state " + gesture.State);
            gesture.State = GestureState.Failed;
            return;
        }
    }

    protected void ReportGesture(T gesture)
    {
        if (OnGesture != null)
            OnGesture(gesture);
        TouchGestures.Broadcast(gesture);
        if (!useSendMessage || string.IsNullOrEmpty(eventMessageName))
            return;
        if (eventMessageTarget != null)
            eventMessageTarget.SendMessage(eventMessageName, gesture, SendMessageOptions.DontRequireReceiver);
        if (sendMessageToSelection == MessageSelectionTarget.None)
            return;
        GameObject selection;
        switch (sendMessageToSelection)
        {
        case MessageSelectionTarget.StartSelection: selection = gesture.StartSelection; break;
        case MessageSelectionTarget.CurrentSelection: selection = gesture.Selection; break;
        default: selection = DefaultMessageSelection(gesture); break;
        }
        if (selection != null && selection != eventMessageTarget)
            selection.SendMessage(eventMessageName, gesture, SendMessageOptions.DontRequireReceiver);
    }
}
