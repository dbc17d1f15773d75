// Calls that only mean something in the editor: in the player they ignore their
// arguments and give fixed answers.
namespace NorvaEngine
{
    public class PlayerStubs
    {
        public static object FindAsset(string path, System.Type type) { return null; }

        public static bool IsPersistent(Object target) { return false; }

        public static string GetAssetPath(Object target) { return null; }

        public static bool SetDirty(Object target, bool dirty) { return true; }

        public static bool Ping(Object target, int row, bool select) { return true; }
    }
}
