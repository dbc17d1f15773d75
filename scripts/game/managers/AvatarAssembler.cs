// The avatar data in its least form: the replies it was handed.
public class AvatarAssembler : ReplyLedger
{
    public AvatarAssembler() : base("avatar") { }

    public static AvatarAssembler Instance { get { return ManagerSingleton<AvatarAssembler>.Instance; } }

    public void ApplyReply(ParamObject p) { Keep("reply", p); }
}
