// The kinds of remote notification the game registers for (the platform's bits).
using System;

namespace NorvaEngine
{
    [Flags]
    public enum RemoteNotificationType
    {
        None = 0,
        Badge = 1,
        Sound = 2,
        Alert = 4
    }
}
