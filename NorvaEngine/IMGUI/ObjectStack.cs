// The stack the GUI layout code keeps its groups on.
using System.Collections;

namespace NorvaEngine
{
    public class ObjectStack : Stack
    {
        public ObjectStack() : base() { }
    }
}
