// The UDP transport: one datagram per frame and a receive thread that queues
// every datagram for the in-thread.
using System;
using System.Collections;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using Mpx.Logging;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpUdpSocketLayer : MpSocketLayer
    {
        readonly MpLogger log;
        readonly MpConnectionClient connectionClient;
        IPAddress ipAddress;
        volatile UdpClient connection;
        IPEndPoint receiveEndpoint;
        Thread receiveThread;
        byte[] byteBuffer;
        int socketPort;
        volatile bool isDisconnecting;
        volatile bool connected;

        public MpUdpSocketLayer(MpConnectionClient connectionClient)
        {
            this.connectionClient = connectionClient;
            log = connectionClient.Logger;
        }

        public Action<byte[]> OnData { get; set; }
        public Action<string, SocketError> OnError { get; set; }
        public int PollSleep { get; set; }
        public bool IsConnected { get { return connected; } }
        public bool RequiresConnection { get { return false; } }

        public Action OnConnect
        {
            get { throw new NotSupportedException(); }
            set { throw new NotSupportedException(); }
        }

        public Action OnDisconnect
        {
            get { throw new NotSupportedException(); }
            set { throw new NotSupportedException(); }
        }

        public void Kill() { throw new NotSupportedException(); }

        // The receive thread, for tests that check it ends.
        public Thread ReceiveThread { get { return receiveThread; } }

        public void Connect(IPAddress address, int port)
        {
            socketPort = port;
            ipAddress = address;
            connection = new UdpClient(ipAddress.ToString(), socketPort);
            receiveEndpoint = new IPEndPoint(IPAddress.Any, 0);
            connected = true;
            receiveThread = MpThreads.Start("MpUdpReceive", Receive);
        }

        void Receive()
        {
            while (connected)
            {
                try
                {
                    if (PollSleep > 0)
                        Thread.Sleep(10);
                    UdpClient socket = connection;
                    if (socket == null)
                        break;
                    byteBuffer = socket.Receive(ref receiveEndpoint);
                    if (byteBuffer != null && byteBuffer.Length > 0)
                        HandleBinaryData(byteBuffer);
                }
                catch (SocketException e)
                {
                    if (connected)
                        HandleError("Error reading data from socket: " + e.Message, e.SocketErrorCode);
                }
                catch (Exception e)
                {
                    if (connected)
                        HandleError("General error reading data from socket: " + e.Message + " " + e.StackTrace);
                }
            }
        }

        void HandleBinaryData(byte[] data)
        {
            MpSocketErrors.QueueData(connectionClient.ThreadManager, OnData, data);
        }

        void HandleError(string text, SocketError code = MpSocketErrors.NoCode)
        {
            MpSocketErrors.QueueError(connectionClient.ThreadManager, HandleErrorCallback, text, code);
        }

        void HandleErrorCallback(Hashtable record)
        {
            if (isDisconnecting)
                return;
            CloseConnection();
            var text = (string)record[MpSocketErrors.ErrorKey];
            log.Error(text);
            var onError = OnError;
            if (onError != null)
                onError(text, (SocketError)record[MpSocketErrors.SocketErrorKey]);
        }

        public void Disconnect()
        {
            isDisconnecting = true;
            CloseConnection();
            isDisconnecting = false;
        }

        public void Disconnect(string reason) { }

        // Closing makes the blocked receive fail; the loop sees connected cleared and ends.
        void CloseConnection()
        {
            connected = false;
            UdpClient socket = connection;
            connection = null;
            if (socket == null)
                return;
            try
            {
                socket.Client.Shutdown(SocketShutdown.Both);
            }
            catch (Exception) { }
            socket.Close();
        }

        public void Write(byte[] data)
        {
            try
            {
                UdpClient socket = connection;
                if (socket == null)
                    throw new ObjectDisposedException("UdpClient");
                socket.Send(data, data.Length);
            }
            catch (SocketException e)
            {
                HandleError("WriteUDP: " + e.Message, e.SocketErrorCode);
            }
            catch (Exception e)
            {
                HandleError("WriteUDP: " + e.Message + " " + e.StackTrace);
            }
        }
    }
}
