// The error reaction the stage and play activities and the record cache share: a
// busy server refusing their second action shows the busy notice.
public static class ActivityErrors
{
    public static void ShowBusyNotice(BaseDto record)
    {
        if (record.ActionName == GameProtocolTable.C2 && record.StatusDetail.ToString() == GameProtocolTable.C35)
            PopupMsgManager.Instance.ShowMessage(LocalLang.MainUI.Text0525);
    }
}
