// The description of a room to create.
using System.Collections.Generic;
using Mpx.Entities;
using Mpx.Entities.Variables;

namespace Mpx.Requests
{
    public class MpRoomSettings
    {
        public MpRoomSettings(string name)
        {
            Name = name;
            Password = MpRequestBase.DefaultLiteral;
            IsGame = false;
            MaxUsers = 10;
            MaxVariables = 5;
            MaxSpectators = 0;
            Variables = new List<MpRoomVariable>();
            GroupId = MpEntityConstants.DefaultGroupId;
        }

        public string Name { get; set; }
        public string Password { get; set; }
        public bool IsGame { get; set; }
        public short MaxUsers { get; set; }
        public short MaxVariables { get; set; }
        public short MaxSpectators { get; set; }
        public List<MpRoomVariable> Variables { get; set; }
        public MpRoomPermissions Permissions { get; set; }
        public MpRoomEvents Events { get; set; }
        public MpRoomExtension Extension { get; set; }
        public string GroupId { get; set; }
    }
}
