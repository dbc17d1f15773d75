// What a manager in its least form was handed by the replies: each operation's
// name with its argument, oldest first, and one log line per call. The feature
// that owns the manager replaces the ledger with its real state.
using System.Collections.Generic;

public class ReplyLedger
{
    readonly string label;
    readonly List<string> operations = new List<string>();
    readonly List<object> arguments = new List<object>();

    protected ReplyLedger(string label) { this.label = label; }

    protected void Keep(string operation, object argument)
    {
        lock (operations)
        {
            operations.Add(operation);
            arguments.Add(argument);
        }
        LogUtil.Log(label, " ", operation);
    }

    public string[] Calls()
    {
        lock (operations)
            return operations.ToArray();
    }

    // The argument of the operation's last call, or null when it was never called.
    public object LastArgument(string operation)
    {
        lock (operations)
        {
            int index = operations.LastIndexOf(operation);
            return index < 0 ? null : arguments[index];
        }
    }

    public virtual void Clear()
    {
        lock (operations)
        {
            operations.Clear();
            arguments.Clear();
        }
    }
}
