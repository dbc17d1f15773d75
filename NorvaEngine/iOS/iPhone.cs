// Facts and services of the device that the general classes do not hold: the
// generation, the no-backup mark on files, the vendor and advertising
// identifiers, and wrappers of the platform's error and notification objects.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    public sealed class iPhone
    {
        public static extern iPhoneGeneration generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Keeps the file out of the device's backups.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNoBackupFlag(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetNoBackupFlag(string path);

        // "" where the platform has none.
        public static extern string vendorIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string advertisingIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool advertisingTrackingEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [DllImport("__Internal")]
        static extern IntPtr NorvaNSObject_RetainObject(IntPtr obj);

        [DllImport("__Internal")]
        static extern void NorvaNSObject_ReleaseObject(IntPtr obj);

        [DllImport("__Internal")]
        static extern int NorvaNSError_Code(IntPtr errorObj);

        [DllImport("__Internal")]
        static extern IntPtr NorvaNSError_Description(IntPtr errorObj);

        [DllImport("__Internal")]
        static extern IntPtr NorvaNSError_Reason(IntPtr errorObj);

        [DllImport("__Internal")]
        static extern IntPtr NorvaNSNotification_Name(IntPtr notificationObj);

        // A platform error handed to scripts, kept alive while the wrapper lives.
        public sealed class NSError
        {
            IntPtr m_Ptr;

            NSError(IntPtr ptr)
            {
                m_Ptr = ptr;
                NorvaNSObject_RetainObject(ptr);
            }

            ~NSError() { NorvaNSObject_ReleaseObject(m_Ptr); }

            public static NSError Create(IntPtr ptr) { return ptr == IntPtr.Zero ? null : new NSError(ptr); }

            public int code { get { return NorvaNSError_Code(m_Ptr); } }
            public string description { get { return Marshal.PtrToStringAnsi(NorvaNSError_Description(m_Ptr)); } }
            public string reason { get { return Marshal.PtrToStringAnsi(NorvaNSError_Reason(m_Ptr)); } }
        }

        // A platform notification handed to scripts, kept alive while the wrapper lives.
        public sealed class NSNotification
        {
            IntPtr m_Ptr;

            NSNotification(IntPtr ptr)
            {
                m_Ptr = ptr;
                NorvaNSObject_RetainObject(ptr);
            }

            ~NSNotification() { NorvaNSObject_ReleaseObject(m_Ptr); }

            public static NSNotification Create(IntPtr ptr) { return ptr == IntPtr.Zero ? null : new NSNotification(ptr); }

            public string name { get { return Marshal.PtrToStringAnsi(NorvaNSNotification_Name(m_Ptr)); } }
        }
    }
}
