// The two channel-dependent pieces of the interface: the failed-purchase notice
// and the channel's logo sprite.
using System;
using System.Collections.Generic;
using NorvaEngine;

public static class ChannelUiUtil
{
    const string NoComponentLine = "channel logo without a component";
    static readonly string[] LogoSprites = { "logo_store", "logo_receipt", "logo_token" };

    public static Dictionary<string, int> logoTable;

    // The button sends the first payment request; nothing leaves before it is pressed.
    public static void ShowPaymentNotice(string message)
    {
        if (CommonUtil.IsNullOrEmpty(message))
            message = LocalLang.A.Text0032;
        PurchaseService purchases = DeviceService.appManager.Services.Get<PurchaseService>();
        Action pay = purchases.SendPayment1;
        PopupMsgManager.Instance.ShowMessageEx(LocalLang.A.Text0048, message, LocalLang.A.Text0034, pay, 0, 0);
    }

    // The sprite name for the component's object; the UI kit sets it once it is there.
    public static string SetChannelLogo(Component component)
    {
        if (component == null)
        {
            LogUtil.LogError(NoComponentLine);
            return null;
        }
        string sprite = null;
        string channel = DeviceService.GetChannel();
        if (channel != null)
        {
            if (logoTable == null)
                logoTable = new Dictionary<string, int> {
                    { HandlerRegistry.StoreChannels[0], 0 }, { HandlerRegistry.ReceiptChannels[0], 1 }, { HandlerRegistry.TokenChannel, 2 },
                };
            int logo;
            if (logoTable.TryGetValue(channel, out logo))
                sprite = LogoSprites[logo];
        }
        return sprite;
    }
}
