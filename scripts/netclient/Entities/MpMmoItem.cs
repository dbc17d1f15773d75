// An MMO item: an id, its server variables and where it entered the area of interest.
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Entities
{
    public class MpMmoItem : IMMOItem
    {
        readonly int id;
        readonly MpVariableSet<MpMmoItemVariable> variables = new MpVariableSet<MpMmoItemVariable>();
        MpVec3D areaEntryPoint;

        public MpMmoItem(int id) { this.id = id; }

        public static MpMmoItem FromMpArray(IMpDataArray array)
        {
            var item = new MpMmoItem(array.GetInt(0));
            MpVariableSet<MpMmoItemVariable>.Apply(array.GetMpArray(1), MpMmoItemVariable.FromMpArray, item.SetVariable);
            return item;
        }

        public int Id { get { return id; } }
        public MpVec3D AreaEntryPoint { get { return areaEntryPoint; } set { areaEntryPoint = value; } }

        public List<MpMmoItemVariable> GetVariables() { return variables.GetAll(); }

        // Unlike users and rooms, an unknown name is a missing-key error.
        public MpMmoItemVariable GetVariable(string name) { return variables.GetExisting(name); }

        public void SetVariable(MpMmoItemVariable variable) { variables.Set(variable); }

        public void SetVariables(IEnumerable<MpMmoItemVariable> itemVariables)
        {
            foreach (MpMmoItemVariable variable in itemVariables)
                SetVariable(variable);
        }

        public bool ContainsVariable(string name) { return variables.Contains(name); }

        public override string ToString() { return "[MMOItem: " + id + "]"; }
    }
}
