// What the generated feature request records put beyond plain fields: the list
// encodings, the scaled map coordinates, the values read from managers, windows
// and the configuration, and the step that hands a built request to the channel
// adapter. A value of Skip leaves its key out.
using System;
using System.Collections;
using System.Text;
using NorvaEngine;

public static class FeatureRequestValues
{
    public static readonly object Skip = new object();

    const double CoordinateScale = 100000.0;

    public static void Put(ParamObject p, object key, object value)
    {
        if (value != Skip)
            p.Put(key, value);
    }

    public static ParamObject Build(string module, string action, params object[] pairs)
    {
        var p = RequestParamBuilder.BuildParamObject(module, action);
        for (int i = 0; i < pairs.Length; i += 2)
            Put(p, pairs[i], pairs[i + 1]);
        return p;
    }

    // The inverse of the user record's division: double precision, then up to the
    // next integer, so 100000.1 goes as 100001.
    public static double Scaled(float coordinate) { return Math.Ceiling(coordinate * CoordinateScale); }

    // The configured channel adapter sees the parameters before they go.
    public static void HandlerStep(ParamObject p)
    {
        IChannelAdapter adapter = DeviceService.GetChannelAdapter();
        if (adapter != null)
            adapter.AddRecordParams(p);
    }

    public static string DeviceId(BaseDto record) { return DeviceService.GetDeviceId(); }
    public static string DeviceDescription(BaseDto record) { return DeviceService.GetSystemDescription(); }
    public static int ConfigNumber(BaseDto record) { return AppManager.Config.configNumber; }
    public static int ConfigNumber2(BaseDto record) { return AppManager.Config.setting8; }
    public static string ConfigText(BaseDto record) { return AppManager.Config.versionText ?? ""; }
    public static string ConfigText2(BaseDto record) { return AppManager.Config.channel ?? ""; }
    public static int SceneKind(BaseDto record) { return GameSceneRoot.SceneKind; }
    public static int StateValue(BaseDto record) { return ActivityStateManager.Instance.StateValue; }
    public static int CardValue(BaseDto record) { return UserCardManager.Instance.CardValue; }
    public static double MapX(BaseDto record) { return Scaled(WorldMapWindow.CurrentPosition.x); }
    public static double MapY(BaseDto record) { return Scaled(WorldMapWindow.CurrentPosition.y); }

    // Item ids and unique numbers: id, part separator, number, element separator.
    public static string ItemListText(FeatureRequest04 record)
    {
        var text = new StringBuilder();
        if (record.par3 != null)
            foreach (BagItem item in record.par3)
                text.Append(item.id).Append(GameProtocolTable.RequestPartSeparator).Append(item.uniqueNumber)
                    .Append(GameProtocolTable.RequestElementSeparator);
        return DropLast(text);
    }

    // Items taken off the scene: a group whose item goes back to the bag restarts its
    // count, and the scene stage shows the group again on the main thread.
    public static string PlacementText(FeatureRequest04 record)
    {
        var text = new StringBuilder();
        foreach (BagItem item in record.par4)
        {
            LogUtil.Log("placement state ", item.placementState);
            BagItemGroup group = item.placementState == 0 ? BagManager.Instance.GetGroup(item.name) : null;
            if (group != null)
            {
                group.count = 0;
                AppManager app = AppContext.GetManager();
                if (app != null)
                    app.RunOnMainThreadDto(delegate {
                        if (SceneStage.Instance != null)
                            SceneStage.Instance.ShowGroup(group);
                    }, null);
            }
            string part = GameProtocolTable.RequestPartSeparator;
            text.Append(item.id).Append(part).Append(item.uniqueNumber).Append(part).Append(item.position).Append(part)
                .Append(item.rotation).Append(part).Append(item.placementState).Append(GameProtocolTable.RequestPlacementSeparator);
        }
        string placements = DropLast(text);
        LogUtil.Log("placements ", placements);
        return placements;
    }

    public static object Par12UnlessUnset(FeatureRequest04 record) { return record.par12 == -1 ? Skip : (object)record.par12; }

    public static string ItemName(FeatureRequest10 record) { return record.par2 != null ? record.par2.name : ""; }

    // The pair's pets stand in for the two pet ids before any action reads them.
    public static void TakePairIds(FeatureRequest15 record)
    {
        if (record.par2 == null)
            return;
        record.par6 = record.par2.first != null ? record.par2.first.petId : 0;
        PetData second = record.par2.GetSecondPet();
        record.par9 = second != null ? second.petId : 0;
    }

    public static int Par1Field(FeatureRequest15 record) { return record.par1 != null ? record.par1.petId : 0; }

    // Each item's two vectors and its state: no separator between the second vector and the number.
    public static string VectorListText(FeatureRequest22 record)
    {
        var text = new StringBuilder();
        foreach (BagItem item in record.par1)
            text.Append(item.position).Append(GameProtocolTable.RequestPartSeparator).Append(item.rotation)
                .Append(item.placementState).Append(GameProtocolTable.RequestElementSeparator);
        return DropLast(text);
    }

    public static int PetId(FeatureRequest26 record) { return record.par1 != null ? record.par1.petId : 0; }
    public static object Par3Text(FeatureRequest26 record) { return InputText(record.par3); }
    public static object Par2Value(FeatureRequest26 record) { return InputNumber(record.par2); }
    public static object Par11IfSet(FeatureRequest26 record) { return record.par11 == null ? Skip : CommonUtil.EncodeBase64(record.par11); }
    public static object Par12IfSet(FeatureRequest26 record) { return NonEmpty(record.par12); }
    public static object Par13IfSet(FeatureRequest26 record) { return NonEmpty(record.par13); }
    public static object Par14IfSet(FeatureRequest26 record) { return NonEmpty(record.par14); }

    public static object Par1IfScene16(FeatureRequest28 record)
    {
        return GameSceneRoot.SceneKind == 16 && !CommonUtil.IsNullOrEmpty(record.par1) ? record.par1 : Skip;
    }

    public static string Par6Literal(FeatureRequest29 record) { return record.par6 ? GameProtocolTable.FlaggedKindText : GameProtocolTable.A1; }
    public static object Par3IfPar6(FeatureRequest29 record) { return record.par6 ? (object)(record.par3 ?? "") : Skip; }

    public static object ActorValue(FeatureRequest35 record)
    {
        ActorController actor = ActorManager.Instance.Selected;
        ActorData data = actor != null ? actor.GetData() : null;
        return data != null && data.flag ? (object)data.value : Skip;
    }

    public static object Par12IfPar14(FeatureRequest38 record) { return record.par14 ? (object)record.par12 : Skip; }
    public static object Par13UnlessPar14(FeatureRequest38 record) { return record.par14 ? Skip : (object)record.par13; }
    public static object Par7Value(FeatureRequest38 record) { return InputNumber(record.par7); }
    public static object Par8Text(FeatureRequest38 record) { return InputText(record.par8); }
    public static object Par9Text(FeatureRequest38 record) { return InputText(record.par9); }
    public static object Par10Text(FeatureRequest38 record) { return InputText(record.par10); }
    public static object Par11Text(FeatureRequest38 record) { return InputText(record.par11); }

    // A window's input counts once it exists and holds text; texts go Base64-encoded.
    static object InputText(UITextInput input)
    {
        return input != null && !CommonUtil.IsNullOrEmpty(input.text) ? CommonUtil.EncodeBase64(input.text) : Skip;
    }

    static object InputNumber(UITextInput input)
    {
        return input != null && !CommonUtil.IsNullOrEmpty(input.text) ? (object)CommonUtil.ParseInt(input.text) : Skip;
    }

    static object NonEmpty(string text) { return CommonUtil.IsNullOrEmpty(text) ? Skip : text; }

    static string DropLast(StringBuilder text)
    {
        if (text.Length > 0)
            text.Length--;
        return text.ToString();
    }
}
