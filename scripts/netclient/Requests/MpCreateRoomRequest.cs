// Asks the server to create a room, optionally joining it and leaving another.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Requests
{
    public class MpCreateRoomRequest : MpRequestBase
    {
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string NameKey = MpProtocolTable.NameKey;
        public const string PasswordKey = MpProtocolTable.ParamObjectKey;
        public const string GroupIdKey = MpProtocolTable.GroupKey;
        public const string IsgameKey = MpProtocolTable.CreateRoomIsGameKey;
        public const string MaxusersKey = MpProtocolTable.SizeKey;
        public const string MaxspectatorsKey = MpProtocolTable.CreateRoomMaxSpectatorsKey;
        public const string MaxvarsKey = MpProtocolTable.MaxVariablesKey;
        public const string RoomvarsKey = MpProtocolTable.CreateRoomVariablesKey;
        public const string PermissionsKey = MpProtocolTable.CreateRoomPermissionsKey;
        public const string EventsKey = MpProtocolTable.CreateRoomEventsKey;
        public const string ExtidKey = MpProtocolTable.CreateRoomExtensionIdKey;
        public const string ExtclassKey = MpProtocolTable.CreateRoomExtensionClassKey;
        public const string ExtpropKey = MpProtocolTable.CreateRoomExtensionPropertiesKey;
        public const string AutojoinKey = MpProtocolTable.CreateRoomAutoJoinKey;
        public const string RoomToLeaveKey = MpProtocolTable.CreateRoomLeaveKey;
        public const string MmoDefaultAoiKey = MpProtocolTable.CreateRoomAoiKey;
        public const string MmoMapLowLimitKey = MpProtocolTable.CreateRoomLowerLimitKey;
        public const string MmoMapHighLimitKey = MpProtocolTable.CreateRoomHigherLimitKey;
        public const string MmoUserMaxLimboSecondsKey = MpProtocolTable.CreateRoomLimboKey;
        public const string MmoProximityUpdateMillisKey = MpProtocolTable.CreateRoomProximityKey;
        public const string MmoSendEntryPointKey = MpProtocolTable.CreateRoomEntryPointKey;

        const string ValidationMessage = "CreateRoom request error";

        readonly MpRoomSettings settings;
        readonly Room roomToLeave;
        readonly bool autoJoin;

        public MpCreateRoomRequest(MpRoomSettings settings, bool autoJoin, Room roomToLeave)
            : base(MpRequestType.CreateRoom)
        {
            this.settings = settings;
            this.autoJoin = autoJoin;
            this.roomToLeave = roomToLeave;
        }

        public MpCreateRoomRequest(MpRoomSettings settings, bool autoJoin) : this(settings, autoJoin, null) { }
        public MpCreateRoomRequest(MpRoomSettings settings) : this(settings, false, null) { }

        internal MpDataObject Parameters { get { return parameters; } }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (IsEmpty(settings.Name))
                errors.Add("Missing room name");
            if (settings.MaxUsers <= 0)
                errors.Add("maxUsers must be > 0");
            if (settings.Extension != null)
            {
                if (IsEmpty(settings.Extension.ClassName))
                    errors.Add("Missing Extension class name");
                if (IsEmpty(settings.Extension.Id))
                    errors.Add("Missing Extension id");
            }
            var mmo = settings as MpMmoRoomSettings;
            if (mmo != null)
            {
                if (mmo.DefaultAoi == null)
                    errors.Add("Missing default AoI (area of interest)");
                if (mmo.MapLimits != null && (mmo.MapLimits.LowerLimit == null || mmo.MapLimits.HigherLimit == null))
                    errors.Add("Map limits must be both defined");
            }
            Check(ValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutUtfString(NameKey, settings.Name);
            parameters.PutUtfString(GroupIdKey, settings.GroupId);
            parameters.PutUtfString(PasswordKey, settings.Password);
            parameters.PutBool(IsgameKey, settings.IsGame);
            parameters.PutShort(MaxusersKey, settings.MaxUsers);
            parameters.PutShort(MaxspectatorsKey, settings.MaxSpectators);
            parameters.PutShort(MaxvarsKey, settings.MaxVariables);
            if (settings.Variables != null && settings.Variables.Count > 0)
            {
                var vars = MpDataArray.NewInstance();
                foreach (object item in settings.Variables)
                {
                    var variable = item as MpRoomVariable;
                    if (variable != null)
                        vars.AddMpArray(variable.ToMpArray());
                }
                parameters.PutMpArray(RoomvarsKey, vars);
            }
            if (settings.Permissions != null)
                parameters.PutBoolArray(PermissionsKey, settings.Permissions.ToBoolArray());
            if (settings.Events != null)
                parameters.PutBoolArray(EventsKey, settings.Events.ToBoolArray());
            if (settings.Extension != null)
            {
                parameters.PutUtfString(ExtidKey, settings.Extension.Id);
                parameters.PutUtfString(ExtclassKey, settings.Extension.ClassName);
                if (!IsEmpty(settings.Extension.PropertiesFile))
                    parameters.PutUtfString(ExtpropKey, settings.Extension.PropertiesFile);
            }
            var mmo = settings as MpMmoRoomSettings;
            if (mmo != null)
            {
                bool useFloats = mmo.DefaultAoi.IsFloat;
                PutVector(MmoDefaultAoiKey, mmo.DefaultAoi, useFloats);
                if (mmo.MapLimits != null)
                {
                    PutVector(MmoMapLowLimitKey, mmo.MapLimits.LowerLimit, useFloats);
                    PutVector(MmoMapHighLimitKey, mmo.MapLimits.HigherLimit, useFloats);
                }
                parameters.PutShort(MmoUserMaxLimboSecondsKey, (short)mmo.UserMaxLimboSeconds);
                parameters.PutShort(MmoProximityUpdateMillisKey, (short)mmo.ProximityListUpdateMillis);
                parameters.PutBool(MmoSendEntryPointKey, mmo.SendAoiEntryPoint);
            }
            parameters.PutBool(AutojoinKey, autoJoin);
            if (roomToLeave != null)
                parameters.PutInt(RoomToLeaveKey, roomToLeave.Id);
        }

        void PutVector(string key, MpVec3D vector, bool useFloats)
        {
            if (useFloats)
                parameters.PutFloatArray(key, vector.ToFloatArray());
            else
                parameters.PutIntArray(key, vector.ToIntArray());
        }
    }
}
