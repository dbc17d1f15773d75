// The engine's own script exception, raised by internal calls.
namespace NorvaEngine
{
    public class NorvaException : System.Exception
    {
        public NorvaException() {}
        public NorvaException(string message) : base(message) {}
        public NorvaException(string message, System.Exception innerException) : base(message, innerException) {}
    }
}
