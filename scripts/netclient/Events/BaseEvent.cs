// An event of the multiplayer client: a type text, a keyed parameter table and
// the object whose dispatcher delivered it.
using System.Collections;

namespace Mpx.Core
{
    public class BaseEvent
    {
        public const string NullMarker = "null";

        protected Hashtable arguments;
        protected string type;
        protected object target;

        public BaseEvent(string type)
        {
            this.type = type;
            arguments = new Hashtable();
        }

        public BaseEvent(string type, Hashtable parameters)
        {
            this.type = type;
            arguments = parameters ?? new Hashtable();
        }

        // A value that is not a keyed table leaves the event without parameters.
        public object Params
        {
            get { return arguments; }
            set { arguments = value as Hashtable; }
        }

        public string Type { get { return type; } set { type = value; } }
        public object Target { get { return target; } set { target = value; } }

        public override string ToString()
        {
            return type + " [ " + (target == null ? NullMarker : target.ToString()) + " ]";
        }

        public virtual BaseEvent Clone()
        {
            return new BaseEvent(type, arguments);
        }
    }
}
