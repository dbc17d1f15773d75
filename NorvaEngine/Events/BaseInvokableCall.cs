// One listener of an event: checks the argument array it is given and calls its
// callback.
using System;
using System.Reflection;

namespace NorvaEngine.Events
{
    public abstract class BaseInvokableCall
    {
        protected BaseInvokableCall() {}

        protected BaseInvokableCall(object target, MethodInfo function)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            if (function == null)
                throw new ArgumentNullException("function");
        }

        public abstract void Invoke(object[] args);

        public abstract bool Find(object targetObj, MethodInfo method);

        // A value type must be exactly T: a boxed int is no float.
        protected static void ThrowOnInvalidArg<T>(object arg)
        {
            if (arg != null && !(arg is T))
                throw WrongType(arg, typeof(T));
        }

        internal static ArgumentException WrongType(object arg, Type expected)
        {
            return new ArgumentException(string.Format(ScriptTexts.InvokeArgumentType, arg.GetType(), expected));
        }

        // A plain null test of the target: a destroyed engine object still has one.
        protected static bool AllowInvoke(Delegate @delegate)
        {
            return @delegate.Target != null || @delegate.Method.IsStatic;
        }

        internal static ArgumentException WrongCount() { return new ArgumentException(ScriptTexts.InvokeArgumentCount); }

        internal static bool Matches(Delegate @delegate, object targetObj, MethodInfo method)
        {
            return @delegate != null && ReferenceEquals(@delegate.Target, targetObj) && @delegate.Method.Equals(method);
        }
    }
}
