// For benchmark levels timed in norva-player: the frames from one Update to
// the next after the first ten, and once 60 are in, their median logged as
// "<name>: MEDIAN_US <microseconds>" (what the benchmark reads).
using System.Collections.Generic;
using NorvaEngine;

public class BenchFrameTimer
{
    const int WarmUpFrames = 10, TimedFrames = 60;
    readonly string m_Name;
    readonly List<float> m_Times = new List<float>();
    int m_Frame;
    float m_Last;
    bool m_Printed;

    public BenchFrameTimer(string name)
    {
        m_Name = name;
    }

    // Called once from every Update; the number of frames so far, this one included.
    public int Tick()
    {
        float now = Time.realtimeSinceStartup;
        if (m_Frame > WarmUpFrames && !m_Printed)
        {
            m_Times.Add(now - m_Last);
            if (m_Times.Count >= TimedFrames)
            {
                m_Times.Sort();
                Debug.Log(m_Name + ": MEDIAN_US " + (int)(m_Times[m_Times.Count / 2] * 1e6f));
                m_Printed = true;
            }
        }
        m_Last = now;
        return ++m_Frame;
    }
}
