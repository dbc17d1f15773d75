// Scripts whose methods are called by name: invokes and messages.
using System.Collections;
using NorvaEngine;

namespace ScriptTests
{
    public class Invoked : MonoBehaviour
    {
        void Ping() { CallLog.Add(this, "Ping"); }
        void Pong() { CallLog.Add(this, "Pong"); }
        static void StaticPing() { CallLog.Add("StaticPing"); }
        void Thrower() { throw new System.InvalidOperationException("invoked failed"); }

        public string TryRepeat(string name, float rate)
        {
            try { InvokeRepeating(name, 0.0f, rate); return "ok"; }
            catch (System.Exception e) { return e.GetType().Name + ":" + e.Message; }
        }
        public void Later(string name, float time) { Invoke(name, time); }
        public void Repeat(string name, float time, float rate) { InvokeRepeating(name, time, rate); }
        public void Cancel(string name) { CancelInvoke(name); }
        public void CancelAll() { CancelInvoke(); }
        public bool Pending(string name) { return IsInvoking(name); }
        public bool AnyPending() { return IsInvoking(); }
    }

    public class Receiver : MonoBehaviour
    {
        void Hello() { CallLog.Add(this, "Hello"); }
        void TakesFloat(float value) { CallLog.Add(this, "TakesFloat(" + value.ToString("R", System.Globalization.CultureInfo.InvariantCulture) + ")"); }
        void TakesInt(int value) { CallLog.Add(this, "TakesInt(" + value + ")"); }
        void TakesDouble(double value) { CallLog.Add(this, "TakesDouble(" + value.ToString("R", System.Globalization.CultureInfo.InvariantCulture) + ")"); }
        void TakesString(string value) { CallLog.Add(this, "TakesString(" + value + ")"); }
        void TakesObject(object value) { CallLog.Add(this, "TakesObject(" + value + ")"); }
        void TakesVector(Vector3 value) { CallLog.Add(this, "TakesVector(" + value.x + ")"); }
        void TakesTwo(int a, int b) { CallLog.Add(this, "TakesTwo"); }
        void DestroysSelf() { CallLog.Add(this, "DestroysSelf"); TestNative.DestroyNow(gameObject); }
        void Deactivates() { CallLog.Add(this, "Deactivates"); gameObject.SetActive(false); }
        IEnumerator Routine() { CallLog.Add(this, "Routine:1"); yield return null; CallLog.Add(this, "Routine:2"); }
        void Throws() { CallLog.Add(this, "Throws"); throw new System.InvalidOperationException("receiver failed"); }
    }

    public class SecondReceiver : MonoBehaviour
    {
        void Hello() { CallLog.Add(this, "Hello2"); }
        void Deactivates() { CallLog.Add(this, "Deactivates2"); }
        void DestroysSelf() { CallLog.Add(this, "DestroysSelf2"); }
        void Throws() { CallLog.Add(this, "Throws2"); }
        void Relays() { CallLog.Add(this, "Relays2"); }
        void Adds() { CallLog.Add(this, "Adds2"); }
        void DestroysItself() { CallLog.Add(this, "DestroysItself2"); }
        void AddsElsewhere() { CallLog.Add(this, "AddsElsewhere2"); }
        void DestroysOther() { CallLog.Add(this, "DestroysOther2"); }
    }

    // Destroys the named child of its parent when the broadcast reaches it.
    public class DestroysSibling : MonoBehaviour
    {
        public GameObject Victim;
        void Hello() { CallLog.Add(this, "Hello"); if (Victim != null) TestNative.DestroyNow(Victim); }
    }

    // Changes the components of its game object while a message walks them.
    public class ChangesComponents : MonoBehaviour
    {
        public MonoBehaviour Victim;
        public GameObject Other;
        void Hello() { CallLog.Add(this, "Hello"); if (Victim != null) TestNative.DestroyNow(Victim); }
        void Adds() { CallLog.Add(this, "Adds"); gameObject.AddComponent<SecondReceiver>(); }
        // Another game object changed: this one's walk goes on.
        void AddsElsewhere() { CallLog.Add(this, "AddsElsewhere"); Other.AddComponent<SecondReceiver>(); }
        void DestroysOther() { CallLog.Add(this, "DestroysOther"); TestNative.DestroyNow(Other); }
        void DestroysItself() { CallLog.Add(this, "DestroysItself"); TestNative.DestroyNow(this); }
        // A send from inside a receiver, then the outer send goes on.
        void Relays() { CallLog.Add(this, "Relays"); gameObject.SendMessage("Hello", null, SendMessageOptions.DontRequireReceiver); }
    }

    // Scenarios that send from script code.
    public static class Senders
    {
        public static void FromComponent(Component from, string name, object value) { from.SendMessage(name, value); }
        public static void Send(GameObject target, string name, object value, SendMessageOptions options)
        {
            target.SendMessage(name, value, options);
        }
        public static void Upwards(Component from, string name) { from.SendMessageUpwards(name); }
        public static void Broadcast(GameObject root, string name) { root.BroadcastMessage(name, SendMessageOptions.DontRequireReceiver); }
    }
}

namespace ScriptTests
{
    // Engine messages delivered through the message system.
    public class EngineMessages : NorvaEngine.MonoBehaviour
    {
        static string Text(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }

        void OnBecameVisible() { CallLog.Add(this, "OnBecameVisible"); }
        void OnWillRenderObject() { CallLog.Add(this, "OnWillRenderObject"); }
        void OnJointBreak(float force) { CallLog.Add(this, "OnJointBreak(" + Text(force) + ")"); }
        void OnLevelWasLoaded(int level) { CallLog.Add(this, "OnLevelWasLoaded(" + level + ")"); }
        void OnApplicationPause(bool paused) { CallLog.Add(this, "OnApplicationPause(" + paused + ")"); }
        void OnCollisionStay(object collision) {}
    }
}
