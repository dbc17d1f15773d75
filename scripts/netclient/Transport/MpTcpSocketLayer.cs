// The TCP transport: a connect thread per attempt and a reader thread per
// connection; errors reach the connection client through the in-thread.
using System;
using System.Collections;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using Mpx.Logging;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpTcpSocketLayer : MpSocketLayer
    {
        public const int READ_BUFFER_SIZE = 4096;
        static int connectionCounter;

        readonly MpLogger log;
        readonly MpConnectionClient connectionClient;
        readonly MpFsm fsm;
        IPAddress ipAddress;
        volatile TcpClient connection;
        volatile NetworkStream networkStream;
        readonly byte[] byteBuffer = new byte[READ_BUFFER_SIZE];
        volatile bool isDisconnecting;
        int socketPort;

        public MpTcpSocketLayer(MpConnectionClient connectionClient)
        {
            this.connectionClient = connectionClient;
            log = connectionClient.Logger;
            fsm = new MpFsm();
            fsm.AddAllStates(typeof(MpTcpSocketState));
            fsm.AddStateTransition((int)MpTcpSocketState.Disconnected, (int)MpTcpSocketState.Connecting, (int)MpTcpSocketTransition.StartConnect);
            fsm.AddStateTransition((int)MpTcpSocketState.Connecting, (int)MpTcpSocketState.Connected, (int)MpTcpSocketTransition.ConnectionSuccess);
            fsm.AddStateTransition((int)MpTcpSocketState.Connecting, (int)MpTcpSocketState.Disconnected, (int)MpTcpSocketTransition.ConnectionFailure);
            fsm.AddStateTransition((int)MpTcpSocketState.Connected, (int)MpTcpSocketState.Disconnected, (int)MpTcpSocketTransition.Disconnect);
            fsm.SetCurrentState((int)MpTcpSocketState.Disconnected);
        }

        public Action OnConnect { get; set; }
        public Action OnDisconnect { get; set; }
        public Action<byte[]> OnData { get; set; }
        public Action<string, SocketError> OnError { get; set; }
        public int PollSleep { get; set; }

        MpTcpSocketState State { get { return (MpTcpSocketState)fsm.GetCurrentState(); } }
        public bool IsConnected { get { return State == MpTcpSocketState.Connected; } }
        public bool RequiresConnection { get { return true; } }

        public void Connect(IPAddress address, int port)
        {
            if (State != MpTcpSocketState.Disconnected)
            {
                log.Warn("Calling connect when the socket is not disconnected");
                return;
            }
            socketPort = port;
            ipAddress = address;
            fsm.ApplyTransition((int)MpTcpSocketTransition.StartConnect);
            int number = Interlocked.Increment(ref connectionCounter) - 1;
            MpThreads.Start("MpTcpConnect " + number, ConnectThread);
        }

        void ConnectThread()
        {
            TcpClient attempt = null;
            try
            {
                var client = new TcpClient(ipAddress.AddressFamily);
                attempt = client;
                connection = client;
                client.Connect(ipAddress, socketPort);
                networkStream = client.GetStream();
                fsm.ApplyTransition((int)MpTcpSocketTransition.ConnectionSuccess);
                var onConnect = OnConnect;
                if (onConnect != null)
                    onConnect();
                MpThreads.Start("MpTcpReader", Read);
            }
            catch (SocketException e)
            {
                HandleError(attempt, "Connection error: " + e.Message + " " + e.StackTrace, e.SocketErrorCode);
            }
            catch (Exception e)
            {
                HandleError(attempt, "General exception on connection: " + e.Message + " " + e.StackTrace);
            }
        }

        // A reader whose connection was closed locally, or replaced by a newer
        // one, ends without reporting: the close was not the peer's.
        void Read()
        {
            TcpClient mine = connection;
            try
            {
                NetworkStream stream = networkStream;
                while (State == MpTcpSocketState.Connected && connection == mine)
                {
                    if (PollSleep > 0)
                        Thread.Sleep(10);
                    int count = stream.Read(byteBuffer, 0, READ_BUFFER_SIZE);
                    if (count < 1)
                    {
                        if (!isDisconnecting && connection == mine)
                            HandleError(mine, "Connection closed by the remote side");
                        break;
                    }
                    HandleBinaryData(byteBuffer, count);
                }
            }
            catch (Exception e)
            {
                if (isDisconnecting || connection != mine)
                    return;
                if (log != null)
                    log.Debug("Read ended:", e.Message);
                Disconnect();
            }
        }

        void HandleBinaryData(byte[] buffer, int size)
        {
            var data = new byte[size];
            Buffer.BlockCopy(buffer, 0, data, 0, size);
            MpSocketErrors.QueueData(connectionClient.ThreadManager, OnData, data);
        }

        // The error belongs to one connection; it reaches the in-thread later, when
        // that connection may already be closed and a newer one open.
        void HandleError(TcpClient source, string text, SocketError code = MpSocketErrors.NoCode)
        {
            MpSocketErrors.QueueError(connectionClient.ThreadManager, record => HandleErrorCallback(record, source), text, code);
        }

        void HandleErrorCallback(Hashtable record, TcpClient source)
        {
            if (source != connection)
                return;
            var text = (string)record[MpSocketErrors.ErrorKey];
            var code = (SocketError)record[MpSocketErrors.SocketErrorKey];
            fsm.ApplyTransition((int)MpTcpSocketTransition.ConnectionFailure);
            // A failed attempt gives its socket back before anyone hears of it: the
            // listener may start the next attempt from the error, and nothing here
            // may touch that one afterwards.
            bool failedAttempt = State == MpTcpSocketState.Disconnected;
            if (failedAttempt)
                CloseQuietly();
            if (!isDisconnecting)
            {
                log.Error(text);
                var onError = OnError;
                if (onError != null)
                    onError(text, code);
            }
            if (!failedAttempt && connection == source)
                HandleDisconnection(null);
        }

        public void Disconnect()
        {
            Disconnect(null);
        }

        public void Disconnect(string reason)
        {
            if (State != MpTcpSocketState.Connected)
            {
                log.Warn("Calling disconnect when the socket is not connected");
                return;
            }
            isDisconnecting = true;
            try
            {
                connection.Client.Shutdown(SocketShutdown.Both);
                connection.Close();
                networkStream.Close();
            }
            catch (Exception e)
            {
                log.Warn("Trying to disconnect a non-connected tcp socket: " + e.Message);
            }
            HandleDisconnection(reason);
            isDisconnecting = false;
        }

        void HandleDisconnection(string reason)
        {
            if (State == MpTcpSocketState.Disconnected)
            {
                CloseQuietly();
                return;
            }
            fsm.ApplyTransition((int)MpTcpSocketTransition.Disconnect);
            CloseQuietly();
            var onDisconnect = OnDisconnect;
            if (reason == null && onDisconnect != null)
                onDisconnect();
        }

        // A lost or failed connection gives its socket back at once; its reader and
        // its late errors no longer count.
        void CloseQuietly()
        {
            var client = connection;
            connection = null;
            if (client == null)
                return;
            try { client.Close(); }
            catch (Exception) { }
        }

        public void Write(byte[] data)
        {
            if (State != MpTcpSocketState.Connected)
            {
                log.Error("Trying to write to a disconnected socket");
                return;
            }
            TcpClient current = connection;
            try
            {
                networkStream.Write(data, 0, data.Length);
            }
            catch (SocketException e)
            {
                HandleError(current, "Error writing to socket: " + e.Message, e.SocketErrorCode);
            }
            catch (Exception e)
            {
                var inner = e.InnerException as SocketException;
                if (inner != null)
                    HandleError(current, "Error writing to socket: " + inner.Message, inner.SocketErrorCode);
                else
                    HandleError(current, "General error writing to socket: " + e.Message + " " + e.StackTrace);
            }
        }

        public void Kill()
        {
            fsm.ApplyTransition((int)MpTcpSocketTransition.Disconnect);
            // The connection stays current: killed while connecting, the attempt's
            // error is what returns the socket to disconnected.
            var client = connection;
            if (client != null)
                client.Close();
        }
    }
}
