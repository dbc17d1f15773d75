// Round-trip measurement: pings the server on a repeating timer and keeps a
// sliding window of the measured lags.
using System.Collections.Generic;
using Mpx.Requests;
using Mpx.Util;

namespace Mpx.Core
{
    public class MpLagMonitor
    {
        readonly List<int> values = new List<int>();
        IMpTimer timer;
        MpClient owner;
        long lastRequestTime;
        readonly int interval;
        readonly int queueSize;
        readonly IMpClock clock;
        volatile bool running;

        public MpLagMonitor(MpClient owner) : this(owner, 4, 10) { }
        public MpLagMonitor(MpClient owner, int interval) : this(owner, interval, 10) { }

        public MpLagMonitor(MpClient owner, int interval, int queueSize)
        {
            if (interval <= 0)
                interval = 1;
            this.owner = owner;
            this.interval = interval;
            this.queueSize = queueSize;
            clock = owner.Clock;
            timer = clock.CreateTimer();
        }

        public int Interval { get { return interval; } }

        public void Start()
        {
            if (running)
                return;
            running = true;
            Arm();
        }

        void Arm()
        {
            timer.Start(interval * 1000, OnTimer);
        }

        public void Stop()
        {
            if (!running)
                return;
            running = false;
            timer.Stop();
        }

        public void Destroy()
        {
            Stop();
            timer.Dispose();
            owner = null;
        }

        public bool IsRunning { get { return running; } }

        public int LastValue
        {
            get { lock (values) return values.Count == 0 ? 0 : values[values.Count - 1]; }
        }

        public int AverageValue
        {
            get
            {
                lock (values)
                {
                    if (values.Count == 0)
                        return 0;
                    long sum = 0;
                    foreach (int v in values)
                        sum += v;
                    return (int)(sum / values.Count);
                }
            }
        }

        public int OnPingReply()
        {
            int lag = (int)(NowMillis() - lastRequestTime);
            lock (values)
            {
                if (values.Count >= queueSize)
                    values.RemoveAt(0);
                values.Add(lag);
            }
            return AverageValue;
        }

        long NowMillis() { return clock.Now.Ticks / 10000; }

        void OnTimer()
        {
            MpClient client = owner;
            if (!running || client == null)
                return;
            Arm();
            lastRequestTime = NowMillis();
            client.Send(new MpPingPongRequest());
        }
    }
}
