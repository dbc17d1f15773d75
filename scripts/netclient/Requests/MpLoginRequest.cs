// Login into a zone; the password travels as md5hex(session token + password).
using Mpx.Core;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpLoginRequest : MpRequestBase
    {
        public const string ZoneNameKey = MpProtocolTable.ZoneKey;
        public const string UserNameKey = MpProtocolTable.LoginUserNameKey;
        public const string PasswordKey = MpProtocolTable.LoginPasswordKey;
        public const string ParamsKey = MpProtocolTable.ParamObjectKey;
        public const string PrivilegeIdKey = MpProtocolTable.LoginPrivilegeKey;
        public const string IdKey = MpProtocolTable.LoginUserIdKey;
        public const string RoomlistKey = MpProtocolTable.ListKey;
        public const string ReconnectionSecondsKey = MpProtocolTable.LoginReconnectionKey;

        const string ValidationMessage = "LoginRequest Error";

        string zoneName;
        readonly string userName;
        string password;
        readonly IMpDataObject loginParameters;

        public MpLoginRequest(string userName, string password, string zoneName, IMpDataObject parameters)
            : base(MpRequestType.Login)
        {
            this.userName = userName;
            this.password = password ?? DefaultLiteral;
            this.zoneName = zoneName;
            loginParameters = parameters;
        }

        public MpLoginRequest(string userName, string password, string zoneName) : this(userName, password, zoneName, null) { }
        public MpLoginRequest(string userName, string password) : this(userName, password, null, null) { }
        public MpLoginRequest(string userName) : this(userName, null, null, null) { }

        public override void Validate(MpClient client)
        {
            if (client.MySelf != null)
                Fail(ValidationMessage, "You are already logged in. Logout first");
            if (IsEmpty(zoneName) && client.Config != null)
                zoneName = client.Config.Zone;
            if (IsEmpty(zoneName))
                Fail(ValidationMessage, "Missing Zone name");
        }

        public override void Execute(MpClient client)
        {
            parameters.PutUtfString(ZoneNameKey, zoneName);
            parameters.PutUtfString(UserNameKey, userName);
            if (password.Length > 0)
                password = MpPasswordHash.DigestText(client.SessionToken + password);
            parameters.PutUtfString(PasswordKey, password);
            if (loginParameters != null)
                parameters.PutMpObject(ParamsKey, loginParameters);
        }
    }
}
