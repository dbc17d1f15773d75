// The pathfinding kit's active component, in a stand-in over the engine's
// navigation: an update over a box carves a navigation obstacle covering it, and
// the delayed form, which follows taking an object away, frees the boxes it covers.
using System.Collections;
using System.Collections.Generic;
using NorvaEngine;

namespace Pathfinding
{
    public class AstarPath : MonoBehaviour
    {
        // The scene's one pathfinding component (the name hides the component's old flag).
        public new static AstarPath active;

        readonly List<NavMeshObstacle> carved = new List<NavMeshObstacle>();
        readonly List<Bounds> carvedBounds = new List<Bounds>();

        public int CarvedCount { get { return carved.Count; } }
        public Bounds CarvedBounds(int index) { return carvedBounds[index]; }

        void Awake() { active = this; }

        void OnDestroy()
        {
            if (active == this)
                active = null;
        }

        public void UpdateGraphs(GraphUpdateObject update)
        {
            Bounds box = update.bounds;
            Free(box, true);
            var holder = new GameObject("carved");
            holder.transform.parent = transform;
            holder.transform.position = box.center;
            var obstacle = holder.AddComponent<NavMeshObstacle>();
            obstacle.radius = Mathf.Max(box.extents.x, box.extents.z);
            obstacle.height = box.size.y;
            obstacle.carving = true;
            carved.Add(obstacle);
            carvedBounds.Add(box);
        }

        public void UpdateGraphs(GraphUpdateObject update, float delay) { StartCoroutine(Delayed(update.bounds, delay)); }

        IEnumerator Delayed(Bounds box, float delay)
        {
            if (delay > 0f)
                yield return new WaitForSeconds(delay);
            else
                yield return null;
            Free(box, false);
        }

        // Frees the carved boxes inside the box (only the same box when exact).
        void Free(Bounds box, bool exact)
        {
            for (int i = carved.Count - 1; i >= 0; i--)
            {
                Bounds held = carvedBounds[i];
                bool covered = exact ? held.center == box.center && held.size == box.size
                                     : box.Contains(held.min) && box.Contains(held.max);
                if (!covered)
                    continue;
                if (carved[i] != null)
                    Destroy(carved[i].gameObject);
                carved.RemoveAt(i);
                carvedBounds.RemoveAt(i);
            }
        }
    }
}
