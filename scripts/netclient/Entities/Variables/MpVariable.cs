// The contract of every server variable: a name, a typed value and its wire form.
using Mpx.Entities.Data;

namespace Mpx.Entities.Variables
{
    public interface MpVariable
    {
        string Name { get; }
        int Type { get; }
        object Value { get; }
        bool GetBoolValue();
        int GetIntValue();
        double GetDoubleValue();
        string GetStringValue();
        IMpDataObject GetMpObjectValue();
        IMpDataArray GetMpArrayValue();
        bool IsNull();
        IMpDataArray ToMpArray();
    }
}
