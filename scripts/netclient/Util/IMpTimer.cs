// A one-shot timer: fires its callback once, off the arming thread.
using System;

namespace Mpx.Util
{
    public interface IMpTimer : IDisposable
    {
        void Start(int delayMs, Action callback);
        void Stop();
    }
}
