// One content resource, named by a relative path: the file in the content folder
// and, with the resource base address, the file on the content server. A finished
// task hands its converted object to every callback, each with the listener
// registered beside it.
using System;
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public class LoadTask
{
    const string EmptyContent = "empty content";
    const string NotFinished = "download not finished";

    public object result;
    public string id;
    public string source;
    public string path;
    public string name;
    public string cacheKey;
    public Dictionary<string, AssetBundle> bundleCache;
    public List<Action<LoadTask>> callbacks;
    public List<Action<string, string, object, object>> urlCallbacks;
    public List<object> listeners;
    object currentListener;
    WWW www;
    public string errorText = "";
    string text;
    string wwwError;
    public int mode;
    public bool instantiate;
    public ResourceKind kind;
    public int version;
    float progress;
    public int retriesLeft;
    public int releaseMode;
    public bool isLocal;
    public bool useCacheKey;
    bool isDone;

    public LoadTask()
    {
        bundleCache = new Dictionary<string, AssetBundle>();
        callbacks = new List<Action<LoadTask>>();
        urlCallbacks = new List<Action<string, string, object, object>>();
        listeners = new List<object>();
        retriesLeft = 3;
        kind = ResourceKind.None;
    }

    public LoadTask(string path, int version) : this()
    {
        this.path = path;
        name = path;
        this.version = version;
    }

    public LoadTask(string path, int version, ResourceKind kind) : this(path, version) { this.kind = kind; }

    public LoadTask(string path, int version, ResourceKind kind, Action<LoadTask> callback, object listener)
        : this(path, version, kind)
    {
        AddCallback(callback);
        AddListener(listener);
    }

    public void Reset(ResourceKind newKind)
    {
        retriesLeft = 3;
        kind = newKind;
    }

    public void AddCallback(Action<LoadTask> callback) { callbacks.Add(callback); }
    public void AddUrlCallback(Action<string, string, object, object> callback) { urlCallbacks.Add(callback); }

    public void AddListener(object listener)
    {
        currentListener = listener;
        listeners.Add(listener);
    }

    public object CurrentListener { get { return currentListener; } }

    public WWW Www
    {
        get { return www; }
        set
        {
            www = value;
            result = null;
        }
    }

    // The worker road writes its own progress; otherwise the transfer's.
    public float Progress
    {
        get
        {
            if (HttpTransport.connectionState == 4)
                return progress;
            return www != null ? www.progress : 0f;
        }
        set { progress = value; }
    }

    public bool ReleaseImmediately { get { return releaseMode == 1; } }
    public bool IsBundle { get { return kind == ResourceKind.Bundle; } }
    public bool IsDone { get { return isDone; } set { isDone = value; } }
    public object Result { get { return GetResult(); } set { result = value; } }

    public string GetName()
    {
        if (string.IsNullOrEmpty(name))
            name = path;
        return name;
    }

    public string Name { set { name = value; } }

    public string GetUrl() { return BuildUrl(path, version); }
    public string GetFileUrl() { return GameProtocolTable.FileScheme + GetUrl(); }
    public string GetContentUrl() { return DeviceService.contentBasePath + path; }

    string BuildUrl(string relative, int fileVersion)
    {
        if (string.IsNullOrEmpty(relative))
            return null;
        if (isLocal)
            return Application.streamingAssetsPath + relative;
        if (fileVersion != 0)
            relative = relative + GameProtocolTable.VersionSeparator + fileVersion;
        return DeviceService.contentBasePath + relative;
    }

    public string GetCacheKey()
    {
        string baseAddress = AppManager.Config.resourceDir;
        if (kind == ResourceKind.Bundle)
            return CommonUtil.Concat(baseAddress, GameProtocolTable.BundleKeySeparator, DeviceService.platformTag,
                GameProtocolTable.PathSeparator, GetName());
        if (useCacheKey)
            return cacheKey;
        return baseAddress + GetName();
    }

    public string Text
    {
        get
        {
            if (text == null)
                text = www != null ? www.text : "";
            return text;
        }
    }

    public string WwwError
    {
        get
        {
            if (wwwError == null && www != null)
                wwwError = www.error;
            return wwwError;
        }
    }

    // A new attempt starts clean: an earlier attempt's error would fail it at once.
    public void ForgetReadValues()
    {
        text = null;
        wwwError = null;
        errorText = "";
    }

    public bool CheckFinished()
    {
        if (!string.IsNullOrEmpty(errorText))
            return false;
        if (www != null && !string.IsNullOrEmpty(www.error))
        {
            errorText = www.error;
            return false;
        }
        bool binary = kind == ResourceKind.Texture || kind == ResourceKind.Bundle;
        if (!binary && string.IsNullOrEmpty(Text))
        {
            errorText = EmptyContent;
            return false;
        }
        if (binary)
        {
            if (www == null || !www.isDone)
            {
                errorText = NotFinished;
                return false;
            }
            return true;
        }
        // A JSON answer of the content-error status is a refused file; other text counts.
        ParamObject parsed = ParamObject.FromJson(Text);
        return parsed.GetResult<string>(GameProtocolTable.StatusKey) != GameProtocolTable.ContentErrorStatus;
    }

    public object GetResult()
    {
        if (result != null)
            return result;
        if (www == null || !CheckFinished())
            return result;
        switch (kind)
        {
            case ResourceKind.Text:
                result = www.text;
                GameUtil.CacheResource(path, result);
                return result;
            case ResourceKind.Texture:
                result = www.texture;
                GameUtil.CacheResource(path, result);
                return result;
            case ResourceKind.Audio:
                result = www.GetAudioClip(true);
                GameUtil.CacheResource(path, result);
                return result;
            case ResourceKind.Bundle:
                return BundleResult();
            default:
                return result;
        }
    }

    object BundleResult()
    {
        AssetBundle bundle;
        if (!bundleCache.TryGetValue(path, out bundle) || bundle == null)
        {
            bundle = www.assetBundle;
            bundleCache[path] = bundle;
        }
        if (bundle == null)
            return null;
        NorvaEngine.Object main = bundle.mainAsset;
        if (!(main is GameObject))
            main = null;
        GameUtil.CacheResource(path, main);
        if (main == null)
            return null;
        return instantiate ? NorvaEngine.Object.Instantiate(main) : main;
    }

    public void NotifyComplete()
    {
        isDone = true;
        for (int i = 0; i < callbacks.Count; i++)
        {
            if (callbacks[i] == null)
                continue;
            currentListener = i < listeners.Count ? listeners[i] : null;
            callbacks[i](this);
        }
        for (int i = 0; i < urlCallbacks.Count; i++)
            if (urlCallbacks[i] != null)
                urlCallbacks[i](GetUrl(), "", GetResult(), i < listeners.Count ? listeners[i] : null);
        callbacks.Clear();
        urlCallbacks.Clear();
        listeners.Clear();
    }

    public static void ReleaseLater(LoadTask task) { GameUtil.appManager.StartCoroutine(task.ReleaseRoutine()); }

    public void ReleaseNow()
    {
        GameUtil.appManager.StartCoroutine(ReleaseRoutine());
        GameUtil.DestroyObjects(result);
        result = null;
    }

    IEnumerator ReleaseRoutine()
    {
        yield return new WaitForSeconds(3f);
        if (www == null)
            yield break;
        if (CheckFinished() && www.assetBundle != null)
            www.assetBundle.Unload(false);
        www.Dispose();
        www = null;
        result = null;
    }
}
