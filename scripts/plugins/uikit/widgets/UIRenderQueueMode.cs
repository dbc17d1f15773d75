// How a panel's batches get their render queues.
public enum UIRenderQueueMode
{
    Stacked = 0,
    FromStart = 1,
    SingleQueue = 2,
}
