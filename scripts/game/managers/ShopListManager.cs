// The shop-list manager in its least form: the post its throttled requests go
// through, which hands them to the service's send.
public class ShopListManager
{
    public int Posted;

    public static ShopListManager Instance { get { return ManagerSingleton<ShopListManager>.Instance; } }

    public void Post(BaseDto record, BaseService service)
    {
        Posted++;
        service.SendRequest(record);
    }
}
