// A script that keeps, in arrival order, every text native code sends to its
// "NativeCallBack" method, with the name of the object it sits on.
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public class NativeReceiver : MonoBehaviour
    {
        public static readonly List<string> Received = new List<string>();

        void NativeCallBack(string text) { Received.Add(gameObject.name + ":" + text); }
    }
}
