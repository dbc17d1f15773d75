// One row of the progress panel: a definition with its progress record.
public class ProgressTaskItem
{
    public ProgressDefinition definition;
    public ProgressRecord record;
    public int id;
    public object rewardConfig;
}
