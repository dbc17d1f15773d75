// The scripts' door to the engine log; the drawing and console members are
// inert in this player.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Debug
    {
        // Logged in place of a null message.
        const string kNullMessage = "Null";

        static string Text(object message) { return message != null ? message.ToString() : kNullMessage; }

        public static void Log(object message) { Internal_Log(0, Text(message), null); }
        public static void Log(object message, Object context) { Internal_Log(0, Text(message), context); }
        public static void LogWarning(object message) { Internal_Log(1, message.ToString(), null); }
        public static void LogWarning(object message, Object context) { Internal_Log(1, message.ToString(), context); }
        public static void LogError(object message) { Internal_Log(2, Text(message), null); }
        public static void LogError(object message, Object context) { Internal_Log(2, message.ToString(), context); }
        public static void LogException(Exception exception) { Internal_LogException(exception, null); }
        public static void LogException(Exception exception, Object context) { Internal_LogException(exception, context); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(int level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object obj);

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration) { DrawLine(start, end, color, duration, true); }
        public static void DrawLine(Vector3 start, Vector3 end, Color color) { DrawLine(start, end, color, 0f, true); }
        public static void DrawLine(Vector3 start, Vector3 end) { DrawLine(start, end, Color.white, 0f, true); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
        {
            DrawLine(start, start + dir, color, duration, depthTest);
        }

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration) { DrawRay(start, dir, color, duration, true); }
        public static void DrawRay(Vector3 start, Vector3 dir, Color color) { DrawRay(start, dir, color, 0f, true); }
        public static void DrawRay(Vector3 start, Vector3 dir) { DrawRay(start, dir, Color.white, 0f, true); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Break();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DebugBreak();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearDeveloperConsole();

        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void OpenConsoleFile();
    }
}
