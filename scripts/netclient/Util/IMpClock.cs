// Time and one-shot timers of the multiplayer client, replaceable by tests.
using System;

namespace Mpx.Util
{
    public interface IMpClock
    {
        DateTime Now { get; }
        IMpTimer CreateTimer();
    }
}
