// What the socket layers hand to the in-thread: received bytes and keyed error records.
using System.Collections;
using System.Net.Sockets;

namespace Mpx.Transport
{
    public static class MpSocketErrors
    {
        public static readonly string ErrorKey = "err";
        public static readonly string SocketErrorKey = "errCode";
        // "Not a socket": the code of every error that carries none of its own.
        public const SocketError NoCode = SocketError.NotSocket;

        public static Hashtable Record(string text, SocketError code)
        {
            var record = new Hashtable();
            record[ErrorKey] = text;
            record[SocketErrorKey] = code;
            return record;
        }

        public static void QueueData(MpThreadManager threads, System.Action<byte[]> onData, byte[] data)
        {
            if (onData != null)
                threads.EnqueueDataCall(d => onData(d), data);
        }

        public static void QueueError(MpThreadManager threads, MpCustomCallback callback, string text, SocketError code = NoCode)
        {
            threads.EnqueueCustom(callback, Record(text, code));
        }
    }
}
