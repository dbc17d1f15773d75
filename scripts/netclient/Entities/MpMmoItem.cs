// An MMO item: an id, its server variables and where it entered the area of interest.
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Entities
{
    public class MpMmoItem : IMMOItem
    {
        readonly int id;
        readonly Dictionary<string, MpMmoItemVariable> variables = new Dictionary<string, MpMmoItemVariable>();
        MpVec3D areaEntryPoint;

        public MpMmoItem(int id) { this.id = id; }

        public static MpMmoItem FromMpArray(IMpDataArray array)
        {
            var item = new MpMmoItem(array.GetInt(0));
            IMpDataArray vars = array.GetMpArray(1);
            for (int i = 0; i < vars.Size(); ++i)
                item.SetVariable(MpMmoItemVariable.FromMpArray(vars.GetMpArray(i)));
            return item;
        }

        public int Id { get { return id; } }
        public MpVec3D AreaEntryPoint { get { return areaEntryPoint; } set { areaEntryPoint = value; } }

        public List<MpMmoItemVariable> GetVariables() { return new List<MpMmoItemVariable>(variables.Values); }

        // Unlike users and rooms, an unknown name is a missing-key error.
        public MpMmoItemVariable GetVariable(string name) { return variables[name]; }

        public void SetVariable(MpMmoItemVariable variable)
        {
            if (variable.IsNull())
                variables.Remove(variable.Name);
            else
                variables[variable.Name] = variable;
        }

        public void SetVariables(IEnumerable<MpMmoItemVariable> itemVariables)
        {
            foreach (MpMmoItemVariable variable in itemVariables)
                SetVariable(variable);
        }

        public bool ContainsVariable(string name) { return variables.ContainsKey(name); }

        public override string ToString() { return "[MMOItem: " + id + "]"; }
    }
}
