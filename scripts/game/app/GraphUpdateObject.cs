// A graph update of the pathfinding kit over one world box.
using NorvaEngine;

namespace Pathfinding
{
    public class GraphUpdateObject
    {
        public Bounds bounds;

        public GraphUpdateObject(Bounds bounds) { this.bounds = bounds; }
    }
}
