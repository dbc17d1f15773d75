// The client's table of known rooms by id and by name, and the room groups it follows.
using System.Collections.Generic;
using Mpx.Link;
using Mpx.Core;

namespace Mpx.Entities.Managers
{
    public class MpRoomManager
    {
        readonly List<string> groups = new List<string>();
        readonly Dictionary<int, Room> roomsById = new Dictionary<int, Room>();
        readonly Dictionary<string, Room> roomsByName = new Dictionary<string, Room>();
        readonly MpClient client;

        public MpRoomManager(MpClient client) { this.client = client; }

        public MpClient Client { get { return client; } }

        public void AddRoom(Room room, bool addGroupIfMissing)
        {
            roomsById[room.Id] = room;
            roomsByName[room.Name] = room;
            if (addGroupIfMissing)
            {
                if (!ContainsGroup(room.GroupId))
                    AddGroup(room.GroupId);
            }
            else
                room.IsManaged = false;
        }

        public void AddRoom(Room room) { AddRoom(room, true); }
        public void AddGroup(string groupId) { groups.Add(groupId); }

        public Room ReplaceRoom(Room room, bool addToGroupIfMissing)
        {
            Room known;
            if (roomsById.TryGetValue(room.Id, out known))
            {
                known.Merge(room);
                return known;
            }
            AddRoom(room, addToGroupIfMissing);
            return room;
        }

        public Room ReplaceRoom(Room room) { return ReplaceRoom(room, true); }

        public void RemoveGroup(string groupId)
        {
            groups.Remove(groupId);
            foreach (Room room in GetRoomListFromGroup(groupId))
            {
                if (room.IsJoined)
                    room.IsManaged = false;
                else
                    RemoveRoom(room);
            }
        }

        public bool ContainsGroup(string groupId) { return groups.Contains(groupId); }

        // An int is a room id; anything else must be a room name.
        public bool ContainsRoom(object idOrName)
        {
            if (idOrName is int)
                return roomsById.ContainsKey((int)idOrName);
            return roomsByName.ContainsKey((string)idOrName);
        }

        public bool ContainsRoomInGroup(object idOrName, string groupId)
        {
            List<Room> rooms = GetRoomListFromGroup(groupId);
            if (idOrName is int)
            {
                int id = (int)idOrName;
                return rooms.Exists(room => room.Id == id);
            }
            string name = (string)idOrName;
            return rooms.Exists(room => room.Name == name);
        }

        // Renaming a room to its own name keeps it filed under that name.
        public void ChangeRoomName(Room room, string newName)
        {
            string oldName = room.Name;
            room.Name = newName;
            roomsByName[newName] = room;
            if (oldName != newName)
                roomsByName.Remove(oldName);
        }

        public void ChangeRoomFlag5(Room room, bool flag5) { room.Flag5 = flag5; }

        public void ChangeRoomCapacity(Room room, int maxUsers, int maxSpectators)
        {
            room.MaxUsers = maxUsers;
            room.MaxSpectators = maxSpectators;
        }

        public Room GetRoomById(int id)
        {
            Room room;
            roomsById.TryGetValue(id, out room);
            return room;
        }

        public Room GetRoomByName(string name)
        {
            Room room;
            roomsByName.TryGetValue(name, out room);
            return room;
        }

        public List<Room> GetRoomList() { return new List<Room>(roomsById.Values); }
        public int GetRoomCount() { return roomsById.Count; }
        public List<string> GetRoomGroups() { return groups; }

        public List<Room> GetRoomListFromGroup(string groupId)
        {
            var rooms = new List<Room>();
            foreach (Room room in roomsById.Values)
                if (string.Equals(room.GroupId, groupId, System.StringComparison.Ordinal))
                    rooms.Add(room);
            return rooms;
        }

        public List<Room> GetJoinedRooms()
        {
            var rooms = new List<Room>();
            foreach (Room room in roomsById.Values)
                if (room.IsJoined)
                    rooms.Add(room);
            return rooms;
        }

        public List<Room> GetUserRooms(User user)
        {
            var rooms = new List<Room>();
            foreach (Room room in roomsById.Values)
                if (room.ContainsUser(user))
                    rooms.Add(room);
            return rooms;
        }

        public void RemoveRoom(Room room)
        {
            roomsById.Remove(room.Id);
            roomsByName.Remove(room.Name);
        }

        public void RemoveRoomById(int id)
        {
            Room room;
            if (roomsById.TryGetValue(id, out room))
                RemoveRoom(room);
        }

        public void RemoveRoomByName(string name)
        {
            Room room;
            if (roomsByName.TryGetValue(name, out room))
                RemoveRoom(room);
        }

        public void RemoveUser(User user)
        {
            foreach (Room room in new List<Room>(roomsById.Values))
                if (room.ContainsUser(user))
                    room.RemoveUser(user);
        }
    }
}
