// A push notification the application received; read only.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class RemoteNotification
    {
        // The native record; only the internal calls read and write it.
#pragma warning disable 169
        IntPtr notificationHandle;
#pragma warning restore 169

        public RemoteNotification() {}

        ~RemoteNotification() { Destroy(); }

        public extern string alertBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool hasAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int applicationIconBadgeNumber
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string soundName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern IDictionary userInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();
    }
}
