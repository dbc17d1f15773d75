// The engine log entries that reach scripts while an action runs, with their log
// types, for the game scripts' fixtures.
using System;
using System.Collections.Generic;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    public static class EngineLogLines
    {
        public struct Line
        {
            public LogType type;
            public string message;
            public override string ToString() { return type + ": " + message; }
        }

        static List<Line> s_Lines;

        static void Collect(string message, string stackTrace, LogType type)
        {
            s_Lines.Add(new Line { type = type, message = message });
        }

        public static List<Line> During(Action action)
        {
            var lines = new List<Line>();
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
    }
}
