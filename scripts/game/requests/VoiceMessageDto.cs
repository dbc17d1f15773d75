// A voice-message record: a message's kind, text, or one part of its recording,
// and the samples of a complete one.
public class VoiceMessageDto : BaseDto
{
    public int MessageId;
    public int KindId;
    public object KindInfo;
    public string Text;
    public int Value;
    public int PartCount;
    public int PartIndex;
    public int StreamKey;
    public float Length;
    public int EncodedLength;
    public int ChunkCount;
    public float[] Samples;
}
