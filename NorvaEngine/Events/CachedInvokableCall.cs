// A one-argument listener whose argument was fixed when it was made (a persistent
// listener's stored argument); the arguments it is invoked with are ignored.
using System.Reflection;

namespace NorvaEngine.Events
{
    public class CachedInvokableCall<T> : InvokableCall<T>
    {
        readonly object[] m_Arg1 = new object[1];

        public CachedInvokableCall(Object target, MethodInfo theFunction, T argument)
            : base(target, theFunction)
        {
            m_Arg1[0] = argument;
        }

        public override void Invoke(object[] args) { base.Invoke(m_Arg1); }
    }
}
