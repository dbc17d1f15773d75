// Platform queries that answer no on this platform, so their callers always take
// their ordinary path (a level load goes straight to the asynchronous load).
public static class PlatformGate
{
    public static bool Query1() { return false; }
    public static bool Query2() { return false; }
    public static bool Query3() { return false; }
    public static bool Query4(object argument) { return false; }
    public static bool Query5(object argument) { return false; }
    public static void Command1() { }
}
