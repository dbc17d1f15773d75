// A user's three balances in their least form.
public class WalletData
{
    public int coins;
    public int secondCurrency;
    public int bonusCoins;

    public void SetCoins(int value) { coins = value; }
    public void SetSecondCurrency(int value) { secondCurrency = value; }
    public void SetBonusCoins(int value) { bonusCoins = value; }
    public bool CanAfford(int amount) { return coins >= amount; }
}
