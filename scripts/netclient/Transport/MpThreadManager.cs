// The in-thread runs what the socket layers queue (received bytes, errors); the
// out-thread writes queued frames. Each polls its queue every 5 ms. A stop
// retires the current pair of threads at once, so a quick restart always gets
// a live pair; callbacks that raise are logged and the loop goes on.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;
using Mpx.Core;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpThreadManager
    {
        public static readonly string CallbackKey = "callback";
        public static readonly string DataKey = MpProtocolTable.TunnelDataCommand;
        public static readonly string HeaderKey = "header";
        public static readonly string UdpKey = "udp";
        const int PollMs = 5;

        Thread inThread;
        readonly Queue<Hashtable> inQueue = new Queue<Hashtable>();
        readonly object inQueueLocker = new object();
        Thread outThread;
        readonly Queue<Hashtable> outQueue = new Queue<Hashtable>();
        readonly object outQueueLocker = new object();
        volatile bool running;
        volatile bool inHasQueuedItems;
        volatile bool outHasQueuedItems;

        // Each started pair belongs to one generation; a stop ends that generation.
        readonly object lifeLock = new object();
        volatile int generation;

        public bool Running { get { return running; } }

        public void Start()
        {
            lock (lifeLock)
            {
                if (running)
                    return;
                running = true;
                int mine = generation;
                inThread = MpThreads.Start("MpThreadManager in", () => Loop(mine, inQueue, inQueueLocker, true));
                outThread = MpThreads.Start("MpThreadManager out", () => Loop(mine, outQueue, outQueueLocker, false));
            }
        }

        // Returns at once, also from a callback on either thread; the retired
        // threads finish their current batch and end.
        public void Stop()
        {
            Thread oldIn, oldOut;
            lock (lifeLock)
            {
                if (!running)
                    return;
                running = false;
                generation++;
                oldIn = inThread;
                oldOut = outThread;
                inThread = null;
                outThread = null;
            }
            MpThreads.Start("MpThreadManager stop", () =>
            {
                if (oldIn != null && oldIn != Thread.CurrentThread) oldIn.Join();
                if (oldOut != null && oldOut != Thread.CurrentThread) oldOut.Join();
            });
        }

        bool Live(int mine) { return running && generation == mine; }

        void Loop(int mine, Queue<Hashtable> queue, object locker, bool isIn)
        {
            while (Live(mine))
            {
                Thread.Sleep(PollMs);
                if (!(isIn ? inHasQueuedItems : outHasQueuedItems))
                    continue;
                lock (locker)
                {
                    while (queue.Count > 0)
                    {
                        Hashtable item = queue.Dequeue();
                        try
                        {
                            if (isIn) ProcessInItem(item); else ProcessOutItem(item);
                        }
                        catch (Exception e)
                        {
                            Console.Error.WriteLine("[MpThreadManager] callback failed: " + e);
                        }
                    }
                    if (isIn) inHasQueuedItems = false; else outHasQueuedItems = false;
                }
            }
        }

        static void ProcessInItem(Hashtable item)
        {
            object callback = item[CallbackKey];
            var data = callback as MpDataCallback;
            if (data != null)
            {
                data((byte[])item[DataKey]);
                return;
            }
            var custom = callback as MpCustomCallback;
            if (custom != null)
                custom(item);
        }

        static void ProcessOutItem(Hashtable item)
        {
            var write = (MpWriteCallback)item[CallbackKey];
            write((PacketHeader)item[HeaderKey], (ByteArray)item[DataKey], (bool)item[UdpKey]);
        }

        public void EnqueueDataCall(MpDataCallback callback, byte[] data)
        {
            var item = new Hashtable();
            item[CallbackKey] = callback;
            item[DataKey] = data;
            lock (inQueueLocker)
            {
                inQueue.Enqueue(item);
                inHasQueuedItems = true;
            }
        }

        public void EnqueueCustom(MpCustomCallback callback, Hashtable record)
        {
            record[CallbackKey] = callback;
            lock (inQueueLocker)
            {
                inQueue.Enqueue(record);
                inHasQueuedItems = true;
            }
        }

        public void EnqueueSend(MpWriteCallback callback, PacketHeader header, ByteArray payload, bool udp)
        {
            var item = new Hashtable();
            item[CallbackKey] = callback;
            item[HeaderKey] = header;
            item[DataKey] = payload;
            item[UdpKey] = udp;
            lock (outQueueLocker)
            {
                outQueue.Enqueue(item);
                outHasQueuedItems = true;
            }
        }
    }
}
