// A listener wrapping a callback of one arity: the argument array must hold
// exactly that many arguments of the callback's types (checked as
// ThrowOnInvalidArg does, inline: this is every event's hot path); null passes,
// and a value-typed parameter then takes its default. A call whose
// delegate was removed entirely calls nothing.
using System;
using System.Reflection;

namespace NorvaEngine.Events
{
    public class InvokableCall : BaseInvokableCall
    {
        NorvaAction m_Delegate;
        bool m_Allowed;

        // A delegate never changes its target: whether it may be called is decided once per change.
        protected event NorvaAction Delegate
        {
            add
            {
                m_Delegate += value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
            remove
            {
                m_Delegate -= value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
        }

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction)System.Delegate.CreateDelegate(typeof(NorvaAction), target, theFunction);
        }

        public InvokableCall(NorvaAction action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            if (m_Allowed)
                m_Delegate();
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(m_Delegate, targetObj, method); }
    }

    public class InvokableCall<T1> : BaseInvokableCall
    {
        NorvaAction<T1> m_Delegate;
        bool m_Allowed;

        protected event NorvaAction<T1> Delegate
        {
            add
            {
                m_Delegate += value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
            remove
            {
                m_Delegate -= value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
        }

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            if (args == null || args.Length != 1)
                throw WrongCount();
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T1))
                throw WrongType(arg0, typeof(T1));
            if (m_Allowed)
                m_Delegate(arg0 == null ? default(T1) : (T1)arg0);
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(m_Delegate, targetObj, method); }
    }

    public class InvokableCall<T1, T2> : BaseInvokableCall
    {
        NorvaAction<T1, T2> m_Delegate;
        bool m_Allowed;

        protected event NorvaAction<T1, T2> Delegate
        {
            add
            {
                m_Delegate += value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
            remove
            {
                m_Delegate -= value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
        }

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1, T2>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1, T2>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1, T2> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            if (args == null || args.Length != 2)
                throw WrongCount();
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T1))
                throw WrongType(arg0, typeof(T1));
            object arg1 = args[1];
            if (arg1 != null && !(arg1 is T2))
                throw WrongType(arg1, typeof(T2));
            if (m_Allowed)
                m_Delegate(arg0 == null ? default(T1) : (T1)arg0, arg1 == null ? default(T2) : (T2)arg1);
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(m_Delegate, targetObj, method); }
    }

    public class InvokableCall<T1, T2, T3> : BaseInvokableCall
    {
        NorvaAction<T1, T2, T3> m_Delegate;
        bool m_Allowed;

        protected event NorvaAction<T1, T2, T3> Delegate
        {
            add
            {
                m_Delegate += value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
            remove
            {
                m_Delegate -= value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
        }

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1, T2, T3>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1, T2, T3>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1, T2, T3> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            if (args == null || args.Length != 3)
                throw WrongCount();
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T1))
                throw WrongType(arg0, typeof(T1));
            object arg1 = args[1];
            if (arg1 != null && !(arg1 is T2))
                throw WrongType(arg1, typeof(T2));
            object arg2 = args[2];
            if (arg2 != null && !(arg2 is T3))
                throw WrongType(arg2, typeof(T3));
            if (m_Allowed)
                m_Delegate(arg0 == null ? default(T1) : (T1)arg0, arg1 == null ? default(T2) : (T2)arg1, arg2 == null ? default(T3) : (T3)arg2);
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(m_Delegate, targetObj, method); }
    }

    public class InvokableCall<T1, T2, T3, T4> : BaseInvokableCall
    {
        NorvaAction<T1, T2, T3, T4> m_Delegate;
        bool m_Allowed;

        protected event NorvaAction<T1, T2, T3, T4> Delegate
        {
            add
            {
                m_Delegate += value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
            remove
            {
                m_Delegate -= value;
                m_Allowed = m_Delegate != null && AllowInvoke(m_Delegate);
            }
        }

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1, T2, T3, T4>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1, T2, T3, T4>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1, T2, T3, T4> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            if (args == null || args.Length != 4)
                throw WrongCount();
            object arg0 = args[0];
            if (arg0 != null && !(arg0 is T1))
                throw WrongType(arg0, typeof(T1));
            object arg1 = args[1];
            if (arg1 != null && !(arg1 is T2))
                throw WrongType(arg1, typeof(T2));
            object arg2 = args[2];
            if (arg2 != null && !(arg2 is T3))
                throw WrongType(arg2, typeof(T3));
            object arg3 = args[3];
            if (arg3 != null && !(arg3 is T4))
                throw WrongType(arg3, typeof(T4));
            if (m_Allowed)
                m_Delegate(arg0 == null ? default(T1) : (T1)arg0, arg1 == null ? default(T2) : (T2)arg1, arg2 == null ? default(T3) : (T3)arg2, arg3 == null ? default(T4) : (T4)arg3);
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(m_Delegate, targetObj, method); }
    }
}
