// The one heartbeat record: posted again and again, it carries the relation id
// list on the first heartbeats until it was sent once, then on every tenth.
public class HeartbeatDto : BaseDto
{
    public string RelationIds = "";
    public long Count;

    public HeartbeatDto()
    {
        ModuleName = GameProtocolTable.HeartbeatModule;
        ActionName = GameProtocolTable.SendFailedStatus;
    }

    public override ParamObject BuildParams()
    {
        return RequestParamBuilder.BuildParamObject(ModuleName, ActionName, GameProtocolTable.HeartbeatRelationIdsKey, RelationIds,
            GameProtocolTable.HeartbeatCountKey, Count);
    }
}
