// Replies as the transports hand them to a handler: a record of the module and
// action with the status, the detail code and the result pairs.
namespace NorvaEngine.Tests
{
    public static class Replies
    {
        public static T Make<T>(string module, string action, string status, int detail, params object[] result) where T : BaseDto, new()
        {
            var record = new T { ModuleName = module, ActionName = action, Param = new ParamObject(), Owner = AppContext.GetManager() };
            record.Param.SetResult(GameProtocolTable.StatusKey, status);
            record.Param.SetResult(GameProtocolTable.DetailKey, detail);
            for (int i = 0; i < result.Length; i += 2)
                record.Param.SetResult(result[i], result[i + 1]);
            return record;
        }

        public static void Deliver(AppManager manager, BaseDto record) { manager.Handlers.GetHandler(record.ModuleName).HandleResponse(record); }
    }
}
