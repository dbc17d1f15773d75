// The scene's receiver of completed channel logins (event 16), in its least form.
using NorvaEngine;

public class NativeReplyPanel : MonoBehaviour
{
    const string ReplyLine = "native reply panel: ";

    public BaseDto LastRecord;
    public ParamObject LastReply;

    public void OnNativeReply(object reply)
    {
        LastRecord = reply as BaseDto;
        LastReply = reply as ParamObject;
        LogUtil.Log(ReplyLine, reply);
    }
}
