// Test stand-in for the managed stack-trace helpers the engine calls back.
using System;
using System.Diagnostics;
using System.Text;

namespace NorvaEngine
{
    public static class StackTraceUtility
    {
        static string s_ProjectFolder = "";
        static bool s_FailPostprocess;

        public static string ProjectFolder { get { return s_ProjectFolder; } }
        public static void SetFailPostprocess(bool fail) { s_FailPostprocess = fail; }

        internal static void SetProjectFolder(string folder) { s_ProjectFolder = folder; }

        internal static string PostprocessStacktrace(string trace, bool stripEngineInternals)
        {
            if (s_FailPostprocess)
                throw new InvalidOperationException("postprocess failed");
            return trace;
        }

        internal static void ExtractStringFromExceptionInternal(object exception, out string message, out string stackTrace)
        {
            Exception e = (Exception)exception;
            message = e.GetType().Name + ": " + e.Message;
            StringBuilder text = new StringBuilder();
            foreach (StackFrame frame in new StackTrace(e, true).GetFrames() ?? new StackFrame[0])
            {
                var method = frame.GetMethod();
                text.Append(method.DeclaringType.FullName).Append(':').Append(method.Name).Append(" ()");
                if (!string.IsNullOrEmpty(frame.GetFileName()))
                    text.Append(" (at ").Append(frame.GetFileName()).Append(':').Append(frame.GetFileLineNumber()).Append(')');
                text.Append('\n');
            }
            stackTrace = text.ToString();
        }

        public static string ExtractStackTrace() { return new StackTrace(1, true).ToString(); }
    }

    public static class UnhandledExceptionHandler
    {
        public static int Registrations;
        static void RegisterUECatcher() { Registrations++; }
    }
}
