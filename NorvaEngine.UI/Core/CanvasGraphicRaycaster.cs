// The raycaster of a canvas: the canvas's drawn graphics whose rect holds the
// pointer and whose own hit test accepts it, highest depth first; physics
// colliders in front of the canvas can block them.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class CanvasGraphicRaycaster : RaycasterBase
    {
        Canvas m_Canvas;
        [NonSerialized] readonly List<Graphic> m_HitList = new List<Graphic>();
        [SerializeField] bool m_SkipBackFacing = true;
        [SerializeField] RaycastBlockers m_Blockers = RaycastBlockers.None;
        [SerializeField] protected LayerMask m_BlockerMask = -1;

        static readonly List<Graphic> s_SortedGraphics = new List<Graphic>();
        static readonly Comparison<Graphic> s_ByDepth = (g1, g2) => g2.depth.CompareTo(g1.depth);

        protected CanvasGraphicRaycaster() {}

        public bool skipBackFacing { get { return m_SkipBackFacing; } set { m_SkipBackFacing = value; } }
        public RaycastBlockers blockers { get { return m_Blockers; } set { m_Blockers = value; } }

        Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    m_Canvas = GetComponent<Canvas>();
                return m_Canvas;
            }
        }

        public override int sortPriority
        {
            get { return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.sortingOrder : base.sortPriority; }
        }

        public override int renderPriority
        {
            get { return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.renderOrder : base.renderPriority; }
        }

        public override Camera eventCamera
        {
            get
            {
                Canvas c = canvas;
                if (c.renderMode == RenderMode.ScreenSpaceOverlay)
                    return null;
                if (c.renderMode == RenderMode.ScreenSpaceCamera && c.worldCamera == null)
                    return null;
                return c.worldCamera != null ? c.worldCamera : Camera.main;
            }
        }

        public override void Raycast(PointerEventData eventData, List<RaycastResult> results)
        {
            Canvas c = canvas;
            if (c == null)
                return;
            Camera cam = eventCamera;
            Vector2 viewport;
            if (cam == null)
                viewport = new Vector2(eventData.position.x / Screen.width, eventData.position.y / Screen.height);
            else
                viewport = cam.ScreenToViewportPoint(new Vector3(eventData.position.x, eventData.position.y, 0f));
            if (viewport.x < 0f || viewport.x > 1f || viewport.y < 0f || viewport.y > 1f)
                return;

            float hitDistance = float.MaxValue;
            Ray ray = new Ray();
            if (cam != null)
                ray = cam.ScreenPointToRay(eventData.position);
            // Blocking measures along the camera's clip range, so it needs an event camera.
            if (c.renderMode != RenderMode.ScreenSpaceOverlay && m_Blockers != RaycastBlockers.None && cam != null)
            {
                float dist = cam.farClipPlane - cam.nearClipPlane;
                if (m_Blockers == RaycastBlockers.Colliders3D || m_Blockers == RaycastBlockers.Both)
                {
                    RaycastHit hit;
                    if (Physics.Raycast(ray, out hit, dist, m_BlockerMask))
                        hitDistance = hit.distance;
                }
                if (m_Blockers == RaycastBlockers.Colliders2D || m_Blockers == RaycastBlockers.Both)
                {
                    RaycastHit2D hit = Physics2D.Raycast(ray.origin, ray.direction, dist, m_BlockerMask);
                    if (hit.collider != null)
                        hitDistance = hit.fraction * dist;
                }
            }

            m_HitList.Clear();
            CollectHits(c, cam, eventData.position, m_HitList);
            for (int i = 0; i < m_HitList.Count; i++)
            {
                Graphic graphic = m_HitList[i];
                GameObject go = graphic.gameObject;
                if (m_SkipBackFacing)
                {
                    Vector3 dir = go.transform.rotation * Vector3.forward;
                    Vector3 view = cam == null ? Vector3.forward : cam.transform.rotation * Vector3.forward;
                    if (Vector3.Dot(view, dir) <= 0f)
                        continue;
                }
                float distance;
                if (cam == null || c.renderMode == RenderMode.ScreenSpaceOverlay)
                {
                    distance = 0f;
                }
                else
                {
                    Vector3 f = go.transform.forward;
                    distance = Vector3.Dot(f, go.transform.position - ray.origin) / Vector3.Dot(f, ray.direction);
                    if (distance < 0f)
                        continue;
                }
                if (distance >= hitDistance)
                    continue;
                RaycastResult result = new RaycastResult();
                result.gameObject = go;
                result.module = this;
                result.distance = distance;
                result.index = results.Count;
                result.depth = graphic.depth;
                result.sortingLayer = c.sortingLayerID;
                result.sortingOrder = c.sortingOrder;
                results.Add(result);
            }
        }

        public static void CollectHits(Canvas canvas, Camera eventCamera, Vector2 screenPoint, List<Graphic> results)
        {
            IList<Graphic> graphics = CanvasGraphicTable.GraphicsOf(canvas);
            s_SortedGraphics.Clear();
            for (int i = 0; i < graphics.Count; i++)
            {
                Graphic graphic = graphics[i];
                if (graphic.depth == -1)
                    continue;
                if (!RectTransformUtility.RectangleContainsScreenPoint(graphic.ownRect, screenPoint, eventCamera))
                    continue;
                if (!graphic.HitTest(screenPoint, eventCamera))
                    continue;
                s_SortedGraphics.Add(graphic);
            }
            s_SortedGraphics.Sort(s_ByDepth);
            results.AddRange(s_SortedGraphics);
        }
    }
}
