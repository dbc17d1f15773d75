// Groups the fingers that are down into clusters of fingers that touched down
// close together in space and time, so that several multi-finger gestures can
// be recognised at once in different parts of the screen. Refreshed at most
// once a frame, when a recognizer asks.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class FingerClusterManager : MonoBehaviour
{
    public class Cluster
    {
        public int id;
        public float startTime;
        public TouchFingerList fingers = new TouchFingerList();
    }

    public LengthUnit distanceUnit = LengthUnit.Pixels;
    public float clusterRadius = 250f;
    public float timeTolerance = 0.5f;

    [NonSerialized] List<Cluster> clusters;
    [NonSerialized] List<Cluster> pool;
    [NonSerialized] TouchFingerList fingersAdded;
    [NonSerialized] TouchFingerList fingersRemoved;
    [NonSerialized] int lastUpdateFrame = -1;
    [NonSerialized] int nextClusterId = 1;

    void Awake() { MakeLists(); }

    void MakeLists()
    {
        if (clusters != null)
            return;
        clusters = new List<Cluster>();
        pool = new List<Cluster>();
        fingersAdded = new TouchFingerList();
        fingersRemoved = new TouchFingerList();
    }

    public List<Cluster> LiveClusters { get { return clusters; } }
    public List<Cluster> Pool { get { return pool; } }
    public ReadOnlyFingerList FingersAdded { get { return fingersAdded; } }
    public ReadOnlyFingerList FingersRemoved { get { return fingersRemoved; } }

    public void Refresh()
    {
        MakeLists();
        if (lastUpdateFrame == Time.frameCount || TouchGestures.Instance == null)
            return;
        lastUpdateFrame = Time.frameCount;
        TouchGestures.RefreshNow();
        fingersAdded.Clear();
        fingersRemoved.Clear();
        int slots = TouchGestures.Instance.FingerSlots;
        for (int i = 0; i < slots; ++i)
        {
            TouchGestures.Finger finger = TouchGestures.FingerAt(i);
            if (finger.IsDown && !finger.WasDown)
                fingersAdded.Add(finger);
            else if (!finger.IsDown && finger.WasDown)
                fingersRemoved.Add(finger);
        }
        foreach (TouchGestures.Finger finger in fingersRemoved)
            for (int c = clusters.Count - 1; c >= 0; --c)
            {
                Cluster cluster = clusters[c];
                if (cluster.fingers.Remove(finger) && cluster.fingers.Count == 0)
                {
                    clusters.RemoveAt(c);
                    pool.Add(cluster);
                }
            }
        foreach (TouchGestures.Finger finger in fingersAdded)
        {
            Cluster cluster = ClusterToJoin(finger);
            if (cluster == null)
            {
                cluster = OpenCluster();
                cluster.startTime = finger.startTime;
            }
            cluster.fingers.Add(finger);
        }
    }

    public Cluster ClusterWithId(int id)
    {
        MakeLists();
        for (int i = 0; i < clusters.Count; ++i)
            if (clusters[i].id == id)
                return clusters[i];
        return null;
    }

    public Cluster OpenCluster()
    {
        MakeLists();
        Cluster cluster;
        if (pool.Count > 0)
        {
            cluster = pool[pool.Count - 1];
            pool.RemoveAt(pool.Count - 1);
            cluster.fingers.Clear();
        }
        else
            cluster = new Cluster();
        cluster.id = nextClusterId++;
        clusters.Add(cluster);
        return cluster;
    }

    public Cluster ClusterToJoin(TouchGestures.Finger finger)
    {
        float radius = TouchGestures.Convert(clusterRadius, distanceUnit, LengthUnit.Pixels);
        float squaredRadius = radius * radius;
        Cluster best = null;
        float bestSquaredDistance = float.MaxValue;
        foreach (Cluster cluster in clusters)
        {
            if (finger.startTime - cluster.startTime > timeTolerance)
                continue;
            float squaredDistance = (finger.position - cluster.fingers.MeanPosition()).sqrMagnitude;
            if (squaredDistance < bestSquaredDistance && squaredDistance < squaredRadius)
            {
                best = cluster;
                bestSquaredDistance = squaredDistance;
            }
        }
        return best;
    }
}
