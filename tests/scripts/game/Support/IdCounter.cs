// Sets the request records' id counter, so that a fixture sees its own run of ids.
namespace NorvaEngine.Tests
{
    public static class IdCounter
    {
        static readonly System.Reflection.FieldInfo Counter =
            typeof(BaseDto).GetField("idCounter", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);

        public static void Set(long next) { Counter.SetValue(null, next); }
    }
}
