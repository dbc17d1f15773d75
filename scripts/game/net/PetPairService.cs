// The pet-pairing requests whose action follows the pair: its state code and
// whether the two pets share a gender.
public partial class PetPairService : BaseService
{
    // The pairs already held answer at once, as a success, while the manager's list
    // is stamped and not empty; otherwise they are asked for.
    public void RequestA1(BaseDto record)
    {
        if (PetPairManager.Instance.HasCurrentPairs())
        {
            record.SetSuccess(true);
            if (record.Callback != null)
                record.Callback(record);
            return;
        }
        SendFeature(record, GameProtocolTable.M13, GameProtocolTable.A1);
    }

    public void RequestA16OrA3(BaseDto record)
    {
        PetPairData pair = RequireType<FeatureRequest15>(record).par2;
        bool a16 = pair != null && (pair.stateCode == 6 || (pair.stateCode == 3 && !pair.IsSameGender()));
        SendFeature(record, GameProtocolTable.M13, a16 ? GameProtocolTable.A16 : GameProtocolTable.A3);
    }

    // Any other state code keeps the action the record already has.
    public void RequestA7OrA4(BaseDto record)
    {
        PetPairData pair = RequireType<FeatureRequest15>(record).par2;
        string action = null;
        if (pair != null && pair.IsSameGender())
            action = GameProtocolTable.A7;
        else if (pair != null && pair.stateCode >= 0 && pair.stateCode <= 2)
            action = GameProtocolTable.A4;
        else if (pair != null && pair.stateCode >= 3 && pair.stateCode <= 5)
            action = GameProtocolTable.A7;
        SendFeature(record, GameProtocolTable.M13, action);
    }

    public void RequestA5OrA8(BaseDto record) { SendByState(record, GameProtocolTable.A5, GameProtocolTable.A8); }
    public void RequestA6OrA9(BaseDto record) { SendByState(record, GameProtocolTable.A6, GameProtocolTable.A9); }

    // State 101 takes the first action, 110 the second; anything else sends nothing.
    void SendByState(BaseDto record, string at101, string at110)
    {
        PetPairData pair = RequireType<FeatureRequest15>(record).par2;
        if (pair == null)
            return;
        if (pair.stateCode == 101)
            SendFeature(record, GameProtocolTable.M13, at101);
        else if (pair.stateCode == 110)
            SendFeature(record, GameProtocolTable.M13, at110);
    }
}
