// A request of a record kept in the local record cache, under its key.
public class RecordCacheDto : BaseDto
{
    public string recordKey;
}
