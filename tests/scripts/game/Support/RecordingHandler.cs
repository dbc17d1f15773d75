// A response handler that records its hooks, registered under a test module.
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public class RecordingHandler : ResponseHandlerBase
    {
        public const string Module = "testmodule";
        public static readonly List<string> Calls = new List<string>();

        public override void OnSuccess(BaseDto record) { Calls.Add("success " + record.ActionName); }
        public override void OnError(BaseDto record) { Calls.Add("error " + record.ActionName); }

        public override void OnSendFailed(BaseDto record)
        {
            base.OnSendFailed(record);
            Calls.Add("failed " + record.ActionName);
        }

        public static BaseDto NewRecord(AppManager manager, string action, List<string> calls)
        {
            var record = manager.CreateDto<BaseDto>();
            record.ModuleName = Module;
            record.ActionName = action;
            record.ServiceCallback = done => calls.Add("service " + done.ActionName);
            record.Callback = done => calls.Add("callback " + done.ActionName);
            return record;
        }
    }
}
