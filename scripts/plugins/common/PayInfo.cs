// The pay order the shop hands to the purchase adapters: texts start empty, never null.
public class PayInfo
{
    public string productId;
    public string productName;
    public string productDescription;
    public string orderId;
    public string userId;
    public string userName;
    public string serverId;
    public string serverName;
    public string roleId;
    public string currency;
    public string notifyUrl;
    public string extra;
    public float price;
    public float originalPrice;
    public int count;
    public bool isTest;

    public PayInfo()
    {
        productId = "";
        productName = "";
        productDescription = "";
        orderId = "";
        userId = "";
        userName = "";
        serverId = "";
        serverName = "";
        roleId = "";
        currency = "";
        notifyUrl = "";
        extra = "";
    }
}
