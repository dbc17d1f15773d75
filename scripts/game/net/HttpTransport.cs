// Every HTTP transfer of the game's scripts: posts and gets of the request channel,
// file downloads of the resource loader and file uploads. Normally a transfer is an
// engine web object driven by a routine on the manager's host component; in
// connection state 4 it runs on a background thread of its own with the class
// library's HTTP client, its cookies and, when configured, a proxy.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Net;
using System.Security.Cryptography;
using System.Text;
using System.Threading;
using NorvaEngine;

public class HttpTransport
{
    // The process-wide connection state: 0 unknown, 1 unreachable, 2 local network,
    // 3 carrier network, 4 carrier network with worker transfers, 5 plain-form posts.
    public static volatile int connectionState;

    const string BoundaryPrefix = "---------------------------";
    const string LineBreakPrefix = "\r\n--";
    const string LineEnd = "\r\n";
    const string ClosingSuffix = "--\r\n";
    const string AgentText = "NorvaGame/10";
    const string UploadContentType = "multipart/form-data; boundary=";
    const string PostContentType = "multipart/form-data; boundary=\"";
    const string PostContentTypeClose = "\"";
    const string FieldPartTemplate = "Content-Disposition: form-data; name=\"{0}\"\r\n\r\n{1}";
    const string FilePartTemplate = "Content-Disposition: form-data; name=\"{0}\"; filename=\"{1}\"\r\nContent-Type: {2}\r\n\r\n";
    const string GetMethod = "GET";
    const string PostMethod = "POST";
    const string AcceptAll = "*/*";
    const string FormContentType = "application/x-www-form-urlencoded";
    const string ProxyWarning = "HttpTransport: using the configured proxy";
    public const string TimeoutError = "request timed out";
    const string PostLabel = "post ";
    const string GetLabel = "get ";
    const string DownloadLabel = "download ";
    const string DownloadFailedLabel = "download failed: ";
    const string DownloadFailedMiddle = " error: ";
    const string WriteLabel = "writing ";
    const string OutsideLabel = "HttpTransport: refused a path outside the content folder: ";
    const string WorkerFailedLabel = "HttpTransport: transfer failed: ";
    const string WorkerFailedMiddle = ": ";
    const string ErrorBodyLabel = "HttpTransport: error body: ";
    const string ReplyLabel = "reply: ";
    const string UploadLabel = "upload ";
    const string UploadDoneLabel = "upload answered: ";
    const string UploadDoneMiddle = " for ";
    const string SweepLabel = "transfer in progress: ";
    const string SweepFailedLabel = "HttpTransport: sweep failed: ";
    const string BoundaryInValue = "a value holds the multipart boundary";
    const string StatusError = "HTTP status ";
    const string TemporarySuffix = ".part";
    // A transfer that moves no byte for this long fails; the sweep looks every few seconds.
    public const float StallSeconds = 30f;
    public const float SweepInterval = 3f;
    // Replies and downloads larger than this are refused, whatever their header says.
    public const int MaxBodyBytes = 64 * 1024 * 1024;
    const int DownloadBlock = 1024;
    const int UploadBlock = 4096;

    CookieContainer cookies = new CookieContainer();
    readonly Hashtable headers = new Hashtable();
    HttpWebRequest currentRequest;
    readonly string charsetName = "utf-8";
    readonly string boundary;
    readonly byte[] boundaryLine;
    readonly string agentText = AgentText;
    public string spareText = "";
    WebProxy proxy;
    readonly Hashtable commonParams = new Hashtable();
    HttpWebResponse currentResponse;
    readonly AppManager appManager;
    readonly List<DownLoadData> pending = new List<DownLoadData>();
    float uploadProgress;
    public bool spareFlag;
    volatile bool uploading;
    int timeoutMs = 50000;
    float lastSweep;

    public HttpTransport(AppManager appManager)
    {
        this.appManager = appManager;
        // Random, so that no value can be written to end a part early.
        var random = new byte[16];
        using (var generator = RandomNumberGenerator.Create())
            generator.GetBytes(random);
        boundary = BoundaryPrefix + BitConverter.ToString(random).Replace("-", "").ToLowerInvariant();
        boundaryLine = Encoding.ASCII.GetBytes(LineBreakPrefix + boundary + LineEnd);
        lastSweep = Time.realtimeSinceStartup;
    }

    public int TimeoutMs { get { return timeoutMs; } set { timeoutMs = value; } }
    public WebProxy Proxy { set { proxy = value; } }
    public float UploadProgress { get { return uploadProgress; } }
    public bool Uploading { get { return uploading; } }
    public string Boundary { get { return boundary; } }
    public int PendingCount { get { return pending.Count; } }
    public HttpWebRequest CurrentRequest { get { return currentRequest; } }
    public HttpWebResponse CurrentResponse { get { return currentResponse; } }
    public HttpTransport ShallowCopy() { return (HttpTransport)MemberwiseClone(); }

    static bool OnWorkerRoad { get { return connectionState == 4; } }

    static void StartWorker(string name, ThreadStart body)
    {
        var thread = new Thread(body) { IsBackground = true, Name = name };
        thread.Start();
    }

    public void Post(string address, ParamObject p, Action<DownLoadData> callback)
    {
        LogUtil.Log(PostLabel, p);
        if (OnWorkerRoad)
            StartWorker("HttpPost", () => PostWorker(address, p, callback));
        else if (connectionState == 5)
            appManager.StartCoroutine(PlainFormRoutine(address, p, callback));
        else
            appManager.StartCoroutine(PostRoutine(address, p, callback));
    }

    public void Get(string address, ParamObject p, Action<DownLoadData> callback)
    {
        LogUtil.Log(GetLabel, address);
        if (OnWorkerRoad)
            StartWorker("HttpGet", () => GetWorker(address, p, callback));
        else
            appManager.StartCoroutine(GetRoutine(address, p, callback));
    }

    public void DownloadToFile(string address, string path, Action<LoadTask> callback, LoadTask task)
    {
        if (OnWorkerRoad)
            StartWorker("HttpDownload", () => DownloadToFileWorker(address, path, callback, task));
        else
            appManager.StartCoroutine(DownloadRoutine(address, path, callback, task));
    }

    public void UploadFile(string address, string field, string path, string contentType, BaseDto record)
    {
        if (OnWorkerRoad)
            StartWorker("HttpUpload", () => UploadFileWorker(address, field, path, contentType, record));
        else
            appManager.StartCoroutine(UploadRoutine(address, field, path, record));
    }

    // Engine routines (main thread).

    IEnumerator PostRoutine(string address, ParamObject p, Action<DownLoadData> callback)
    {
        var www = new WWW(address, p.GetFormData(), headers);
        var record = new DownLoadData {
            compressed = true, www = www, param = p, callback = callback, startTime = CommonUtil.LocalClock(),
            lastProgressTime = Time.realtimeSinceStartup,
        };
        pending.Add(record);
        // The sweep may end a stalled or failed transfer first; then it already
        // called back and the transfer may be disposed, so it is not asked again.
        while (pending.Contains(record) && !www.isDone)
            yield return null;
        if (callback != null && pending.Remove(record))
        {
            record.www = www;
            record.param = p;
            callback(record);
        }
    }

    IEnumerator PlainFormRoutine(string address, ParamObject p, Action<DownLoadData> callback)
    {
        var www = new WWW(address, p.Form);
        yield return www;
        if (callback != null)
            callback(new DownLoadData { compressed = true, www = www, param = p });
    }

    IEnumerator GetRoutine(string address, ParamObject p, Action<DownLoadData> callback)
    {
        var www = new WWW(address);
        yield return www;
        if (callback != null)
            callback(new DownLoadData { www = www, param = p });
    }

    IEnumerator DownloadRoutine(string address, string path, Action<LoadTask> callback, LoadTask task)
    {
        LogUtil.Log(DownloadLabel, address);
        var www = new WWW(address);
        task.Www = www;
        yield return www;
        task.Www = www;
        if (task.CheckFinished())
            WriteFile(path, www.bytes);
        else
            LogUtil.Log(DownloadFailedLabel, address, DownloadFailedMiddle, www.error);
        callback(task);
    }

    IEnumerator UploadRoutine(string address, string field, string path, BaseDto record)
    {
        yield return new WaitForSeconds(1f);
        ParamObject p = record.BuildParams();
        byte[] bytes = CommonUtil.ReadFileBytes(path);
        p.PutBytes(field, bytes, FileNameOf(path));
        var www = new WWW(address, p.Form);
        yield return www;
        LogUtil.Log(UploadDoneLabel, www.error, UploadDoneMiddle, p);
        record.Param = p;
        try
        {
            p.ReadParamsJson(VoiceCodec.InflateText(www));
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(WorkerFailedLabel, e.Message);
        }
        LogUtil.Log(UploadLabel, address);
        record.FireServiceCallback();
        record.FireCallback();
    }

    // The file name the server sees: the path from its last '/' on, '/' included.
    static string FileNameOf(string path)
    {
        int slash = path.LastIndexOf('/');
        return slash < 0 ? path : path.Substring(slash);
    }

    // Runs every frame from the channel: every few seconds of real time, posts that
    // moved no byte for the stall time fail with the time-out text (at once when
    // the network is gone or the transfer reports an error).
    public void SweepIfDue()
    {
        float now = Time.realtimeSinceStartup;
        if (now - lastSweep < SweepInterval)
            return;
        lastSweep = now;
        SweepPending(now);
    }

    void SweepPending(float now)
    {
        try
        {
            for (int i = pending.Count - 1; i >= 0; i--)
            {
                DownLoadData record = pending[i];
                if (record == null)
                {
                    pending.RemoveAt(i);
                    continue;
                }
                if (record.www.isDone)
                {
                    pending.RemoveAt(i);
                    if (record.callback != null)
                        record.callback(record);
                    continue;
                }
                float progress = record.www.progress;
                if (progress > record.lastProgress)
                {
                    record.lastProgress = progress;
                    record.lastProgressTime = now;
                }
                bool stalled = now - record.lastProgressTime >= StallSeconds;
                if (connectionState == 1 && progress <= 0f || !string.IsNullOrEmpty(record.www.error) || stalled)
                {
                    record.error = TimeoutError;
                    pending.RemoveAt(i);
                    if (record.callback != null)
                        record.callback(record);
                }
                else
                {
                    LogUtil.Log(SweepLabel, progress);
                }
            }
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(SweepFailedLabel, e.Message);
        }
    }

    // Common parameters: the session's default entries, sent as one header on engine posts.

    public void SetCommonParam(string key, string value)
    {
        if (!string.IsNullOrEmpty(value))
            value = CommonUtil.UrlEncode(value).Replace(" ", GameProtocolTable.CommonPairSeparator);
        else
            value = "";
        lock (commonParams)
        {
            commonParams[key] = value;
            var header = new StringBuilder();
            foreach (DictionaryEntry entry in commonParams)
                header.Append(entry.Key).Append(GameProtocolTable.CommonKeyValueSeparator).Append(entry.Value)
                    .Append(GameProtocolTable.CommonPairSeparator);
            headers[GameProtocolTable.CommonHeaderName] = header.ToString();
            LogUtil.Log(GameProtocolTable.CommonHeaderName, ": ", header);
        }
    }

    public string GetCommonParam(string key)
    {
        lock (commonParams)
            return commonParams.Contains(key) ? (string)commonParams[key] : "";
    }

    public string GetCommonHeader() { return headers[GameProtocolTable.CommonHeaderName] as string; }

    // Drops cookies, headers, common parameters and the posts in flight.
    public void Reset()
    {
        pending.Clear();
        headers.Clear();
        lock (commonParams)
            commonParams.Clear();
        cookies = new CookieContainer();
    }

    public WebProxy GetProxy()
    {
        if (!OnWorkerRoad)
            return null;
        if (proxy == null)
        {
            string address = AppManager.Config.setting13;
            if (string.IsNullOrEmpty(address))
                return null;
            LogUtil.LogWarning(ProxyWarning);
            proxy = new WebProxy(address);
        }
        return proxy;
    }

    // Replaces the file whole: the bytes go to a file beside it, renamed over it.
    // Only paths inside the content folder are written.
    public bool WriteFile(string path, byte[] bytes)
    {
        LogUtil.Log(WriteLabel, path);
        if (!LocalStoreBase.IsInsideContentFolder(path))
        {
            LogUtil.LogWarning(OutsideLabel, path);
            return false;
        }
        string temporary = PrepareTemporary(path);
        File.WriteAllBytes(temporary, bytes);
        MoveIntoPlace(temporary, path);
        return true;
    }

    static string PrepareTemporary(string path)
    {
        int slash = path.LastIndexOf('/');
        string folder = path.Substring(0, slash);
        if (!Directory.Exists(folder))
            Directory.CreateDirectory(folder);
        return path + TemporarySuffix;
    }

    static void MoveIntoPlace(string temporary, string path)
    {
        if (File.Exists(path))
            File.Replace(temporary, path, null);
        else
            File.Move(temporary, path);
    }

    public void AddResponseCookies(HttpWebResponse response) { cookies.Add(response.Cookies); }

    public void AddCookies(string domain, string text)
    {
        foreach (string part in text.Split(';'))
        {
            string[] pair = part.Split('=');
            if (pair.Length == 2)
                cookies.Add(new Cookie(pair[0].Trim(), pair[1].Trim(), "/", domain));
        }
    }

    public string BuildQuery(string address, ParamObject p)
    {
        var query = new StringBuilder(address).Append('?');
        foreach (KeyValuePair<string, string> entry in p.ValueTexts)
            query.Append(entry.Key).Append('=').Append(entry.Value).Append('&');
        query.Length -= 1;
        return query.ToString();
    }

    // Worker road (background threads, connection state 4).

    HttpWebRequest CreateRequest(string address, string method, string contentType, int timeout)
    {
        var request = (HttpWebRequest)WebRequest.Create(address);
        currentRequest = request;
        request.Method = method;
        request.ContentType = contentType;
        if (timeout > 0)
        {
            request.Timeout = timeout;
            request.ReadWriteTimeout = timeout;
        }
        request.UserAgent = agentText;
        request.CookieContainer = cookies;
        WebProxy configured = GetProxy();
        if (configured != null)
            request.Proxy = configured;
        return request;
    }

    HttpWebResponse Respond(HttpWebRequest request)
    {
        HttpWebResponse response;
        try
        {
            response = (HttpWebResponse)request.GetResponse();
        }
        catch (WebException e)
        {
            // A status outside 2xx still has a response to read.
            response = e.Response as HttpWebResponse;
            if (response == null)
                throw;
        }
        AddResponseCookies(response);
        currentResponse = response;
        return response;
    }

    void DownloadToFileWorker(string address, string path, Action<LoadTask> callback, LoadTask task)
    {
        HttpWebResponse response = null;
        string temporary = null;
        try
        {
            HttpWebRequest request = CreateRequest(address, GetMethod, FormContentType, 2 * timeoutMs);
            request.Accept = AcceptAll;
            request.KeepAlive = false;
            response = Respond(request);
            if (response.StatusCode != HttpStatusCode.OK)
                throw new WebException(StatusError + (int)response.StatusCode);
            if (!LocalStoreBase.IsInsideContentFolder(path))
                throw new IOException(OutsideLabel + path);
            long total = response.ContentLength;
            temporary = PrepareTemporary(path);
            using (Stream body = response.GetResponseStream())
            using (var file = new FileStream(temporary, FileMode.Create, FileAccess.Write))
            {
                var block = new byte[DownloadBlock];
                long received = 0;
                int n;
                while ((n = body.Read(block, 0, block.Length)) > 0)
                {
                    received += n;
                    if (received > MaxBodyBytes)
                        throw new IOException(StatusError + "body too large");
                    file.Write(block, 0, n);
                    if (total > 0)
                        task.Progress = (float)received / total;
                }
            }
            MoveIntoPlace(temporary, path);
            temporary = null;
            task.errorText = null;
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(WorkerFailedLabel, e.Message);
            task.errorText = e.Message;
        }
        finally
        {
            if (response != null)
                response.Close();
            if (temporary != null && File.Exists(temporary))
                File.Delete(temporary);
        }
        callback(task);
    }

    // The form fields as multipart parts; a value holding the boundary is refused.
    void WriteFields(Stream body, ParamObject p)
    {
        foreach (KeyValuePair<string, string> entry in p.ValueTexts)
        {
            if (entry.Key.Contains(boundary) || entry.Value.Contains(boundary))
                throw new InvalidDataException(BoundaryInValue);
            body.Write(boundaryLine, 0, boundaryLine.Length);
            byte[] part = Encoding.UTF8.GetBytes(string.Format(FieldPartTemplate, entry.Key, entry.Value));
            body.Write(part, 0, part.Length);
        }
    }

    void WriteClosing(Stream body)
    {
        byte[] closing = Encoding.ASCII.GetBytes(LineBreakPrefix + boundary + ClosingSuffix);
        body.Write(closing, 0, closing.Length);
    }

    void UploadFileWorker(string address, string field, string path, string contentType, BaseDto record)
    {
        uploading = true;
        HttpWebResponse response = null;
        try
        {
            ParamObject p = record.BuildParams();
            HttpWebRequest request = CreateRequest(address, PostMethod, UploadContentType + boundary, 0);
            request.KeepAlive = false;
            // No default credentials: the upload carries only what the record holds.
            request.UseDefaultCredentials = false;
            string fileName = FileNameOf(path);
            if (fileName.Contains(boundary) || field.Contains(boundary))
                throw new InvalidDataException(BoundaryInValue);
            using (Stream body = request.GetRequestStream())
            {
                WriteFields(body, p);
                body.Write(boundaryLine, 0, boundaryLine.Length);
                byte[] part = Encoding.UTF8.GetBytes(string.Format(FilePartTemplate, field, fileName, contentType));
                body.Write(part, 0, part.Length);
                using (var file = new FileStream(path, FileMode.Open, FileAccess.Read))
                {
                    long length = file.Length;
                    var block = new byte[UploadBlock];
                    long sent = 0;
                    int n;
                    while ((n = file.Read(block, 0, block.Length)) > 0)
                    {
                        body.Write(block, 0, n);
                        sent += n;
                        uploadProgress = length > 0 ? (float)sent / length : 1f;
                    }
                }
                WriteClosing(body);
            }
            response = Respond(request);
            using (var reader = new StreamReader(response.GetResponseStream()))
                LogUtil.Log(ReplyLabel, reader.ReadToEnd());
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(WorkerFailedLabel, e.Message);
            currentResponse = null;
        }
        finally
        {
            if (response != null)
                response.Close();
            currentRequest = null;
        }
        record.FireServiceCallback();
        uploading = false;
    }

    void PostWorker(string address, ParamObject p, Action<DownLoadData> callback)
    {
        string text;
        bool failed = false;
        int status = 0;
        HttpWebResponse response = null;
        try
        {
            LogUtil.Log(PostLabel, address);
            HttpWebRequest request = CreateRequest(address, PostMethod, PostContentType + boundary + PostContentTypeClose, timeoutMs);
            using (Stream body = request.GetRequestStream())
            {
                WriteFields(body, p);
                WriteClosing(body);
            }
            response = Respond(request);
            status = (int)response.StatusCode;
            text = Encoding.GetEncoding(charsetName).GetString(VoiceCodec.Inflate(ReadBody(response)));
        }
        catch (Exception e)
        {
            failed = true;
            LogUtil.LogWarning(WorkerFailedLabel, e.Message);
            text = e.Message;
            if (response != null)
                LogErrorBody(response);
        }
        finally
        {
            if (response != null)
                response.Close();
        }
        LogUtil.Log(ReplyLabel, text);
        if (callback != null)
            callback(new DownLoadData { compressed = true, text = text, param = p, statusCode = failed ? 504 : status });
    }

    void GetWorker(string address, ParamObject p, Action<DownLoadData> callback)
    {
        string text;
        bool failed = false;
        int status = 0;
        HttpWebResponse response = null;
        try
        {
            HttpWebRequest request = CreateRequest(address, GetMethod, FormContentType, timeoutMs);
            request.Accept = AcceptAll;
            request.KeepAlive = false;
            response = Respond(request);
            status = (int)response.StatusCode;
            text = Encoding.GetEncoding(charsetName).GetString(ReadBody(response));
        }
        catch (Exception e)
        {
            failed = true;
            LogUtil.LogWarning(WorkerFailedLabel, e.GetType().Name, WorkerFailedMiddle, e.Message);
            text = e.Message;
        }
        finally
        {
            if (response != null)
                response.Close();
        }
        if (callback != null)
            callback(new DownLoadData { text = text, param = p, statusCode = failed ? 504 : status });
    }

    // The whole body, bounded whatever the response declares.
    static byte[] ReadBody(HttpWebResponse response)
    {
        using (Stream body = response.GetResponseStream())
        using (var collected = new MemoryStream())
        {
            var block = new byte[UploadBlock];
            int n;
            while ((n = body.Read(block, 0, block.Length)) > 0)
            {
                if (collected.Length + n > MaxBodyBytes)
                    throw new IOException(StatusError + "body too large");
                collected.Write(block, 0, n);
            }
            return collected.ToArray();
        }
    }

    void LogErrorBody(HttpWebResponse response)
    {
        try
        {
            LogUtil.Log(ErrorBodyLabel, Encoding.GetEncoding(charsetName).GetString(ReadBody(response)));
        }
        catch (Exception e)
        {
            LogUtil.Log(ErrorBodyLabel, e.Message);
        }
    }
}
