// The client's buddy list by name, its own buddy variables and the offered states.
using System.Collections.Generic;
using Mpx.Entities.Variables;
using Mpx.Link;
using Mpx.Core;

namespace Mpx.Entities.Managers
{
    public class MpBuddyManager
    {
        readonly Dictionary<string, MpBuddy> buddiesByName = new Dictionary<string, MpBuddy>();
        readonly Dictionary<string, MpBuddyVariable> myVariables = new Dictionary<string, MpBuddyVariable>();
        List<string> buddyStates;
        bool inited;
        readonly MpClient client;

        public MpBuddyManager(MpClient client) { this.client = client; }

        public MpClient Client { get { return client; } }

        public bool IsInited { get { return inited; } set { inited = value; } }

        public List<MpBuddy> GetOfflineBuddies() { return GetBuddyList().FindAll(b => !b.IsOnline); }
        public List<MpBuddy> GetOnlineBuddies() { return GetBuddyList().FindAll(b => b.IsOnline); }
        public List<MpBuddy> GetBuddyList() { return new List<MpBuddy>(buddiesByName.Values); }

        public List<string> BuddyStates { get { return buddyStates; } set { buddyStates = value; } }

        public List<MpBuddyVariable> GetMyVariables() { return new List<MpBuddyVariable>(myVariables.Values); }

        public void SetMyVariables(IEnumerable<MpBuddyVariable> variables)
        {
            foreach (MpBuddyVariable variable in variables)
                SetMyVariable(variable);
        }

        // False until the list has arrived, whatever the stored variable says.
        public bool GetMyOnlineState()
        {
            if (!inited)
                return false;
            MpBuddyVariable online = GetMyVariable(MpReservedBuddyVariables.OnlineVariableName);
            return online == null || online.GetBoolValue();
        }

        public void SetMyOnlineState(bool isOnline)
        {
            SetMyVariable(new MpBuddyVariable(MpReservedBuddyVariables.OnlineVariableName, isOnline));
        }

        public string GetMyNickname() { return MyStringVariable(MpReservedBuddyVariables.NicknameVariableName); }

        public void SetMyNickname(string nickname)
        {
            SetMyVariable(new MpBuddyVariable(MpReservedBuddyVariables.NicknameVariableName, nickname));
        }

        public string GetMyState() { return MyStringVariable(MpReservedBuddyVariables.StateVariableName); }

        public void SetMyState(string state)
        {
            SetMyVariable(new MpBuddyVariable(MpReservedBuddyVariables.StateVariableName, state));
        }

        string MyStringVariable(string varName)
        {
            MpBuddyVariable variable = GetMyVariable(varName);
            return variable == null ? null : variable.GetStringValue();
        }

        // A buddy of a name already listed replaces the stored one.
        public void AddBuddy(MpBuddy buddy) { buddiesByName[buddy.Name] = buddy; }

        public MpBuddy RemoveBuddyById(int id)
        {
            MpBuddy buddy = GetBuddyById(id);
            if (buddy != null)
                buddiesByName.Remove(buddy.Name);
            return buddy;
        }

        public MpBuddy RemoveBuddyByName(string name)
        {
            MpBuddy buddy = GetBuddyByName(name);
            if (buddy != null)
                buddiesByName.Remove(name);
            return buddy;
        }

        public bool ContainsBuddy(string name) { return buddiesByName.ContainsKey(name); }

        public MpBuddy GetBuddyById(int id)
        {
            if (id < 0)
                return null;
            foreach (MpBuddy buddy in buddiesByName.Values)
                if (buddy.Id == id)
                    return buddy;
            return null;
        }

        public MpBuddy GetBuddyByName(string name)
        {
            MpBuddy buddy;
            buddiesByName.TryGetValue(name, out buddy);
            return buddy;
        }

        public MpBuddy GetBuddyByNickname(string nickname)
        {
            foreach (MpBuddy buddy in buddiesByName.Values)
                if (string.Equals(buddy.Nickname, nickname, System.StringComparison.Ordinal))
                    return buddy;
            return null;
        }

        public MpBuddyVariable GetMyVariable(string varName)
        {
            MpBuddyVariable variable;
            myVariables.TryGetValue(varName, out variable);
            return variable;
        }

        public void SetMyVariable(MpBuddyVariable variable) { myVariables[variable.Name] = variable; }

        // Empties the buddy table only.
        public void ClearAll() { buddiesByName.Clear(); }
    }
}
