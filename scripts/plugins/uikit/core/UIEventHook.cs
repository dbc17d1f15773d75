// A storable reference to something to call when an event happens: a script
// component and the name of a handler it declares, or a callback bound in
// code; and the operations on ordered hook lists that raise events.
using System;
using System.Collections.Generic;
using System.Text;
using NorvaEngine;
using Object = NorvaEngine.Object;

[Serializable]
public class UIEventHook
{
    public MonoBehaviour target;
    public string methodName;
    public UIHookArgument[] arguments;
    public bool oneShot;
    [NonSerialized] UIHookCallback callback;
    [NonSerialized] UIHandlerEntry method;
    [NonSerialized] object[] argumentValues;
    [NonSerialized] bool raw;
    [NonSerialized] bool resolved;

    static readonly int sharedHash = UIKitTexts.HookHash.GetHashCode();

    public UIEventHook() { }

    public UIEventHook(UIHookCallback call) { Bind(call); }

    public UIEventHook(MonoBehaviour target, string methodName) { Bind(target, methodName); }

    public MonoBehaviour GetTarget() { return target; }

    public void SetTarget(MonoBehaviour value)
    {
        target = value;
        Forget();
    }

    public string GetMethodName() { return methodName; }

    public void SetMethodName(string value)
    {
        methodName = value;
        Forget();
    }

    void Forget()
    {
        callback = null;
        method = null;
        arguments = null;
        raw = false;
        resolved = false;
    }

    public UIHookArgument[] GetArguments()
    {
        if (!resolved)
            Resolve();
        return arguments;
    }

    public bool IsValid()
    {
        if (!resolved)
            Resolve();
        return (raw && callback != null) || (target != null && !string.IsNullOrEmpty(methodName));
    }

    public bool IsEnabled()
    {
        if (!resolved)
            Resolve();
        if (raw && callback != null)
            return true;
        if (target == null)
            return false;
        return target.enabled;
    }

    public bool IsRaw() { return raw; }

    void Clear()
    {
        target = null;
        methodName = null;
        arguments = null;
        callback = null;
        method = null;
        argumentValues = null;
        oneShot = false;
        raw = false;
        resolved = false;
    }

    void Bind(UIHookCallback call)
    {
        Clear();
        if (call == null || !IsCallbackValid(call))
            return;
        target = call.Target as MonoBehaviour;
        if (target == null)
        {
            raw = true;
            callback = call;
            methodName = null;
        }
        else
        {
            // The code-bound callback is kept: it names its method itself.
            methodName = CallbackMethodName(call);
            callback = call;
            raw = false;
        }
    }

    void Bind(MonoBehaviour target, string methodName)
    {
        Clear();
        this.target = target;
        this.methodName = methodName;
    }

    public static string CallbackMethodName(UIHookCallback call) { return call.Method.Name; }

    public static bool IsCallbackValid(UIHookCallback call) { return call != null && call.Method != null; }

    bool HoldsCallbackFor(MonoBehaviour owner, string name)
    {
        return callback != null && ReferenceEquals(callback.Target as MonoBehaviour, owner) && owner != null &&
               CallbackMethodName(callback) == name;
    }

    void Resolve()
    {
        resolved = true;
        if (raw)
            return;
        if (HoldsCallbackFor(target, methodName))
            return;
        if (target == null || string.IsNullOrEmpty(methodName))
            return;
        method = null;
        UIHandlerEntry found = UIMemberTable.FindHandler(target.GetType(), methodName);
        if (found == null)
        {
            Debug.LogError(UIKitTexts.HookMethodNotFoundBefore + methodName + UIKitTexts.HookMethodNotFoundAfter + target.GetType(), target);
            return;
        }
        method = found;
        if (found.hasResult)
        {
            Debug.LogError(UIKitTexts.HookMethodHasResultBefore + target.GetType() + UIKitTexts.HookMethodHasResultAfter + methodName, target);
            return;
        }
        int n = found.parameters.Length;
        if (n > 0)
        {
            callback = null;
            if (arguments == null || arguments.Length != n)
            {
                arguments = new UIHookArgument[n];
                for (int i = 0; i < n; ++i)
                    arguments[i] = new UIHookArgument();
            }
            for (int i = 0; i < n; ++i)
                arguments[i].expectedType = found.parameters[i];
            return;
        }
        callback = found.Bind(target);
        argumentValues = null;
        arguments = null;
    }

    public bool Execute()
    {
        if (!resolved)
            Resolve();
        if (callback != null)
        {
            // A destroyed component's handler is not called.
            if (!raw && target == null)
                return false;
            callback();
            return true;
        }
        if (method == null)
            return false;
        int n = arguments != null ? arguments.Length : 0;
        if (n == 0)
        {
            if (target == null)
                return false;
            CallLogged(null);
            return true;
        }
        if (argumentValues == null || argumentValues.Length != n)
            argumentValues = new object[n];
        for (int i = 0; i < n; ++i)
            argumentValues[i] = arguments[i].GetValue();
        try
        {
            if (target != null)
                CallLogged(argumentValues);
        }
        finally
        {
            for (int i = 0; i < n; ++i)
                argumentValues[i] = null;
        }
        return true;
    }

    void CallLogged(object[] values)
    {
        try
        {
            method.Invoke(target, values);
        }
        catch (Exception e)
        {
            Debug.LogError(DescribeFailure(e), target);
        }
    }

    string DescribeFailure(Exception e)
    {
        StringBuilder text = new StringBuilder(UIKitTexts.HookCallFailed);
        if (target != null)
            text.Append(target.GetType().Name).Append(UIKitTexts.HookCallOn);
        text.Append(method.name).Append(UIKitTexts.HookCallSeparator).Append(e.Message);
        text.Append(UIKitTexts.HookExpected);
        if (method.parameters.Length == 0)
            text.Append(UIKitTexts.HookNone);
        for (int i = 0; i < method.parameters.Length; ++i)
            text.Append(i == 0 ? "" : UIKitTexts.HookListSeparator).Append(method.parameters[i]);
        text.Append(UIKitTexts.HookSupplied);
        if (arguments == null || arguments.Length == 0)
            text.Append(UIKitTexts.HookNone);
        else
            for (int i = 0; i < arguments.Length; ++i)
                text.Append(i == 0 ? "" : UIKitTexts.HookListSeparator).Append(arguments[i].GetValueType());
        return text.Append(UIKitTexts.HookCallEnd).ToString();
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !IsValid();
        UIHookCallback call = other as UIHookCallback;
        if (call != null)
        {
            if (callback != null && callback.Equals(call))
                return true;
            MonoBehaviour owner = call.Target as MonoBehaviour;
            return owner != null && ReferenceEquals(owner, target) && methodName == CallbackMethodName(call);
        }
        UIEventHook hook = other as UIEventHook;
        if (hook != null)
            return ReferenceEquals(target, hook.target) && methodName == hook.methodName;
        return false;
    }

    public override int GetHashCode() { return sharedHash; }

    public override string ToString()
    {
        if (target != null)
        {
            string type = target.GetType().ToString();
            int dot = type.LastIndexOf('.');
            if (dot > 0)
                type = type.Substring(dot + 1);
            return string.IsNullOrEmpty(methodName) ? type + UIKitTexts.HookNoMethod : type + "/" + methodName;
        }
        return raw ? UIKitTexts.HookRawCallback : null;
    }

    // A throwing callback is reported and the event's other hooks still run.
    public static void LogThrown(Exception e, Object context)
    {
        Debug.LogError(UIKitTexts.CallbackThrew + e, context);
    }

    // Lists.

    public static void Execute(List<UIEventHook> list)
    {
        if (list == null)
            return;
        for (int i = 0; i < list.Count;)
        {
            UIEventHook h = list[i];
            if (h == null)
            {
                ++i;
                continue;
            }
            try
            {
                h.Execute();
            }
            catch (Exception e)
            {
                LogThrown(e, h.target);
            }
            if (i >= list.Count)
                break;
            if (!ReferenceEquals(list[i], h))
                continue;
            if (h.oneShot)
            {
                list.RemoveAt(i);
                continue;
            }
            ++i;
        }
    }

    public static bool IsValid(List<UIEventHook> list)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventHook h = list[i];
            if (h != null && h.IsValid())
                return true;
        }
        return false;
    }

    public static UIEventHook Set(List<UIEventHook> list, UIHookCallback call)
    {
        if (list == null)
            return null;
        UIEventHook made = new UIEventHook(call);
        list.Clear();
        list.Add(made);
        return made;
    }

    public static void Set(List<UIEventHook> list, UIEventHook hook)
    {
        if (list == null)
            return;
        list.Clear();
        list.Add(hook);
    }

    public static UIEventHook Add(List<UIEventHook> list, UIHookCallback call) { return Add(list, call, false); }

    public static UIEventHook Add(List<UIEventHook> list, UIHookCallback call, bool oneShot)
    {
        if (list == null)
        {
            Debug.LogWarning(UIKitTexts.HookNoList);
            return null;
        }
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventHook h = list[i];
            if (h != null && h.Equals(call))
                return h;
        }
        UIEventHook made = new UIEventHook(call);
        made.oneShot = oneShot;
        list.Add(made);
        return made;
    }

    public static void Add(List<UIEventHook> list, UIEventHook hook) { Add(list, hook, hook.oneShot); }

    public static void Add(List<UIEventHook> list, UIEventHook hook, bool oneShot)
    {
        if (!hook.raw && hook.target != null && !string.IsNullOrEmpty(hook.methodName))
        {
            if (list == null)
            {
                Debug.LogWarning(UIKitTexts.HookNoList);
                return;
            }
            for (int i = 0; i < list.Count; ++i)
            {
                UIEventHook h = list[i];
                if (h != null && h.Equals(hook))
                    return;
            }
            UIEventHook copy = new UIEventHook(hook.target, hook.methodName);
            copy.oneShot = oneShot;
            if (hook.arguments != null && hook.arguments.Length > 0)
            {
                copy.arguments = new UIHookArgument[hook.arguments.Length];
                for (int i = 0; i < hook.arguments.Length; ++i)
                    copy.arguments[i] = hook.arguments[i];
            }
            list.Add(copy);
        }
        else
            Add(list, hook.callback, oneShot);
    }

    public static bool Remove(List<UIEventHook> list, UIHookCallback call)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventHook h = list[i];
            if (h != null && h.Equals(call))
            {
                list.RemoveAt(i);
                return true;
            }
        }
        return false;
    }

    public static bool Remove(List<UIEventHook> list, UIEventHook hook)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventHook h = list[i];
            if (h != null && h.Equals(hook))
            {
                list.RemoveAt(i);
                return true;
            }
        }
        return false;
    }
}
