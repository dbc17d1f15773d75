// The scene window's voice-message handlers in their least form: each logs what
// it was handed and keeps the last record.
public static class VoiceMessageWindow
{
    public static VoiceMessageDto LastKind;
    public static VoiceMessageDto LastText;
    public static VoiceMessageDto LastComplete;

    public static void OnKind(BaseDto record)
    {
        LastKind = (VoiceMessageDto)record;
        LogUtil.Log("voice kind ", LastKind.MessageId, " ", LastKind.KindId);
    }

    public static void OnText(BaseDto record)
    {
        LastText = (VoiceMessageDto)record;
        LogUtil.Log("voice text ", LastText.MessageId);
    }

    public static void OnComplete(BaseDto record)
    {
        LastComplete = (VoiceMessageDto)record;
        LogUtil.Log("voice message ", LastComplete.MessageId, " of ", LastComplete.Samples.Length, " samples");
    }
}
