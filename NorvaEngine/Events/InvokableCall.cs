// A listener wrapping a callback of one arity: the argument array must hold
// exactly that many arguments of the callback's types. A call whose delegate
// was removed entirely calls nothing.
using System;
using System.Reflection;

namespace NorvaEngine.Events
{
    public class InvokableCall : BaseInvokableCall
    {
        protected event NorvaAction Delegate;

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction)System.Delegate.CreateDelegate(typeof(NorvaAction), target, theFunction);
        }

        public InvokableCall(NorvaAction action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate();
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(Delegate, targetObj, method); }
    }

    public class InvokableCall<T1> : BaseInvokableCall
    {
        protected event NorvaAction<T1> Delegate;

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            CheckCount(args, 1);
            ThrowOnInvalidArg<T1>(args[0]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate(ArgumentAs<T1>(args[0]));
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(Delegate, targetObj, method); }
    }

    public class InvokableCall<T1, T2> : BaseInvokableCall
    {
        protected event NorvaAction<T1, T2> Delegate;

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1, T2>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1, T2>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1, T2> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            CheckCount(args, 2);
            ThrowOnInvalidArg<T1>(args[0]);
            ThrowOnInvalidArg<T2>(args[1]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate(ArgumentAs<T1>(args[0]), ArgumentAs<T2>(args[1]));
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(Delegate, targetObj, method); }
    }

    public class InvokableCall<T1, T2, T3> : BaseInvokableCall
    {
        protected event NorvaAction<T1, T2, T3> Delegate;

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1, T2, T3>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1, T2, T3>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1, T2, T3> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            CheckCount(args, 3);
            ThrowOnInvalidArg<T1>(args[0]);
            ThrowOnInvalidArg<T2>(args[1]);
            ThrowOnInvalidArg<T3>(args[2]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate(ArgumentAs<T1>(args[0]), ArgumentAs<T2>(args[1]), ArgumentAs<T3>(args[2]));
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(Delegate, targetObj, method); }
    }

    public class InvokableCall<T1, T2, T3, T4> : BaseInvokableCall
    {
        protected event NorvaAction<T1, T2, T3, T4> Delegate;

        public InvokableCall(object target, MethodInfo theFunction)
            : base(target, theFunction)
        {
            Delegate += (NorvaAction<T1, T2, T3, T4>)System.Delegate.CreateDelegate(typeof(NorvaAction<T1, T2, T3, T4>), target, theFunction);
        }

        public InvokableCall(NorvaAction<T1, T2, T3, T4> action) { Delegate += action; }

        public override void Invoke(object[] args)
        {
            CheckCount(args, 4);
            ThrowOnInvalidArg<T1>(args[0]);
            ThrowOnInvalidArg<T2>(args[1]);
            ThrowOnInvalidArg<T3>(args[2]);
            ThrowOnInvalidArg<T4>(args[3]);
            if (Delegate != null && AllowInvoke(Delegate))
                Delegate(ArgumentAs<T1>(args[0]), ArgumentAs<T2>(args[1]), ArgumentAs<T3>(args[2]), ArgumentAs<T4>(args[3]));
        }

        public override bool Find(object targetObj, MethodInfo method) { return Matches(Delegate, targetObj, method); }
    }
}
