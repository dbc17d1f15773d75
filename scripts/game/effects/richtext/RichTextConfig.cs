// The package's one configuration: the device everything draws through, the
// log sink, and the defaults of the markup and of link objects.
namespace RichMarkup
{
    public static class RichTextConfig
    {
        public static RenderDevice Device = new ConsoleDevice();
        public static LogSink Sink = new ConsoleLogSink();
        public static HtColor DefaultColor = HtColor.NamedColors[7];
        public static HtColor LinkHoverColor = HtColor.NamedColors[11];
        public static float LinkPressedFactor = 0.6f;
        public static string LinkMessage = MarkupLiterals.LinkMessage;
        public static string DefaultFace = MarkupLiterals.DefaultFace;
        public static int DefaultSize = 16;
        public static HtColor LinkColor = HtColor.NamedColors[3];

        public static void SetDevice(RenderDevice device)
        {
            if (Device != null)
                Device.Update();
            Device = device;
        }

        public static void SetSink(LogSink sink) { Sink = sink; }

        public static CompiledText GetCompiledText() { return ObjectPool<CompiledText>.Take(); }

        public static void Log(LogLevel level, string format, params object[] arguments)
        {
            LogSink sink = Sink;
            if (sink == null)
                return;
            string message = arguments == null || arguments.Length == 0
                ? format
                : string.Format(System.Globalization.CultureInfo.InvariantCulture, format, arguments);
            sink.Write(level, message);
        }
    }
}
