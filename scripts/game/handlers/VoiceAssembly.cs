// The parts of one recorded stream received so far, in the order they arrived.
public class VoiceAssembly
{
    public float[] samples = new float[0];
    public readonly bool[] received;
    public readonly int value;
    public readonly int partCount;

    // A negative count from the server makes a stream that cannot complete.
    public VoiceAssembly(int value, int partCount)
    {
        this.value = value;
        this.partCount = partCount;
        received = new bool[partCount < 0 ? 0 : partCount];
    }

    // True once every part is in. A part index the stream does not have changes
    // nothing and completes nothing.
    public bool AddPart(int index, float[] part)
    {
        if (index < 0 || index >= received.Length)
            return false;
        received[index] = true;
        var joined = new float[samples.Length + part.Length];
        samples.CopyTo(joined, 0);
        part.CopyTo(joined, samples.Length);
        samples = joined;
        foreach (bool done in received)
            if (!done)
                return false;
        return true;
    }
}
