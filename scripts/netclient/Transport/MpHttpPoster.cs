// One HTTP exchange of the tunnel over a plain TCP socket. Every exchange has a
// time limit and a size cap, so a stalled or flooding server cannot hold the
// client forever.
using System;
using System.IO;
using System.Net.Sockets;
using System.Text;
using System.Net;

namespace Mpx.Transport
{
    public class MpHttpPoster
    {
        public const string HeaderBodySeparator = "\r\n\r\n";
        public static int DefaultTimeoutMs = 10000;
        public const int MaxAnswerBytes = 4 * 1024 * 1024;

        MpHttpResponseDelegate onResponse;
        int timeoutMs = DefaultTimeoutMs;

        public MpHttpResponseDelegate OnResponse { get { return onResponse; } set { onResponse = value; } }
        public int TimeoutMs { get { return timeoutMs; } set { timeoutMs = value; } }

        void Respond(bool error, string text)
        {
            var callback = onResponse;
            if (callback != null)
                callback(error, text);
        }

        public void Post(Uri uri, string name, string value)
        {
            TcpClient client;
            try
            {
                client = new TcpClient();
                var connecting = client.BeginConnect(uri.Host, uri.Port, null, null);
                if (!connecting.AsyncWaitHandle.WaitOne(timeoutMs))
                {
                    client.Close();
                    throw new TimeoutException("connect timed out after " + timeoutMs + " ms");
                }
                client.EndConnect(connecting);
            }
            catch (Exception e)
            {
                Respond(true, "Http error creating http connection: " + e);
                return;
            }
            try
            {
                client.SendTimeout = timeoutMs;
                client.ReceiveTimeout = timeoutMs;
                NetworkStream stream = client.GetStream();
                string body = name + "=" + WebUtility.UrlEncode(value);
                var request = new StringBuilder();
                request.Append("POST ").Append(uri.AbsolutePath).Append(" HTTP/1.0\r\n");
                request.Append("Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n");
                request.Append("Content-Length: ").Append(Encoding.UTF8.GetByteCount(body)).Append("\r\n");
                request.Append("\r\n").Append(body).Append('\0');
                byte[] bytes = Encoding.UTF8.GetBytes(request.ToString());
                stream.Write(bytes, 0, bytes.Length);

                var answer = new MemoryStream();
                var chunk = new byte[4096];
                DateTime deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
                int n;
                while ((n = stream.Read(chunk, 0, chunk.Length)) > 0)
                {
                    answer.Write(chunk, 0, n);
                    if (answer.Length > MaxAnswerBytes)
                        throw new IOException("answer larger than " + MaxAnswerBytes + " bytes");
                    if (DateTime.UtcNow > deadline)
                        throw new TimeoutException("answer not complete after " + timeoutMs + " ms");
                }
                string text = Encoding.UTF8.GetString(answer.ToArray());
                int at = text.IndexOf(HeaderBodySeparator, StringComparison.Ordinal);
                if (at < 0)
                    Respond(true, "Http error: no header/body separator in the answer");
                else
                    Respond(false, text.Substring(at + HeaderBodySeparator.Length).TrimEnd(' '));
            }
            catch (Exception e)
            {
                Respond(true, "Http error during http exchange: " + e.Message + " " + e.StackTrace);
            }
            finally
            {
                client.Close();
            }
        }
    }
}
