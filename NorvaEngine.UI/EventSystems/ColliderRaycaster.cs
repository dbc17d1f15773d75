// Hits on 3D colliders along the event camera's ray through the pointer, nearest first.
using System;
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public class ColliderRaycaster : RaycasterBase
    {
        const int kNoEventCameraDepth = 0xFFFFFF;

        [NonSerialized] protected Camera m_Camera;
        [SerializeField] protected LayerMask m_LayerMask = -1;

        static readonly Comparison<RaycastHit> s_ByDistance = (a, b) => a.distance.CompareTo(b.distance);

        protected ColliderRaycaster() {}

        public override Camera eventCamera
        {
            get
            {
                if (m_Camera == null)
                    m_Camera = GetComponent<Camera>();
                return m_Camera != null ? m_Camera : Camera.main;
            }
        }

        public virtual int depth
        {
            get { return eventCamera != null ? (int)eventCamera.depth : kNoEventCameraDepth; }
        }

        public int effectiveLayerMask
        {
            get { return eventCamera != null ? eventCamera.cullingMask & m_LayerMask : -1; }
        }

        public LayerMask layerMask { get { return m_LayerMask; } set { m_LayerMask = value; } }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> results)
        {
            Camera cam = eventCamera;
            if (cam == null)
                return;
            Ray ray = cam.ScreenPointToRay(eventData.position);
            float length = cam.farClipPlane - cam.nearClipPlane;
            RaycastHit[] hits = Physics.RaycastAll(ray, length, effectiveLayerMask);
            if (hits.Length > 1)
                Array.Sort(hits, s_ByDistance);
            if (hits.Length == 0)
                return;
            eventData.worldPosition = hits[0].point;
            eventData.worldNormal = hits[0].normal;
            for (int i = 0; i < hits.Length; i++)
            {
                RaycastResult result = new RaycastResult();
                result.gameObject = hits[i].collider.gameObject;
                result.module = this;
                result.distance = hits[i].distance;
                result.index = results.Count;
                results.Add(result);
            }
        }
    }
}
