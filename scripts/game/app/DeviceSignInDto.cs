// The sign-in request: channel, device, resource version and two values of the
// configuration. Its one action is the error-status text; any other action builds
// no parameters, so such a record cannot be posted.
public class DeviceSignInDto : BaseDto
{
    public override ParamObject BuildParams()
    {
        if (ActionName != GameProtocolTable.SignInAction)
            return null;
        AppConfig config = AppManager.Config;
        return RequestParamBuilder.BuildParamObject(ModuleName, ActionName,
            GameProtocolTable.SignInChannelKey, DeviceService.GetChannel(),
            GameProtocolTable.SignInDeviceKey, DeviceService.GetDeviceId(),
            GameProtocolTable.SignInResourceVersionKey, DeviceService.GetResourceVersion(),
            GameProtocolTable.SignInConfigNumberKey, config.configNumber,
            GameProtocolTable.SignInVersionKey, config.versionText);
    }
}
