// The progress of one definition: its count and whether its reward was claimed.
public class ProgressRecord
{
    public int id;
    public int count;
    public int status;

    public bool IsClaimed { get { return status == 1; } }
}
