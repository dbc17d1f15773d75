// Per event type, the listeners registered for it, called synchronously in
// registration order on the dispatching thread.
using System.Collections.Generic;

namespace Mpx.Core
{
    public class MpEventDispatcher
    {
        readonly object target;
        readonly Dictionary<string, MpEventListener> listeners = new Dictionary<string, MpEventListener>();

        public MpEventDispatcher(object target)
        {
            this.target = target;
        }

        public void AddEventListener(string type, MpEventListener listener)
        {
            MpEventListener current;
            listeners.TryGetValue(type, out current);
            listeners[type] = current + listener;
        }

        public void RemoveEventListener(string type, MpEventListener listener)
        {
            MpEventListener current;
            if (listeners.TryGetValue(type, out current))
                listeners[type] = current - listener;
        }

        public void DispatchEvent(BaseEvent evt)
        {
            MpEventListener current;
            if (!listeners.TryGetValue(evt.Type, out current) || current == null)
                return;
            evt.Target = target;
            current(evt);
        }

        // Calls each listener in turn; one that throws is reported and the rest still run.
        public void DispatchEvent(BaseEvent evt, System.Action<BaseEvent, System.Exception> onListenerError)
        {
            MpEventListener current;
            if (!listeners.TryGetValue(evt.Type, out current) || current == null)
                return;
            evt.Target = target;
            foreach (MpEventListener listener in current.GetInvocationList())
            {
                try
                {
                    listener(evt);
                }
                catch (System.Exception e)
                {
                    onListenerError(evt, e);
                }
            }
        }

        public void RemoveAll()
        {
            listeners.Clear();
        }
    }
}
