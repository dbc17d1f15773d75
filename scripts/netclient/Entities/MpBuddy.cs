// One entry of the buddy list: id, name, two server flags and the buddy's variables.
using System.Collections.Generic;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Entities
{
    public class MpBuddy
    {
        int id;
        readonly string name;
        bool isFlagged;
        readonly bool extraFlag;
        readonly MpVariableSet<MpBuddyVariable> variables = new MpVariableSet<MpBuddyVariable>();

        public MpBuddy(int id, string name) : this(id, name, false, false) { }
        public MpBuddy(int id, string name, bool isFlagged) : this(id, name, isFlagged, false) { }

        public MpBuddy(int id, string name, bool isFlagged, bool extraFlag)
        {
            this.id = id;
            this.name = name;
            this.isFlagged = isFlagged;
            this.extraFlag = extraFlag;
        }

        public static MpBuddy FromMpArray(IMpDataArray array)
        {
            bool extra = array.Size() >= 5 && array.GetBool(4);
            var buddy = new MpBuddy(array.GetInt(0), array.GetUtfString(1), array.GetBool(2), extra);
            MpVariableSet<MpBuddyVariable>.Apply(array.GetMpArray(3), MpBuddyVariable.FromMpArray, buddy.SetVariable);
            return buddy;
        }

        public int Id { get { return id; } set { id = value; } }
        public string Name { get { return name; } }
        public bool IsFlagged { get { return isFlagged; } set { isFlagged = value; } }

        // Online unless the online variable says otherwise; a negative id is never online.
        public bool IsOnline
        {
            get
            {
                MpBuddyVariable online = GetVariable(MpReservedBuddyVariables.OnlineVariableName);
                return (online == null || online.GetBoolValue()) && id > -1;
            }
        }

        public bool ExtraFlag { get { return extraFlag; } }
        public string State { get { return StringVariable(MpReservedBuddyVariables.StateVariableName); } }
        public string Nickname { get { return StringVariable(MpReservedBuddyVariables.NicknameVariableName); } }

        string StringVariable(string varName)
        {
            MpBuddyVariable variable = GetVariable(varName);
            return variable == null ? null : variable.GetStringValue();
        }

        public List<MpBuddyVariable> GetVariables() { return variables.GetAll(); }
        public MpBuddyVariable GetVariable(string varName) { return variables.Get(varName); }
        public bool ContainsVariable(string varName) { return variables.Contains(varName); }

        public List<MpBuddyVariable> GetOfflineVariables()
        {
            return GetVariables().FindAll(v => HasOfflinePrefix(v.Name));
        }

        public List<MpBuddyVariable> GetOnlineVariables()
        {
            return GetVariables().FindAll(v => !HasOfflinePrefix(v.Name));
        }

        // Reads the first character: an empty name is an index error.
        static bool HasOfflinePrefix(string varName)
        {
            return varName[0] == MpBuddyVariable.OfflinePrefix[0];
        }

        public void SetVariable(MpBuddyVariable variable) { variables.Store(variable); }

        public void SetVariables(IEnumerable<MpBuddyVariable> buddyVariables)
        {
            foreach (MpBuddyVariable variable in buddyVariables)
                SetVariable(variable);
        }

        public void RemoveVariable(string varName) { variables.Remove(varName); }

        // Keeps only the offline variables.
        public void ClearVolatileVariables()
        {
            foreach (MpBuddyVariable variable in GetOnlineVariables())
                variables.Remove(variable.Name);
        }

        public override string ToString() { return "[Buddy: " + name + ", id: " + id + "]"; }
    }
}
