// The class library's console output, sent to the engine's console output. The
// writer keeps no buffer: the base writer turns every write into one of the two
// overrides.
using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace NorvaEngine
{
    public sealed class NorvaLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToNorvaLog(string s);

        // Called by the engine once the script assemblies are loaded.
        public static void Init() { Console.SetOut(new NorvaLogWriter()); }

        public override Encoding Encoding { get { return Encoding.UTF8; } }

        public override void Write(char value) { WriteStringToNorvaLog(value.ToString()); }

        public override void Write(string s) { WriteStringToNorvaLog(s); }
    }
}
