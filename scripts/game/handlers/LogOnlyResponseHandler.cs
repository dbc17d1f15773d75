// A module whose replies are only logged; errors get the base's warning line.
public class LogOnlyResponseHandler : ResponseHandlerBase
{
    const string ReplyLine = "reply logged: ";

    public override void OnSuccess(BaseDto record) { LogUtil.Log(ReplyLine, record.ModuleName, " ", record.ActionName); }
}
