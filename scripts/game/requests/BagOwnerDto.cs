// A bag request: whose items are meant (a user id in decimal) and which item.
public class BagOwnerDto : BaseDto
{
    public string ownerId = "";
    public string itemId = "";
}
