// Hits on 2D colliders crossed by the event camera's ray, ordered by the sprites' sorting.
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public class Collider2DRaycaster : ColliderRaycaster
    {
        protected Collider2DRaycaster() {}

        public override void Raycast(PointerEventData eventData, List<RaycastResult> results)
        {
            Camera cam = eventCamera;
            if (cam == null)
                return;
            Ray ray = cam.ScreenPointToRay(eventData.position);
            float length = cam.farClipPlane - cam.nearClipPlane;
            RaycastHit2D[] hits = Physics2D.GetRayIntersectionAll(ray, length, effectiveLayerMask);
            if (hits.Length == 0)
                return;
            eventData.worldPosition = hits[0].point;
            eventData.worldNormal = hits[0].normal;
            for (int i = 0; i < hits.Length; i++)
            {
                GameObject hitObject = hits[i].collider.gameObject;
                SpriteRenderer sprite = hitObject.GetComponent<SpriteRenderer>();
                RaycastResult result = new RaycastResult();
                result.gameObject = hitObject;
                result.module = this;
                result.distance = Vector3.Distance(cam.transform.position, hits[i].transform.position);
                result.index = results.Count;
                result.sortingLayer = sprite != null ? sprite.sortingLayerID : 0;
                result.sortingOrder = sprite != null ? sprite.sortingOrder : 0;
                results.Add(result);
            }
        }
    }
}
