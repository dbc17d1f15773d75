// Resources by path, background requests and the Application calls, as scripts see
// them inside the engine. The native side builds the resources before each scenario.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class LoadingScenarios
    {
        static ResourceRequest s_Request;
        static AsyncOperation s_Unload;

        static string NameOf(Object found)
        {
            return found == null ? "<null>" : found.name;
        }

        public static void PathsAreLoweredButNotTheStoredKeys()
        {
            Assert.AreEqual("icon", NameOf(Resources.Load("UI/Icon")));
            Assert.AreEqual("icon", NameOf(Resources.Load("ui/icon", typeof(Object))));
            int capitalKey = 0;
            foreach (Object found in Resources.LoadAll("ui"))
                if (found.name == "capital")
                    capitalKey++;
            Assert.AreEqual(1, capitalKey);
            Assert.IsNull(Resources.Load("missing/path"));
            Assert.AreEqual(0, Resources.LoadAll("missing").Length);
        }

        public static void TypeDecidesBetweenEntriesOfOnePath()
        {
            Assert.AreEqual("asset", NameOf(Resources.Load("pair", typeof(Object))));
            Object transform = Resources.Load("pair", typeof(Transform));
            Assert.IsTrue(transform is Transform);
            Assert.AreEqual("holder", transform.name);
            Assert.IsNull(Resources.Load("pair", typeof(Behaviour)));
            // The only entry is of another type: its wrapper is still returned.
            Assert.AreEqual("asset", NameOf(Resources.Load("only", typeof(Transform))));
            Assert.IsNull(Resources.Load("holder", typeof(Behaviour)));
        }

        public static void FoldersSelectKeysAtSeparators()
        {
            Assert.AreEqual(10, Resources.LoadAll("", typeof(Object)).Length);
            Assert.AreEqual("ab,abx", Names(Resources.LoadAll("ab")));
            Assert.AreEqual("abx", Names(Resources.LoadAll("ab/")));
            Object[] transforms = Resources.LoadAll("", typeof(Transform));
            Assert.AreEqual(2, transforms.Length);
            Assert.AreEqual(typeof(Object[]), transforms.GetType());
        }

        // A bundle from bytes in memory: its assets by name, in any case, and by type.
        public static void BundleAssetsByNameAndType()
        {
            Assert.IsNull(AssetBundle.CreateFromMemoryImmediate(null));
            Assert.IsNull(AssetBundle.CreateFromMemory(null));
            byte[] bytes = System.IO.File.ReadAllBytes(Environment.GetEnvironmentVariable("NORVA_TEST_BUNDLE"));
            AssetBundle bundle = AssetBundle.CreateFromMemoryImmediate(bytes);
            Assert.IsNotNull(bundle);
            Assert.IsTrue(bundle.Contains("Hero"));
            Assert.IsFalse(bundle.Contains("villain"));
            Assert.AreEqual("Hero", NameOf(bundle.Load("HERO")));
            Assert.AreEqual("Hero", NameOf(bundle.mainAsset));
            Object transform = bundle.Load("holder", typeof(Transform));
            Assert.IsTrue(transform is Transform);
            Assert.IsNull(bundle.Load("hero", typeof(Transform)));
            Assert.AreEqual(2, bundle.LoadAll().Length);
            Assert.AreEqual(1, bundle.LoadAll(typeof(Transform)).Length);
            Assert.Throws<NullReferenceException>(() => bundle.Load("hero", null));
            bundle.Unload(true);
        }

        static WWW s_Download;

        // A download of a bundle with a version: the native side steps the frames.
        public static void StartCachedDownload()
        {
            Caching.expirationDelay = 20000000;
            Assert.AreEqual(12960000, Caching.expirationDelay);
            Assert.AreEqual(-1, Caching.GetVersionFromCache("http://x/y"));
            Assert.IsFalse(Caching.DeleteFromCache("http://x/y"));
            s_Download = WWW.LoadFromCacheOrDownload(Environment.GetEnvironmentVariable("NORVA_TEST_BUNDLE_URL"), 3);
            Assert.IsNull(s_Download.bytes);
        }

        public static void DownloadIsDone()
        {
            Assert.IsTrue(s_Download.isDone);
        }

        public static void CachedBundleAssetsByNameAndType()
        {
            Assert.IsNull(s_Download.error);
            AssetBundle bundle = s_Download.assetBundle;
            Assert.IsNotNull(bundle);
            Assert.AreEqual("Hero", NameOf(bundle.Load("hero", typeof(Object))));
            Assert.IsTrue(bundle.Load("holder", typeof(Transform)) is Transform);
            Assert.IsTrue(Caching.IsVersionCached(s_Download.url, 3));
            bundle.Unload(true);
            s_Download.Dispose();
            s_Download.Dispose();
            try
            {
                bool done = s_Download.isDone;
                Assert.Fail("a disposed download answered " + done);
            }
            catch (NullReferenceException e)
            {
                Assert.AreEqual("WWW class has already been disposed.", e.Message);
            }
            s_Download = null;
        }

        static string Names(Object[] found)
        {
            string[] names = new string[found.Length];
            for (int i = 0; i < found.Length; i++)
                names[i] = found[i].name;
            return string.Join(",", names);
        }

        public static void NullTypesRaise()
        {
            AssertNullReference("(null)", () => Resources.Load("ab", null));
            AssertNullReference("(null)", () => Resources.LoadAll("ab", null));
        }

        static void AssertNullReference(string message, Action action)
        {
            try
            {
                action();
            }
            catch (NullReferenceException e)
            {
                Assert.AreEqual(message, e.Message);
                return;
            }
            Assert.Fail("no NullReferenceException");
        }

        public static void UnknownPathRequestIsDoneAtOnce()
        {
            ResourceRequest request = Resources.LoadAsync("nothing/here");
            Assert.IsTrue(request.isDone);
            Assert.AreEqual(1.0f, request.progress);
            Assert.IsNull(request.asset);
            request.priority = -5;
            Assert.AreEqual(0, request.priority);
            request.priority = 3;
            Assert.AreEqual(3, request.priority);
        }

        public static void StartRequest()
        {
            s_Request = Resources.LoadAsync("ab", typeof(Object));
            Assert.IsFalse(s_Request.isDone);
        }

        public static void FinishRequest()
        {
            Assert.IsTrue(s_Request.isDone);
            Assert.AreEqual(1.0f, s_Request.progress);
            Assert.AreEqual("ab", NameOf(s_Request.asset));
            s_Request = null;
        }

        public static void StartUnload()
        {
            s_Unload = Resources.UnloadUnusedAssets();
            Assert.IsFalse(s_Unload.isDone);
            Assert.IsTrue(Application.isLoadingLevel);
            Assert.IsTrue(s_Unload.allowSceneActivation);
        }

        public static void FinishUnload()
        {
            Assert.IsTrue(s_Unload.isDone);
            Assert.IsFalse(Application.isLoadingLevel);
            s_Unload = null;
        }

        public static void HandleWithoutOperationRaisesGetRef()
        {
            AsyncOperation empty = new AsyncOperation();
            AssertNullReference("GetRef", () => { bool done = empty.isDone; });
            AssertNullReference("GetRef", () => { float progress = empty.progress; });
            AssertNullReference("GetRef", () => { empty.allowSceneActivation = true; });
        }

        public static void UnloadingAssets()
        {
            Resources.UnloadAsset(null);
            Assert.IsNull(Resources.LoadAssetAtPath("Assets/anything.png", typeof(Object)));
            Object doomed = Resources.Load("doomed");
            Assert.IsNotNull(doomed);
            Resources.UnloadAsset(doomed);
            Assert.IsTrue(doomed == null);
        }

        public static void ApplicationFacts()
        {
            Assert.AreEqual("4.6.3f1", Application.norvaVersion);
            Assert.AreEqual(0x04638001, Application.GetNumericNorvaVersion("4.6.3f1"));
            Assert.AreEqual(0x04528001, Application.GetNumericNorvaVersion("4.5.2f1"));
            Assert.AreEqual(0, Application.GetNumericNorvaVersion(""));
            Assert.AreEqual(0x04608000, Application.GetNumericNorvaVersion("4.6"));
            Assert.AreEqual(ThreadPriority.Normal, Application.backgroundLoadingPriority);
            Assert.AreEqual(1.0f, Application.GetStreamProgressForLevel("any"));
            Assert.AreEqual(0, Application.streamedBytes);
            Assert.IsFalse(Application.isEditor);
            Assert.IsFalse(Application.isWebPlayer);
            Assert.IsFalse(Application.webSecurityEnabled);
            Assert.AreEqual("", Application.webSecurityHostUrl);
        }
    
        static AsyncOperation s_Held;
        static AsyncOperation[] s_Loads;

        public static void LoadSecondLevelByIndex()
        {
            Application.LoadLevel(1);
            Assert.IsTrue(Application.isLoadingLevel);
        }

        public static void SecondLevelIsCurrent()
        {
            Assert.AreEqual(1, Application.loadedLevel);
            Assert.AreEqual("Second", Application.loadedLevelName);
            Assert.IsFalse(Application.isLoadingLevel);
        }

        public static void LoadFirstLevelByName()
        {
            Application.LoadLevel("first");
        }

        public static void StartHeldAdditiveLoad()
        {
            s_Held = Application.LoadLevelAdditiveAsync("Second");
            Assert.IsNotNull(s_Held);
            s_Held.allowSceneActivation = false;
            Assert.IsFalse(s_Held.allowSceneActivation);
        }

        public static void HeldLoadReachedNinety()
        {
            Assert.AreEqual(0.9f, s_Held.progress);
        }

        public static void HeldLoadStaysAtNinety()
        {
            Assert.AreEqual(0.9f, s_Held.progress);
            Assert.IsFalse(s_Held.isDone);
            s_Held.allowSceneActivation = true;
        }

        public static void HeldLoadIsDone()
        {
            Assert.IsTrue(s_Held.isDone);
            Assert.AreEqual(1.0f, s_Held.progress);
            s_Held = null;
        }

        public static void QueueThreeLoads()
        {
            s_Loads = new AsyncOperation[3];
            s_Loads[0] = Application.LoadLevelAdditiveAsync(1);
            s_Loads[1] = Application.LoadLevelAdditiveAsync(1);
            s_Loads[2] = Application.LoadLevelAdditiveAsync(1);
            s_Loads[0].priority = 5;
            s_Loads[1].priority = 5;
            s_Loads[2].priority = 7;
        }

        public static void UrgentLoadIsDone()
        {
            Assert.IsTrue(s_Loads[2].isDone);
        }

        public static void OnlyTheUrgentLoadIsDone()
        {
            Assert.IsFalse(s_Loads[0].isDone);
            Assert.IsFalse(s_Loads[1].isDone);
        }

        public static void AllLoadsAreDone()
        {
            foreach (AsyncOperation load in s_Loads)
                Assert.IsTrue(load.isDone);
            s_Loads = null;
        }

        public static void UnknownLevelIsNull()
        {
            Assert.IsNull(Application.LoadLevelAsync("Nowhere"));
            Assert.IsNull(Application.LoadLevelAdditiveAsync(7));
        }

        public static void LevelFacts()
        {
            Assert.AreEqual(2, Application.levelCount);
            Assert.IsTrue(Application.CanStreamedLevelBeLoaded(1));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded(2));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded(-1));
            Assert.IsTrue(Application.CanStreamedLevelBeLoaded("SECOND"));
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded("Third"));
            Assert.AreEqual(0.0f, Application.GetStreamProgressForLevel(-1));
            Assert.AreEqual(1.0f, Application.GetStreamProgressForLevel(0));
            Assert.AreEqual(0.0f, Application.GetStreamProgressForLevel(2));
            Application.DontDestroyOnLoad(null);
        }
    
        static Object s_KeptByStatic;

        public static void HoldAssetInStatic()
        {
            foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(Object)))
                if (found.name == "keptByStatic")
                    s_KeptByStatic = found;
            Assert.IsNotNull(s_KeptByStatic);
        }

        public static void ReleaseAssetInStatic()
        {
            s_KeptByStatic = null;
        }
    }
}
