// A spatial room: its default vector, its limits and the MMO items inside it.
using System.Collections.Generic;
using Mpx.Entities.Data;

namespace Mpx.Entities
{
    public class MpMmoRoom : Room
    {
        MpVec3D defaultVector;
        MpVec3D lowerLimit;
        MpVec3D upperLimit;
        readonly Dictionary<int, IMMOItem> itemsById = new Dictionary<int, IMMOItem>();

        public MpMmoRoom(int id, string name) : base(id, name) { }
        public MpMmoRoom(int id, string name, string groupId) : base(id, name, groupId) { }

        public MpVec3D DefaultVector { get { return defaultVector; } set { defaultVector = value; } }
        public MpVec3D LowerLimit { get { return lowerLimit; } set { lowerLimit = value; } }
        public MpVec3D UpperLimit { get { return upperLimit; } set { upperLimit = value; } }

        public IMMOItem GetMmoItem(int id) { return itemsById[id]; }
        public List<IMMOItem> GetMmoItems() { return new List<IMMOItem>(itemsById.Values); }
        public void AddMmoItem(IMMOItem item) { itemsById.Add(item.Id, item); }
        public void RemoveItem(int id) { itemsById.Remove(id); }

        // Lets the system controller skip item ids the room does not hold.
        internal bool HoldsItem(int id) { return itemsById.ContainsKey(id); }
    }
}
