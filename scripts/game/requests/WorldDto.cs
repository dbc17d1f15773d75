// A world request: the owner and entry an entry action means, and for the refresh
// reply the text it sets and where that text comes from.
public class WorldDto : BaseDto
{
    public int ownerId;
    public int entryId;
    public UITextWidget target;
    public UITextInput firstSource;
    public UITextInput secondSource;
    public string fallbackText;
}
