// The module's set-if-changed setters: a new value is stored only when it
// differs (values by equality, references by identity, colours channel by
// channel), and the caller marks dirty only then.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    internal static class ChangedValue
    {
        public static bool Set(ref Color current, Color value)
        {
            if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
                return false;
            current = value;
            return true;
        }

        public static bool Set<T>(ref T current, T value) where T : struct
        {
            if (EqualityComparer<T>.Default.Equals(current, value))
                return false;
            current = value;
            return true;
        }

        public static bool SetReference<T>(ref T current, T value) where T : class
        {
            if (ReferenceEquals(current, value))
                return false;
            current = value;
            return true;
        }
    }
}
