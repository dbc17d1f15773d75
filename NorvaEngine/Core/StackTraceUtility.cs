// Turns the runtime's stack traces into the engine's log format: one line per
// frame, "Type:Method (Parameters) (at file:line)", with the runtime's and the
// engine's own frames filtered out. The engine calls these members by name.
using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace NorvaEngine
{
    public static class StackTraceUtility
    {
        static string projectFolder = "";

        const string kLineSeparator = "\n";
        const string kDescriptionSeparator = ": ";
        const string kRethrow = "Rethrow as ";
        const string kLocationPrefix = " (at ";
        const string kLocationClose = ")";

        // Namespaces whose frames count as system frames.
        static readonly string[] s_SystemPrefixes = {
            "System.", "Mono.", "NorvaEngine.StackTraceUtility", "NorvaEngine.SetupCoroutine", "NorvaEngine.Debug", "NorvaEngineInternal.",
        };

        internal static void SetProjectFolder(string folder) { projectFolder = folder; }

        public static string ExtractStackTrace()
        {
            return FormatFrames(new StackTrace(1, true));
        }

        public static string ExceptionToText(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kLineSeparator + stackTrace;
        }

        internal static void ExtractStringFromExceptionInternal(object exception, out string message, out string stackTrace)
        {
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            Exception current = exception as Exception;
            if (current == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");
            StringBuilder builder = new StringBuilder(current.StackTrace == null ? 512 : current.StackTrace.Length * 2);
            message = "";
            string trace = "";
            while (current != null)
            {
                trace = trace.Length == 0 ? current.StackTrace : current.StackTrace + kLineSeparator + trace;
                string description = current.GetType().Name;
                if (current.Message != null && current.Message.Trim().Length != 0)
                    description = description + kDescriptionSeparator + current.Message;
                message = description;
                if (current.InnerException != null)
                    trace = kRethrow + description + kLineSeparator + trace;
                current = current.InnerException;
            }
            builder.Append(trace + kLineSeparator);
            builder.Append(FormatFrames(new StackTrace(1, true)));
            stackTrace = WithoutMessageDispatchFrames(builder.ToString());
        }

        // The frames of the managed message sender, between a receiver and the script
        // that sent the message, are left out as a call made by the engine would be.
        static string WithoutMessageDispatchFrames(string text)
        {
            if (text.IndexOf("NorvaEngine.MessageDispatch", StringComparison.Ordinal) < 0)
                return text;
            string[] lines = text.Split('\n');
            StringBuilder kept = new StringBuilder(text.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i].TrimStart();
                if (line.StartsWith("NorvaEngine.MessageDispatch", StringComparison.Ordinal) ||
                    line.StartsWith("at NorvaEngine.MessageDispatch", StringComparison.Ordinal))
                    continue;
                kept.Append(lines[i]);
                if (i < lines.Length - 1)
                    kept.Append('\n');
            }
            return kept.ToString();
        }

        internal static string PostprocessStacktrace(string text, bool stripInternalFrames)
        {
            if (text == null)
                return "";
            string[] lines = text.Split('\n');
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();
            StringBuilder builder = new StringBuilder(text.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n' || line.StartsWith("(wrapper "))
                    continue;
                if (stripInternalFrames && line.StartsWith("NorvaEngine.SetupCoroutine:InvokeMember"))
                    break;
                // The engine's update loop, below every script call it makes.
                if (line.StartsWith("at NorvaEngine.ScriptUpdateDispatch.") || line.StartsWith("NorvaEngine.ScriptUpdateDispatch:"))
                    break;
                if (stripInternalFrames && i < lines.Length - 1 && IsSystemFrameLine(line))
                {
                    if (IsSystemFrameLine(lines[i + 1]))
                        continue;
                    int location = line.IndexOf(kLocationPrefix);
                    if (location != -1)
                        line = line.Substring(0, location);
                }
                if (line.IndexOf("StackTraceUtility:") != -1 || line.IndexOf("NorvaEngine.Debug:Internal_Log") != -1 ||
                    line.IndexOf("at NorvaEngine.Debug.Internal_Log") != -1)
                    continue;
                if (stripInternalFrames && line.StartsWith("NorvaEngine.Debug:") && line.EndsWith("]"))
                    continue;
                if (line.StartsWith("at "))
                    line = line.Substring(3);
                int address = line.IndexOf("[0x");
                if (address != -1)
                {
                    int end = line.IndexOf("]", address);
                    if (end > address)
                        line = line.Remove(address, end - address + 1);
                }
                line = line.Replace(" in <filename unknown>:0", "");
                if (projectFolder.Length != 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');
                int inFile = line.LastIndexOf("  in ");
                if (inFile != -1)
                {
                    line = line.Remove(inFile, 5);
                    line = line.Insert(inFile, kLocationPrefix);
                    line = line + kLocationClose;
                }
                builder.Append(line).Append(kLineSeparator);
            }
            return builder.ToString();
        }

        internal static string FormatFrames(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                if (!string.IsNullOrEmpty(type.Namespace))
                    builder.Append(type.Namespace).Append(".");
                builder.Append(type.Name).Append(":").Append(method.Name).Append(" (");
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(", ");
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(")");
                string file = frame.GetFileName();
                if (file != null && !(type.Name == "Debug" && type.Namespace == "NorvaEngine"))
                {
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder))
                        file = file.Substring(projectFolder.Length);
                    builder.Append(kLocationPrefix).Append(file).Append(":").Append(frame.GetFileLineNumber()).Append(kLocationClose);
                }
                builder.Append(kLineSeparator);
            }
            return builder.ToString();
        }

        internal static bool IsSystemFrameLine(object name)
        {
            string text = (string)name;
            foreach (string prefix in s_SystemPrefixes)
                if (text.StartsWith(prefix))
                    return true;
            return false;
        }
    }
}
