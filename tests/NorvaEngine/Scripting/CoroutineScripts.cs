// Scripts that run coroutines and record each resumption.
using System.Collections;
using NorvaEngine;

namespace ScriptTests
{
    public class Coroutines : MonoBehaviour
    {
        public Coroutine Last;

        public IEnumerator YieldNull()
        {
            CallLog.Add("null:1");
            yield return null;
            CallLog.Add("null:2");
        }

        public IEnumerator Seconds(float seconds)
        {
            CallLog.Add("seconds:1");
            yield return new WaitForSeconds(seconds);
            CallLog.Add("seconds:2");
        }

        public IEnumerator Fixed()
        {
            CallLog.Add("fixed:1");
            yield return new WaitForFixedUpdate();
            CallLog.Add("fixed:2");
        }

        public IEnumerator EndOfFrame()
        {
            CallLog.Add("end:1");
            yield return new WaitForEndOfFrame();
            CallLog.Add("end:2");
        }

        public IEnumerator WaitOperation(AsyncOperation operation)
        {
            CallLog.Add("op:1");
            yield return operation;
            CallLog.Add("op:2");
            yield return null;
            CallLog.Add("op:3");
        }

        // The address comes from the test, which serves it from a loopback server.
        public IEnumerator Download()
        {
            WWW download = new WWW(System.Environment.GetEnvironmentVariable("NORVA_TEST_DOWNLOAD_URL"));
            CallLog.Add("download:1");
            yield return download;
            CallLog.Add("download:" + download.isDone + ":" + download.text);
            download.Dispose();
        }

        public IEnumerator DisposedDownload()
        {
            WWW download = new WWW(System.Environment.GetEnvironmentVariable("NORVA_TEST_DOWNLOAD_URL"));
            download.Dispose();
            CallLog.Add("disposed:1");
            yield return download;
            CallLog.Add("disposed:2");
        }

        public IEnumerator Finishes()
        {
            CallLog.Add("finishes");
            yield break;
        }

        public IEnumerator Inner()
        {
            CallLog.Add("inner:1");
            yield return null;
            CallLog.Add("inner:2");
        }

        public IEnumerator Outer()
        {
            CallLog.Add("outer:1");
            yield return StartCoroutine(Inner());
            CallLog.Add("outer:2");
        }

        // Yields a coroutine that finished meanwhile: resumes within the same step.
        public IEnumerator WaitsForFinished()
        {
            Coroutine inner = StartCoroutine(Inner());
            yield return null;
            CallLog.Add("waits:1");
            yield return inner;
            CallLog.Add("waits:2");
        }

        public IEnumerator Waiter(Coroutine target)
        {
            CallLog.Add("waiter:1");
            yield return target;
            CallLog.Add("waiter:2");
        }

        public IEnumerator Looping(string tag)
        {
            for (int i = 0; ; ++i)
            {
                CallLog.Add(tag + ":" + i);
                yield return null;
            }
        }

        public IEnumerator Throws()
        {
            CallLog.Add("throws:1");
            yield return null;
            throw new System.InvalidOperationException("step failed");
        }

        // Scenarios started from the tests.
        public void StartTwoWaiters()
        {
            Coroutine target = StartCoroutine(Looping("target"));
            StartCoroutine(Waiter(target));
            StartCoroutine(Waiter(target));
        }

        public void Named(string name) { Last = StartCoroutine(name); }
        public void NamedWith(string name, object value) { Last = StartCoroutine(name, value); }
        public void Loop(string tag) { Last = StartCoroutine(Looping(tag)); }
        public void StartOuter() { StartCoroutine(Outer()); }
        public void StartWaitsForFinished() { StartCoroutine(WaitsForFinished()); }
        public void StopNamed(string name) { StopCoroutine(name); }
        public void StopLast() { StopCoroutine(Last); }
        public void StopAll() { StopAllCoroutines(); }
        public string StartTwice()
        {
            try { StartCoroutine((IEnumerator)null); return "no exception"; }
            catch (System.NullReferenceException e) { return "NullReferenceException:" + e.Message; }
        }

        public void StartFinishing() { Last = StartCoroutine(Finishes()); CallLog.Add(Last == null ? "null handle" : "handle"); }
    }

    public class StartCoroutineScript : MonoBehaviour
    {
        IEnumerator Start()
        {
            CallLog.Add(this, "Start:1");
            yield return null;
            CallLog.Add(this, "Start:2");
        }
    }
}
