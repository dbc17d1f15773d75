// Store receipts the game server has not confirmed yet, per user in a local store,
// submitted one at a time, oldest first.
using System.Collections;

public class PendingReceiptService : BaseService
{
    public const string StoreName = "receipts";
    public const string StoreKey = "pending";
    public const string ListKey = "list";
    const string FileLiteral = "_receipts";
    const string FileSuffix = ".json";

    public ArrayList Receipts;
    public bool Loaded;

    public void EnsureStore()
    {
        LocalStoreManager.Instance.RegisterStore(StoreName,
            CommonUtil.Concat(DeviceService.contentBasePath, UserDataManager.Instance.SelfUserIdText, FileLiteral, FileSuffix));
    }

    Hashtable ReadTable()
    {
        EnsureStore();
        return LocalStoreManager.Instance.GetValue<Hashtable>(StoreName, StoreKey) ?? new Hashtable();
    }

    static ArrayList ListOf(Hashtable table) { return table[ListKey] as ArrayList ?? new ArrayList(); }

    void WriteTable(Hashtable table, ArrayList list)
    {
        table[ListKey] = list;
        LocalStoreManager.Instance.SetValue(StoreName, StoreKey, table);
    }

    public void AddReceipt(string receipt)
    {
        Hashtable table = ReadTable();
        ArrayList list = ListOf(table);
        list.Add(receipt);
        WriteTable(table, list);
        if (Receipts != null && Receipts != list)
            Receipts.Add(receipt);
    }

    public void RemoveReceipt(string receipt)
    {
        Hashtable table = ReadTable();
        ArrayList list = ListOf(table);
        list.Remove(receipt);
        WriteTable(table, list);
        if (Receipts != null && Receipts != list)
            Receipts.Remove(receipt);
    }

    public void Load()
    {
        if (Loaded)
            return;
        Loaded = true;
        Hashtable table = ReadTable();
        if (table.Contains(ListKey))
            Receipts = table[ListKey] as ArrayList;
    }

    public bool VerifyFirst()
    {
        Load();
        if (Receipts == null)
            return false;
        if (Receipts.Count == 0)
            return false;
        string receipt = Receipts[0] as string;
        if (string.IsNullOrEmpty(receipt))
            return true;
        var record = Dtos.Create<PaymentDto>();
        record.Receipt = receipt;
        App.GetService<PurchaseService>().SendPayment5(record);
        return false;
    }
}
