// The script side of the game's native plug-in bridge: every command is one JSON
// text whose "method" member names it, handed to the two functions the executable
// exports. The label of a call is for the caller's logs and is not sent.
using System.Runtime.InteropServices;

public static class NativeToolkit
{
    [DllImport("__Internal")]
    static extern void nativeBingding(string json);

    // The answer is a heap block of the executable, which the runtime copies into
    // a script text and frees.
    [DllImport("__Internal")]
    static extern string nativeBingdingRet(string json);

    public static void SendCommand(string label, string json) { nativeBingding(json); }

    public static string SendCommandForResult(string label, string json) { return nativeBingdingRet(json); }
}
