// The kinds of local notification the game registers for (the platform's bits).
using System;

namespace NorvaEngine
{
    [Flags]
    public enum LocalNotificationType
    {
        None = 0,
        Badge = 1,
        Sound = 2,
        Alert = 4
    }
}
