// A real client facade for the tests, with the queue off so that every event
// reaches the test at once, on the raising thread, and is kept in order.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Threading;
using Mpx.Core;
using Mpx.Transport;
using NUnit.Framework;

namespace NetClientTests
{
    public class StubFacade : MpClient
    {
        // Appended on the raising thread; read it only while nothing else raises.
        public readonly List<BaseEvent> Recorded = new List<BaseEvent>();

        public StubFacade() : base(false, new ManualClock())
        {
            QueueEvents = false;
            Logger.EnableConsoleTrace = false;
            Logger.EnableEventDispatching = false;
            foreach (Type kind in new[] { typeof(MpEvent), typeof(MpBuddyEvent), typeof(MpConnectionEvent) })
                foreach (FieldInfo field in kind.GetFields(BindingFlags.Public | BindingFlags.Static))
                    if (field.FieldType == typeof(string) && field.Name.ToUpperInvariant() == field.Name)
                        AddListener((string)field.GetValue(null), Record);
        }

        void Record(BaseEvent evt)
        {
            lock (Recorded)
            {
                Recorded.Add(evt);
                Monitor.PulseAll(Recorded);
            }
        }

        public List<BaseEvent> Events { get { lock (Recorded) return Recorded.ToList(); } }

        public BaseEvent WaitFor(string type, int timeoutMs = 15000)
        {
            return WaitFor(type, 1, timeoutMs);
        }

        public BaseEvent WaitFor(string type, int count, int timeoutMs)
        {
            var deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            lock (Recorded)
            {
                while (true)
                {
                    var hits = Recorded.Where(e => e.Type == type).ToList();
                    if (hits.Count >= count)
                        return hits[count - 1];
                    var left = deadline - DateTime.UtcNow;
                    if (left <= TimeSpan.Zero)
                        Assert.Fail("no event " + type + " (x" + count + ") within " + timeoutMs + " ms; saw: "
                            + string.Join(", ", Recorded.Select(e => e.Type)));
                    Monitor.Wait(Recorded, left);
                }
            }
        }
    }
}
