// The variables of one entity by name: rooms, users, MMO items and buddies keep
// theirs here, and the system controller applies server updates through it.
using System;
using System.Collections.Generic;
using Mpx.Entities.Data;

namespace Mpx.Entities.Variables
{
    public class MpVariableSet<T> where T : class, MpVariable
    {
        readonly Dictionary<string, T> variables = new Dictionary<string, T>();

        // Null when the name is unknown.
        public T Get(string name)
        {
            T variable;
            variables.TryGetValue(name, out variable);
            return variable;
        }

        // KeyNotFoundException when the name is unknown.
        public T GetExisting(string name) { return variables[name]; }

        public List<T> GetAll() { return new List<T>(variables.Values); }

        public bool Contains(string name) { return variables.ContainsKey(name); }

        // A variable of the null type deletes the name.
        public void Set(T variable)
        {
            if (variable.IsNull())
                variables.Remove(variable.Name);
            else
                variables[variable.Name] = variable;
        }

        // Keeps the variable as it is, null type included.
        public void Store(T variable) { variables[variable.Name] = variable; }

        public void Remove(string name) { variables.Remove(name); }

        public void Clear() { variables.Clear(); }

        // Reads each entry of a server list, hands it to set and returns the names in order.
        public static List<string> Apply(IMpDataArray list, Func<IMpDataArray, T> read, Action<T> set)
        {
            var names = new List<string>();
            for (int i = 0; i < list.Size(); ++i)
            {
                T variable = read(list.GetMpArray(i));
                set(variable);
                names.Add(variable.Name);
            }
            return names;
        }
    }
}
