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
        public const string KEY_ROOM = MpProtocolTable.RoomKey;
        public const string KEY_NAME = MpProtocolTable.NameKey;
        public const string KEY_PASSWORD = MpProtocolTable.ParamObjectKey;
        public const string KEY_GROUP_ID = MpProtocolTable.GroupKey;
        public const string KEY_ISGAME = MpProtocolTable.CreateRoomIsGameKey;
        public const string KEY_MAXUSERS = MpProtocolTable.SizeKey;
        public const string KEY_MAXSPECTATORS = MpProtocolTable.CreateRoomMaxSpectatorsKey;
        public const string KEY_MAXVARS = MpProtocolTable.MaxVariablesKey;
        public const string KEY_ROOMVARS = MpProtocolTable.CreateRoomVariablesKey;
        public const string KEY_PERMISSIONS = MpProtocolTable.CreateRoomPermissionsKey;
        public const string KEY_EVENTS = MpProtocolTable.CreateRoomEventsKey;
        public const string KEY_EXTID = MpProtocolTable.CreateRoomExtensionIdKey;
        public const string KEY_EXTCLASS = MpProtocolTable.CreateRoomExtensionClassKey;
        public const string KEY_EXTPROP = MpProtocolTable.CreateRoomExtensionPropertiesKey;
        public const string KEY_AUTOJOIN = MpProtocolTable.CreateRoomAutoJoinKey;
        public const string KEY_ROOM_TO_LEAVE = MpProtocolTable.CreateRoomLeaveKey;
        public const string KEY_MMO_DEFAULT_AOI = MpProtocolTable.CreateRoomAoiKey;
        public const string KEY_MMO_MAP_LOW_LIMIT = MpProtocolTable.CreateRoomLowerLimitKey;
        public const string KEY_MMO_MAP_HIGH_LIMIT = MpProtocolTable.CreateRoomHigherLimitKey;
        public const string KEY_MMO_USER_MAX_LIMBO_SECONDS = MpProtocolTable.CreateRoomLimboKey;
        public const string KEY_MMO_PROXIMITY_UPDATE_MILLIS = MpProtocolTable.CreateRoomProximityKey;
        public const string KEY_MMO_SEND_ENTRY_POINT = MpProtocolTable.CreateRoomEntryPointKey;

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
            parameters.PutUtfString(KEY_NAME, settings.Name);
            parameters.PutUtfString(KEY_GROUP_ID, settings.GroupId);
            parameters.PutUtfString(KEY_PASSWORD, settings.Password);
            parameters.PutBool(KEY_ISGAME, settings.IsGame);
            parameters.PutShort(KEY_MAXUSERS, settings.MaxUsers);
            parameters.PutShort(KEY_MAXSPECTATORS, settings.MaxSpectators);
            parameters.PutShort(KEY_MAXVARS, settings.MaxVariables);
            if (settings.Variables != null && settings.Variables.Count > 0)
            {
                var vars = MpDataArray.NewInstance();
                foreach (object item in settings.Variables)
                {
                    var variable = item as MpRoomVariable;
                    if (variable != null)
                        vars.AddMpArray(variable.ToMpArray());
                }
                parameters.PutMpArray(KEY_ROOMVARS, vars);
            }
            if (settings.Permissions != null)
                parameters.PutBoolArray(KEY_PERMISSIONS, settings.Permissions.ToBoolArray());
            if (settings.Events != null)
                parameters.PutBoolArray(KEY_EVENTS, settings.Events.ToBoolArray());
            if (settings.Extension != null)
            {
                parameters.PutUtfString(KEY_EXTID, settings.Extension.Id);
                parameters.PutUtfString(KEY_EXTCLASS, settings.Extension.ClassName);
                if (!IsEmpty(settings.Extension.PropertiesFile))
                    parameters.PutUtfString(KEY_EXTPROP, settings.Extension.PropertiesFile);
            }
            var mmo = settings as MpMmoRoomSettings;
            if (mmo != null)
            {
                bool useFloats = mmo.DefaultAoi.IsFloat;
                PutVector(KEY_MMO_DEFAULT_AOI, mmo.DefaultAoi, useFloats);
                if (mmo.MapLimits != null)
                {
                    PutVector(KEY_MMO_MAP_LOW_LIMIT, mmo.MapLimits.LowerLimit, useFloats);
                    PutVector(KEY_MMO_MAP_HIGH_LIMIT, mmo.MapLimits.HigherLimit, useFloats);
                }
                parameters.PutShort(KEY_MMO_USER_MAX_LIMBO_SECONDS, (short)mmo.UserMaxLimboSeconds);
                parameters.PutShort(KEY_MMO_PROXIMITY_UPDATE_MILLIS, (short)mmo.ProximityListUpdateMillis);
                parameters.PutBool(KEY_MMO_SEND_ENTRY_POINT, mmo.SendAoiEntryPoint);
            }
            parameters.PutBool(KEY_AUTOJOIN, autoJoin);
            if (roomToLeave != null)
                parameters.PutInt(KEY_ROOM_TO_LEAVE, roomToLeave.Id);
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
