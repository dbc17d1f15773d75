// The result of one post or get: the request's parameters and either the engine
// transfer or, on the worker road, the reply text and HTTP status.
using System;
using NorvaEngine;

public class DownLoadData
{
    public ParamObject param;
    public string text;
    // A compressed body that arrived without an engine transfer.
    public byte[] body;
    public WWW www;
    string cachedText;
    public Action<DownLoadData> callback;
    public string error;
    public int statusCode;
    public bool compressed;
    public int tag;
    public DateTime startTime;
    // The sweep's view of the transfer: the progress it saw last and when it changed.
    public float lastProgress;
    public float lastProgressTime;

    // A compressed body that does not inflate raises InvalidDataException.
    public string Text
    {
        get
        {
            if (string.IsNullOrEmpty(cachedText))
            {
                if (text != null)
                    cachedText = text;
                else if (compressed)
                    cachedText = VoiceCodec.InflateBytesToText(www != null ? www.bytes : body);
                else
                    cachedText = www.text;
            }
            return cachedText;
        }
    }

    // Main thread only: the engine transfer is destroyed.
    public void Dispose()
    {
        param = null;
        if (www != null)
            www.Dispose();
        www = null;
        callback = null;
    }
}
