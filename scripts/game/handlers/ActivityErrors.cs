// The error reaction the stage and play activities share: a busy server refusing
// the entering action shows the busy notice.
public static class ActivityErrors
{
    public static void ShowBusyNotice(BaseDto record)
    {
        if (record.ActionName == GameProtocolTable.C2 && record.StatusDetail.ToString() == GameProtocolTable.C35)
            PopupMsgManager.Instance.ShowMessage(LocalLang.MainUI.Text0525);
    }
}
