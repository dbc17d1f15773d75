// A shop-list request: the list its reply fills and the shop's limit, which the
// limit message shows.
using System.Collections;

public class ShopListDto : BaseDto
{
    public ArrayList list;
    public int limit;
}
