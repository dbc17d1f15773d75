// The game's static helpers: content loads through load tasks (a cache of loaded
// objects by path, a queue waiting for one of ten download slots, one download
// started and one finished task completed per frame), destroying and activating
// engine objects in any collection, prefab copies and the preferences.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using NorvaEngine;

public static class GameUtil
{
    public const int MaxWaitingTasks = 5000;
    public const int DownloadSlots = 10;
    const string EmptyPathWarning = "GameUtil: load of an empty path: ";
    const string ExceptionWarning = "GameUtil: load failed: ";
    const string NoTaskWarning = "GameUtil: a waiting entry without a task";
    const string StartLine = "GameUtil: downloading ";
    const string LocalLoadLine = "GameUtil: local file ";
    const string MissingLine = " is missing";
    const string RoutineLine = "GameUtil: reading ";
    const string NoTransfer = "no transfer";
    const string DroppedText = "load dropped";
    const string OutsideWarning = "GameUtil: a content path outside the content folder: ";

    public static AppManager appManager;
    public static readonly Dictionary<string, object> resourceCache;
    static readonly SortedList<string, LoadTask> waitingTasks;
    static readonly Queue<LoadTask> finishedTasks;
    static int freeDownloadSlots;
    // The waiting list, the finished queue and the slots are shared with the worker road.
    static readonly object downloadLock = new object();

    static GameUtil()
    {
        resourceCache = new Dictionary<string, object>();
        waitingTasks = new SortedList<string, LoadTask>(StringComparer.Ordinal);
        finishedTasks = new Queue<LoadTask>();
        freeDownloadSlots = DownloadSlots;
    }

    public static int FreeDownloadSlots { get { lock (downloadLock) return freeDownloadSlots; } }
    public static int WaitingCount { get { lock (downloadLock) return waitingTasks.Count; } }
    public static int FinishedCount { get { lock (downloadLock) return finishedTasks.Count; } }

    // Loading.

    public static LoadTask LoadAsync<T>(string path, Action<LoadTask> callback, object listener, bool instantiate)
    {
        if (CommonUtil.IsNullOrEmpty(path))
        {
            LogUtil.LogWarning(EmptyPathWarning, path);
            if (callback != null)
                callback(null);
            return null;
        }
        LoadTask task = null;
        try
        {
            task = SharedTask<T>(path);
            task.IsDone = false;
            task.AddCallback(callback);
            task.AddListener(listener);
            task.releaseMode = 0;
            task.instantiate = instantiate;
            object loaded = LoadResource<T>(path, instantiate);
            if (loaded != null)
            {
                task.IsDone = true;
                task.result = loaded;
                if (callback != null)
                    callback(task);
            }
            else
            {
                BeginTask(task);
            }
        }
        catch (Exception e)
        {
            LogUtil.LogWarning(ExceptionWarning, e.Message);
        }
        return task;
    }

    // The registry's task for the path, or a new one entered there: loads of one path share it.
    static LoadTask SharedTask<T>(string path)
    {
        LoadTask task = appManager.LoadTasks.GetTask(path);
        if (task != null)
            return task;
        task = new LoadTask { path = path };
        SetKindFromType<T>(task);
        appManager.LoadTasks.AddTask(task);
        return task;
    }

    public static void LoadWithUrlCallback<T>(string path, string label, Action<string, string, object, object> callback,
        object listener, bool instantiate)
    {
        if (CommonUtil.IsNullOrEmpty(path))
        {
            LogUtil.LogWarning(EmptyPathWarning, label);
            callback(path, label, null, listener);
            return;
        }
        object loaded = LoadResource<T>(path, instantiate);
        if (loaded != null)
        {
            callback(path, label, loaded, listener);
            return;
        }
        LoadTask task = SharedTask<T>(path);
        task.AddUrlCallback(callback);
        task.AddListener(listener);
        task.releaseMode = 0;
        task.instantiate = instantiate;
        BeginTask(task);
    }

    public static void LoadWithUrlCallbackInstantiated<T>(string path, string label, Action<string, string, object, object> callback,
        object listener)
    {
        LoadWithUrlCallback<T>(path, label, callback, listener, true);
    }

    public static LoadTask LoadVersioned<T>(string path, int version, Action<LoadTask> callback, object listener, bool useCacheKey)
    {
        LoadTask task = version == 0 ? appManager.LoadTasks.GetTask(path) : null;
        if (task == null)
        {
            task = new LoadTask();
            SetKindFromType<T>(task);
        }
        task.path = path;
        task.cacheKey = path;
        task.name = path;
        task.version = version;
        task.useCacheKey = useCacheKey;
        task.AddCallback(callback);
        task.AddListener(listener);
        BeginTask(task);
        return task;
    }

    public static void StartTask(LoadTask task) { EnqueueTask(task); }

    public static LoadTask LoadStreamingAsset(string path, Action<LoadTask> callback, object listener)
    {
        var task = new LoadTask(path, 0) { isLocal = true };
        task.AddCallback(callback);
        task.AddListener(listener);
        appManager.StartCoroutine(LocalFileRoutine(task));
        return task;
    }

    public static void CacheResource(string path, object loaded) { resourceCache[path] = loaded; }

    public static void ClearResourceCache()
    {
        foreach (object loaded in resourceCache.Values)
            DestroyObjects(loaded);
        resourceCache.Clear();
    }

    public static void UpdateDownloads()
    {
        TryStartNext();
        ProcessFinishedTask();
    }

    // A task whose file is on the device is read from there, any other downloaded;
    // a path that leaves the content folder is neither.
    public static void BeginTask(LoadTask task)
    {
        string local = task.GetUrl();
        if (string.IsNullOrEmpty(local))
            return;
        task.result = null;
        if (!task.isLocal && !LocalStoreBase.IsInsideContentFolder(local))
        {
            LogUtil.LogWarning(OutsideWarning, task.path);
            CompleteDropped(task);
            return;
        }
        if (File.Exists(local))
            LoadLocalFile(task);
        else
            EnqueueTask(task);
    }

    public static void EnqueueTask(LoadTask task)
    {
        lock (downloadLock)
        {
            if (waitingTasks.Count < MaxWaitingTasks && !string.IsNullOrEmpty(task.path))
            {
                LoadTask waiting;
                if (!waitingTasks.TryGetValue(task.path, out waiting))
                    waitingTasks.Add(task.path, task);
                // The task already waiting for the path carries this one's callbacks.
                if (waiting == null || waiting == task)
                    return;
            }
        }
        CompleteDropped(task);
    }

    // A task that cannot wait completes without a result, on the main thread.
    static void CompleteDropped(LoadTask task)
    {
        task.errorText = DroppedText;
        appManager.RunOnMainThread(dropped => ((LoadTask)dropped).NotifyComplete(), task);
    }

    static void TryStartNext()
    {
        lock (downloadLock)
        {
            if (waitingTasks.Count == 0 || freeDownloadSlots <= 0)
                return;
            freeDownloadSlots--;
        }
        StartNextDownload();
    }

    static void StartNextDownload()
    {
        LoadTask task;
        lock (downloadLock)
        {
            task = waitingTasks.Values[0];
            waitingTasks.RemoveAt(0);
            if (task == null)
            {
                LogUtil.LogWarning(NoTaskWarning);
                freeDownloadSlots++;
                return;
            }
            task.retriesLeft--;
        }
        task.ForgetReadValues();
        LogUtil.Log(StartLine, task.GetCacheKey());
        if (!appManager.IsOnline())
        {
            task.retriesLeft = 0;
            OnDownloadDone(task);
            return;
        }
        appManager.Http.DownloadToFile(task.GetCacheKey(), task.GetUrl(), OnDownloadDone, task);
    }

    public static void OnDownloadDone(LoadTask task)
    {
        bool retry;
        lock (downloadLock)
        {
            freeDownloadSlots++;
            bool failed = task.Www != null
                ? !string.IsNullOrEmpty(task.WwwError) || string.IsNullOrEmpty(task.Text) || !string.IsNullOrEmpty(task.errorText)
                : !string.IsNullOrEmpty(task.errorText);
            retry = failed && task.retriesLeft > 0;
            if (!retry)
            {
                task.retriesLeft = 0;
                finishedTasks.Enqueue(task);
            }
        }
        if (retry)
            EnqueueTask(task);
    }

    static void ProcessFinishedTask()
    {
        LoadTask task;
        lock (downloadLock)
        {
            if (finishedTasks.Count == 0)
                return;
            task = finishedTasks.Dequeue();
        }
        if (HttpTransport.connectionState == 4)
        {
            if (task.releaseMode == 1)
                task.NotifyComplete();
            else
                LoadLocalFile(task);
        }
        else if (task.Www != null || task.releaseMode == 1)
        {
            task.NotifyComplete();
        }
        else
        {
            LoadLocalFile(task);
        }
        if (task.releaseMode == 1)
            task.ReleaseNow();
        else
            LoadTask.ReleaseLater(task);
    }

    public static void LoadLocalFile(LoadTask task)
    {
        string local = task.GetUrl();
        LogUtil.Log(LocalLoadLine, local);
        if (!File.Exists(local))
        {
            LogUtil.Log(LocalLoadLine, local, MissingLine);
            task.NotifyComplete();
            return;
        }
        if (resourceCache.ContainsKey(task.path))
        {
            task.result = LoadResource<NorvaEngine.Object>(task.path, task.instantiate);
            task.NotifyComplete();
            LoadTask.ReleaseLater(task);
            return;
        }
        appManager.StartCoroutine(LocalFileRoutine(task));
    }

    static IEnumerator LocalFileRoutine(LoadTask task)
    {
        LogUtil.Log(RoutineLine, task.GetFileUrl());
        var www = new WWW(task.GetFileUrl());
        task.Www = www;
        yield return www;
        task.Www = www;
        task.errorText = www != null ? www.error : NoTransfer;
        task.NotifyComplete();
        LoadTask.ReleaseLater(task);
    }

    // The cache's object, else the built-in resource; nothing is cached here.
    public static object LoadResource<T>(string path, bool instantiate)
    {
        object found;
        if (!resourceCache.TryGetValue(path, out found))
            found = Resources.Load(path);
        if (found == null || found is NorvaEngine.Object && (NorvaEngine.Object)found == null)
            return null;
        if (typeof(T) == typeof(string))
        {
            if (found is string)
                return found;
            var asset = found as TextAsset;
            return asset != null ? asset.text : null;
        }
        if (typeof(T) == typeof(GameObject))
        {
            if (instantiate && found is NorvaEngine.Object)
                found = NorvaEngine.Object.Instantiate((NorvaEngine.Object)found);
            return found as GameObject;
        }
        return (T)found;
    }

    public static void SetKindFromType<T>(LoadTask task)
    {
        Type type = typeof(T);
        if (type == typeof(Texture2D) || type == typeof(Texture))
            task.kind = ResourceKind.Texture;
        else if (type == typeof(string))
            task.kind = ResourceKind.Text;
        else if (type == typeof(AudioClip))
            task.kind = ResourceKind.Audio;
        else
            task.kind = ResourceKind.Bundle;
    }

    // Destroying: any mix of objects and collections, dictionaries by their values.

    public static void DestroyObjects(params object[] objects) { DestroyCollection(objects); }

    public static void DestroyCollection(IEnumerable collection)
    {
        if (collection == null)
            return;
        var dictionary = collection as IDictionary;
        IEnumerator walk = dictionary != null ? dictionary.Values.GetEnumerator() : collection.GetEnumerator();
        try
        {
            while (walk.MoveNext())
            {
                object element = walk.Current;
                var engineObject = element as NorvaEngine.Object;
                // A destroyed object compares equal to null and is passed over.
                if (engineObject != null)
                {
                    var gameObject = engineObject as GameObject;
                    var component = engineObject as Component;
                    if (gameObject != null)
                        NorvaEngine.Object.Destroy(gameObject);
                    else if (component != null)
                        NorvaEngine.Object.Destroy(component.gameObject);
                    else
                        NorvaEngine.Object.DestroyImmediate(engineObject, true);
                    continue;
                }
                var nested = element as IEnumerable;
                if (nested != null && !(element is string))
                    DestroyCollection(nested);
            }
        }
        finally
        {
            var disposable = walk as IDisposable;
            if (disposable != null)
                disposable.Dispose();
        }
    }

    // Activation.

    // The object with its children, as the UI kit activates them.
    public static void SetActive(bool active, GameObject gameObject)
    {
        if (gameObject == null)
            return;
        gameObject.SetActive(active);
        Transform transform = gameObject.transform;
        for (int i = 0; i < transform.childCount; i++)
            SetActive(active, transform.GetChild(i).gameObject);
    }

    public static void SetActiveOwner(bool active, Component component)
    {
        if (component == null)
            return;
        SetActive(active, component.gameObject);
    }

    public static void SetActiveAll(bool active, GameObject[] objects)
    {
        if (objects == null)
            return;
        foreach (GameObject element in objects)
            SetActive(active, element);
    }

    public static void SetActiveOwners(bool active, Component[] components)
    {
        if (components == null)
            return;
        foreach (Component element in components)
            SetActiveOwner(active, element);
    }

    public static void SetActiveInCollection(bool active, IEnumerable collection)
    {
        if (collection == null)
            return;
        var dictionary = collection as IDictionary;
        IEnumerable walk = dictionary != null ? dictionary.Values : collection;
        foreach (object element in walk)
        {
            var component = element as Component;
            if (component != null)
            {
                component.gameObject.SetActive(active);
                continue;
            }
            var nested = element as IEnumerable;
            if (nested != null && !(element is string) && !(element is GameObject))
                SetActiveInCollection(active, nested);
        }
    }

    public static bool IsActive(GameObject gameObject) { return gameObject != null && gameObject.activeInHierarchy; }
    public static bool IsActive(Component component) { return component != null && component.gameObject.activeInHierarchy; }

    // Prefab copies.

    public static GameObject InstantiateUnder(NorvaEngine.Object prefab, Component parent)
    {
        var copy = NorvaEngine.Object.Instantiate(prefab) as GameObject;
        if (copy == null)
            return null;
        copy.name = prefab.name;
        if (parent != null)
            copy.transform.parent = parent.transform;
        var prefabObject = prefab as GameObject;
        Renderer renderer = copy.GetComponent<Renderer>();
        if (renderer != null && renderer.sharedMaterial == null && prefabObject != null)
        {
            Renderer source = prefabObject.GetComponent<Renderer>();
            if (source != null)
                renderer.sharedMaterial = source.sharedMaterial;
        }
        if (prefabObject != null)
        {
            copy.transform.localPosition = prefabObject.transform.localPosition;
            copy.transform.localEulerAngles = prefabObject.transform.localEulerAngles;
            copy.transform.localScale = prefabObject.transform.localScale;
        }
        return copy;
    }

    public static GameObject Duplicate(GameObject original)
    {
        return InstantiateUnder(original, original.transform.parent);
    }

    public static GameObject InstantiateAt(NorvaEngine.Object prefab, Vector3 position, Component parent)
    {
        GameObject copy = InstantiateUnder(prefab, parent);
        if (copy != null)
            copy.transform.position = position;
        return copy;
    }

    public static GameObject InstantiateRotated(NorvaEngine.Object prefab, Quaternion rotation, Component parent)
    {
        GameObject copy = InstantiateUnder(prefab, parent);
        if (copy != null)
            copy.transform.rotation = rotation;
        return copy;
    }

    public static GameObject InstantiatePlaced(NorvaEngine.Object prefab, Vector3 position, Quaternion rotation, Component parent)
    {
        GameObject copy = InstantiateAt(prefab, position, parent);
        if (copy != null)
            copy.transform.rotation = rotation;
        return copy;
    }

    public static List<T> GetComponentsOfChildren<T>(Transform transform) where T : Component
    {
        var found = new List<T>();
        T own = transform.GetComponent<T>();
        if (own != null)
            found.Add(own);
        for (int i = 0; i < transform.childCount; i++)
        {
            T child = transform.GetChild(i).GetComponent<T>();
            if (child != null)
                found.Add(child);
        }
        return found;
    }

    // Preferences: every write is saved at once.

    public static string GetPrefString(string key) { return PlayerPrefs.GetString(key); }
    public static int GetPrefInt(string key) { return PlayerPrefs.GetInt(key); }
    public static bool HasPref(string key) { return PlayerPrefs.HasKey(key); }

    public static void SetPrefInt(string key, int value)
    {
        PlayerPrefs.SetInt(key, value);
        PlayerPrefs.Save();
    }

    public static void SetPrefString(string key, string value)
    {
        PlayerPrefs.SetString(key, value);
        PlayerPrefs.Save();
    }
}
