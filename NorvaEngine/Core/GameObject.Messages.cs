// Calls of a method by name on the script components of a game object, of its
// ancestors or of its whole child hierarchy.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public partial class GameObject
    {
        // Made in managed code: receivers are called through delegates bound once. The
        // options have no effect.
        public void SendMessage(string methodName, object value, SendMessageOptions options)
        {
            MessageDispatch.Send(this, 0, methodName, value);
        }
        public void SendMessage(string methodName, object value) { MessageDispatch.Send(this, 0, methodName, value); }
        public void SendMessage(string methodName) { MessageDispatch.Send(this, 0, methodName, null); }
        public void SendMessage(string methodName, SendMessageOptions options) { MessageDispatch.Send(this, 0, methodName, null); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        public void SendMessageUpwards(string methodName, object value) { SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName) { SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, SendMessageOptions options) { SendMessageUpwards(methodName, null, options); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);
        public void BroadcastMessage(string methodName, object parameter) { BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName) { BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, SendMessageOptions options) { BroadcastMessage(methodName, null, options); }
    }
}
