// What the rich-text fixtures share: a sink that keeps the package's messages,
// the console device's lines captured, and the package's defaults restored.
using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using RichMarkup;

namespace NorvaEngine.Tests
{
    public abstract class RichTextFixture
    {
        protected sealed class KeptSink : LogSink
        {
            public readonly List<string> Lines = new List<string>();
            public override void Write(RichMarkup.LogLevel level, string message) { Lines.Add(level + ": " + message); }
        }

        protected KeptSink Messages;
        StringWriter console;
        TextWriter previousOut;

        [SetUp]
        public void InstallDefaults()
        {
            Messages = new KeptSink();
            RichTextConfig.SetSink(Messages);
            previousOut = Console.Out;
            console = new StringWriter();
            Console.SetOut(console);
            RichTextConfig.Device = new ConsoleDevice();
        }

        [TearDown]
        public void RestoreOutput()
        {
            Console.SetOut(previousOut);
            RichTextConfig.SetSink(new ConsoleLogSink());
        }

        // The console lines written since the last call.
        protected string[] ConsoleLines()
        {
            string text = console.ToString();
            console.GetStringBuilder().Length = 0;
            return text.Split(new[] { Environment.NewLine }, StringSplitOptions.RemoveEmptyEntries);
        }

        protected static CompiledText Compile(string markup, int width)
        {
            CompiledText compiled = RichTextConfig.GetCompiledText();
            compiled.Compile(markup, width);
            return compiled;
        }

        // Every chunk as "text@x,y,w,h" line by line, lines joined by " | ".
        protected static string Layout(CompiledText compiled)
        {
            var lines = new List<string>();
            foreach (LayoutLine line in compiled.Builder.Lines)
            {
                var chunks = new List<string>();
                foreach (LayoutChunk chunk in line.Chunks)
                    chunks.Add((chunk is TextChunk ? ((TextChunk)chunk).Text : chunk.GetType().Name) + "@" + chunk.X + "," + chunk.Y + "," +
                               chunk.Width + "," + chunk.Height);
                lines.Add(string.Join(" ", chunks.ToArray()));
            }
            return string.Join(" | ", lines.ToArray());
        }
    }
}
