// One speech-recognition result; current when its stamp is the last one sent.
public class SpeechResult
{
    public string status;
    public string text;
    public float volume;
    public string stamp;
    public bool current;
}
