// The log entries that reach scripts while an action runs, for scenarios that
// check messages (and their log types) next to results. The host takes the log
// hook back afterwards.
using System;
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public static class ScriptLog
    {
        public struct Line
        {
            public LogType type;
            public string message;
            public override string ToString() { return type + ": " + message; }
        }

        static List<Line> s_Lines;

        static void Collect(string message, string stackTrace, LogType type) { s_Lines.Add(new Line { type = type, message = message }); }

        public static List<Line> Lines(Action action)
        {
            List<Line> lines = new List<Line>();
            s_Lines = lines;
            Application.RegisterLogCallback(Collect);
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        public static List<string> During(Action action)
        {
            return Lines(action).ConvertAll(line => line.message);
        }

        // The action logs exactly these messages, in this order.
        public static void Expect(Action action, params string[] messages)
        {
            NUnit.Framework.CollectionAssert.AreEqual(messages, During(action));
        }
    }
}
