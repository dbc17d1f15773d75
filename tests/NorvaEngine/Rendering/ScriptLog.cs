// The log entries that reach scripts while an action runs, for scenarios that
// check messages next to results. The host takes the log hook back afterwards.
using System;
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public static class ScriptLog
    {
        static List<string> s_Messages;

        static void Collect(string message, string stackTrace, LogType type) { s_Messages.Add(message); }

        public static List<string> During(Action action)
        {
            List<string> messages = new List<string>();
            s_Messages = messages;
            Application.RegisterLogCallback(Collect);
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return messages;
        }

        // The action logs exactly these messages, in this order.
        public static void Expect(Action action, params string[] messages)
        {
            NUnit.Framework.CollectionAssert.AreEqual(messages, During(action));
        }
    }
}
