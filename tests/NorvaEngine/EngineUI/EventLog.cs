// The lines the test handlers log, as "name:event".
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public static class EventLog
    {
        public static readonly List<string> Lines = new List<string>();
        public static string Text() { return string.Join(",", Lines.ToArray()); }
    }
}
