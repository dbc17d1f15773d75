// A user's three balances in their least form.
public class WalletData
{
    public int coins;
    public int secondCurrency;
    public int bonusCoins;

    public void SetCoins(int value) { coins = value; }
    public void SetSecondCurrency(int value) { secondCurrency = value; }
    public void SetBonusCoins(int value) { bonusCoins = value; }
    // A reply's wallet table as balances; null without one.
    public static WalletData FromEntry(System.Collections.Hashtable table)
    {
        if (table == null)
            return null;
        var wallet = new WalletData();
        wallet.SetCoins(CommonUtil.GetValue(table, GameProtocolTable.WalletCoinsKey, 0));
        wallet.SetSecondCurrency(CommonUtil.GetValue(table, GameProtocolTable.WalletSecondCurrencyKey, 0));
        wallet.SetBonusCoins(CommonUtil.GetValue(table, GameProtocolTable.WalletBonusCoinsKey, 0));
        return wallet;
    }

    public bool CanAfford(int amount) { return coins >= amount; }
}
