// The speech-recognition plug-in: its replies carry a sub-command under "cmd"
// and need no filed record.
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

public class SpeechAdapter : PayingChannelAdapter
{
    public const string CommandKey = "cmd";
    public const string ResultCommand = "result";
    public const string WaitCommand = "wait";
    public const string VolumeCommand = "volume";
    public const string IdleCommand = "idle";
    const string WaitLine = "speech: waited";

    static Dictionary<string, int> cases;

    // The last recognition result, for the voice-message windows.
    public static SpeechResult LastResult;
    public static float LastVolume;

    public override void OnNativeReply(ParamObject reply)
    {
        if (cases == null)
            cases = new Dictionary<string, int> { { ResultCommand, 0 }, { WaitCommand, 1 }, { VolumeCommand, 2 }, { IdleCommand, 3 } };
        string command = reply.GetResult<string>(CommandKey);
        int kind;
        if (command == null || !cases.TryGetValue(command, out kind))
            return;
        switch (kind)
        {
            case 0:
                LastResult = new SpeechResult {
                    status = reply.GetResult<string>(GameProtocolTable.NativeStatusKey), text = reply.GetResult<string>("text"),
                    volume = reply.GetResult("avgVolume", 0f), stamp = reply.GetResult<string>("time_stamp"),
                };
                LastResult.current = LastResult.stamp == DeviceService.lastStamp;
                break;
            case 1: AppContext.GetManager().StartCoroutine(LogAfterWait()); break;
            case 2: LastVolume = reply.GetResult("volume", 0f); break;
        }
    }

    static IEnumerator LogAfterWait()
    {
        yield return new WaitForSeconds(1f);
        LogUtil.Log(WaitLine);
    }

    public override ParamObject BuildPayParams(PayInfo order) { return null; }
}
