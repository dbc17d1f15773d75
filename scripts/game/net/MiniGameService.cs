// The mini-game requests: the score request keeps the best score first.
public partial class MiniGameService : BaseService
{
    // A NaN score compares false and leaves the best as it was.
    public void RequestA34(FeatureRequest31 record)
    {
        RequireType<FeatureRequest31>(record);
        MiniGameManager games = MiniGameManager.Instance;
        if (record.par5 > games.BestScore)
            games.BestScore = record.par5;
        SendFeature(record, GameProtocolTable.M17, GameProtocolTable.A34);
    }
}
