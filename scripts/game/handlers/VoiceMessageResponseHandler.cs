// The voice-message module: a message's kind and text go to the scene window; a
// recorded message arrives as parts, each downloaded, decoded and joined, and the
// whole goes to the window once every part is in. Announcements come on reply
// threads and downloads finish on the main thread, so the table takes a lock.
using System.Collections;
using System.Collections.Generic;
using G = GameProtocolTable;

public class VoiceMessageResponseHandler : ResponseHandlerBase
{
    const string ErrorLine = "voice message refused: ";
    const string KindLine = "voice message kind";
    const string TextLine = "voice message text";
    const string PartLine = "voice message part";
    const string DownloadedLine = "voice part downloaded ";
    const string ResultLine = "voice part result ";
    const string ListenerLine = "voice part for ";

    static readonly ActionTable successCases = new ActionTable(G.C2, 0, G.C1, 1, G.C4, 2);

    readonly Dictionary<int, Dictionary<int, VoiceAssembly>> assemblies = new Dictionary<int, Dictionary<int, VoiceAssembly>>();

    public override void OnSuccess(BaseDto record)
    {
        int action;
        if (!successCases.TryGet(record.ActionName, out action))
            return;
        Hashtable table = record.Param.GetResult<Hashtable>(G.VoiceMessageKey) ?? new Hashtable();
        var message = App.CreateDto<VoiceMessageDto>();
        message.MessageId = CommonUtil.GetValue(table, G.VoiceIdKey, 0);
        if (action == 0)
        {
            LogUtil.Log(KindLine);
            message.KindId = CommonUtil.GetValue(table, G.VoiceKindKey, 0);
            message.KindInfo = VoiceKindTable.Find(message.KindId);
            message.Callback = VoiceMessageWindow.OnKind;
            message.FireCallback();
            return;
        }
        if (action == 1)
        {
            LogUtil.Log(TextLine);
            message.Text = CommonUtil.GetValue(table, G.VoiceTextKey, "");
            message.Callback = VoiceMessageWindow.OnText;
            message.FireCallback();
            return;
        }
        LogUtil.Log(PartLine);
        message.Value = CommonUtil.GetValue(table, G.VoiceValueKey, 0);
        message.PartCount = CommonUtil.GetValue(table, G.VoicePartCountKey, 0);
        message.StreamKey = CommonUtil.GetValue(table, G.VoiceStreamKey, 0);
        message.PartIndex = CommonUtil.GetValue(table, G.VoicePartIndexKey, 0);
        message.EncodedLength = CommonUtil.GetValue(table, G.VoiceEncodedLengthKey, 0);
        message.ChunkCount = CommonUtil.GetValue(table, G.VoiceChunkCountKey, 0);
        message.Length = CommonUtil.GetValue(table, G.VoiceLengthKey, 0f);
        lock (assemblies)
        {
            Dictionary<int, VoiceAssembly> streams;
            if (!assemblies.TryGetValue(message.MessageId, out streams))
                assemblies[message.MessageId] = streams = new Dictionary<int, VoiceAssembly>();
            if (!streams.ContainsKey(message.StreamKey))
                streams[message.StreamKey] = new VoiceAssembly(message.Value, message.PartCount);
        }
        string address = CommonUtil.GetValue<string>(table, G.VoiceAddressKey);
        App.RunOnMainThread(delegate { StartPartDownload(address, message); }, null);
    }

    void StartPartDownload(string address, VoiceMessageDto message)
    {
        var task = new LoadTask { path = address, name = address, kind = ResourceKind.None };
        task.AddCallback(OnPartDownloaded);
        task.AddListener(message);
        GameUtil.StartTask(task);
    }

    public void OnPartDownloaded(LoadTask task)
    {
        LogUtil.Log(DownloadedLine, task.GetCacheKey());
        LogUtil.Log(ResultLine, task.Result);
        LogUtil.Log(ListenerLine, task.CurrentListener);
        var message = task.CurrentListener as VoiceMessageDto;
        if (message == null)
            return;
        byte[] bytes = task.Www != null ? task.Www.bytes : task.result as byte[];
        float[] samples = VoiceCodec.Decode(bytes ?? new byte[0], message.ChunkCount, message.EncodedLength);
        VoiceAssembly assembly;
        bool complete;
        lock (assemblies)
        {
            Dictionary<int, VoiceAssembly> streams;
            // A stream completed before this part's download ended drops the part.
            if (!assemblies.TryGetValue(message.MessageId, out streams) || !streams.TryGetValue(message.StreamKey, out assembly))
                return;
            complete = assembly.AddPart(message.PartIndex, samples);
            if (complete)
                streams.Remove(message.StreamKey);
        }
        if (!complete)
            return;
        message.Samples = assembly.samples;
        message.Callback = VoiceMessageWindow.OnComplete;
        message.FireCallback();
    }

    public int PendingStreams(int messageId)
    {
        lock (assemblies)
        {
            Dictionary<int, VoiceAssembly> streams;
            return assemblies.TryGetValue(messageId, out streams) ? streams.Count : 0;
        }
    }

    public override void OnError(BaseDto record) { LogUtil.LogWarning(ErrorLine, record.ActionName); }
}
