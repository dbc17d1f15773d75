// A transport that connects, reports through four callbacks, writes and closes.
using System;
using System.Net;
using System.Net.Sockets;

namespace Mpx.Transport
{
    public interface MpSocketLayer
    {
        bool IsConnected { get; }
        bool RequiresConnection { get; }
        Action OnConnect { get; set; }
        Action OnDisconnect { get; set; }
        Action<byte[]> OnData { get; set; }
        Action<string, SocketError> OnError { get; set; }
        void Connect(IPAddress address, int port);
        void Disconnect();
        void Disconnect(string reason);
        void Write(byte[] data);
        void Kill();
    }
}
