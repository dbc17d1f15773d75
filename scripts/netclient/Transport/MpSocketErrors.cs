// The keyed error record that socket layers queue for the in-thread.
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
    }
}
