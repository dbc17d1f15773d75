// An object the server places in an MMO room.
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Entities
{
    public interface IMMOItem
    {
        int Id { get; }
        MpVec3D AreaEntryPoint { get; set; }
        List<MpMmoItemVariable> GetVariables();
        MpMmoItemVariable GetVariable(string name);
        void SetVariable(MpMmoItemVariable variable);
        void SetVariables(IEnumerable<MpMmoItemVariable> variables);
        bool ContainsVariable(string name);
    }
}
