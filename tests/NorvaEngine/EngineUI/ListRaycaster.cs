// A raycaster that reports its set objects, in order, for every pointer inside its screen rectangle.
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.Tests
{
    public class ListRaycaster : RaycasterBase
    {
        public readonly List<GameObject> hits = new List<GameObject>();
        public Rect area = new Rect(0f, 0f, 10000f, 10000f);

        public override Camera eventCamera { get { return null; } }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> results)
        {
            if (!area.Contains(eventData.position))
                return;
            foreach (GameObject hit in hits)
            {
                RaycastResult result = new RaycastResult();
                result.gameObject = hit;
                result.module = this;
                result.index = results.Count;
                results.Add(result);
            }
        }
    }
}
