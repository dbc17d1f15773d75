// The shop-list manager in its least form: the post its throttled requests go
// through, which hands them to the service's send.
public class ShopListManager
{
    static ShopListManager instance;
    static readonly object instanceLock = new object();

    public int Posted;

    public static ShopListManager Instance
    {
        get
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new ShopListManager();
                return instance;
            }
        }
    }

    public void Post(BaseDto record, BaseService service)
    {
        Posted++;
        service.SendRequest(record);
    }
}
