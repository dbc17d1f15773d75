// Screen-space and layout geometry of rect transforms: hit tests, screen points
// on a rectangle's plane, pixel snapping, hierarchy bounds and mirrored layouts.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class RectTransformUtility
    {
        // Shared scratch of the bounds walk: not for re-entrant or concurrent use.
        static Vector3[] s_Corners;

        static RectTransformUtility() { s_Corners = new Vector3[4]; }

        RectTransformUtility() {}

        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera cam);

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 output;
            PixelAdjustPoint(point, elementTransform, canvas, out output);
            return output;
        }

        static void PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output)
        {
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out output);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);

        public static bool ScreenPointToWorldPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector3 worldPoint)
        {
            worldPoint = Vector3.zero;
            Ray ray = ScreenPointToRay(cam, screenPoint);
            Plane plane = new Plane(rect.rotation * Vector3.back, rect.position);
            float distance;
            if (!plane.Raycast(ray, out distance))
                return false;
            worldPoint = ray.GetPoint(distance);
            return true;
        }

        public static bool ScreenPointToLocalPointInRectangle(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector2 localPoint)
        {
            localPoint = Vector2.zero;
            Vector3 worldPoint;
            if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, out worldPoint))
                return false;
            Vector3 local = rect.InverseTransformPoint(worldPoint);
            localPoint = new Vector2(local.x, local.y);
            return true;
        }

        public static Ray ScreenPointToRay(Camera cam, Vector2 screenPos)
        {
            if (cam != null)
                return cam.ScreenPointToRay(new Vector3(screenPos.x, screenPos.y, 0f));
            return new Ray(new Vector3(screenPos.x, screenPos.y, -100f), Vector3.forward);
        }

        public static Vector2 WorldToScreenPoint(Camera cam, Vector3 worldPoint)
        {
            if (cam == null)
                return new Vector2(worldPoint.x, worldPoint.y);
            Vector3 p = cam.WorldToScreenPoint(worldPoint);
            return new Vector2(p.x, p.y);
        }

        public static Bounds CalculateRelativeRectTransformBounds(Transform root, Transform child)
        {
            RectTransform[] rects = child.GetComponentsInChildren<RectTransform>(false);
            if (rects.Length == 0)
                return new Bounds(Vector3.zero, Vector3.zero);
            Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 max = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);
            Matrix4x4 m = root.worldToLocalMatrix;
            for (int i = 0; i < rects.Length; i++)
            {
                rects[i].GetWorldCorners(s_Corners);
                for (int j = 0; j < 4; j++)
                {
                    Vector3 q = m.MultiplyPoint3x4(s_Corners[j]);
                    min = Vector3.Min(q, min);
                    max = Vector3.Max(q, max);
                }
            }
            Bounds b = new Bounds(min, Vector3.zero);
            b.Encapsulate(max);
            return b;
        }

        public static Bounds CalculateRelativeRectTransformBounds(Transform trans) { return CalculateRelativeRectTransformBounds(trans, trans); }

        public static void FlipLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        FlipLayoutOnAxis(child, axis, false, true);
                }
            }
            Vector2 p = rect.pivot;
            p[axis] = 1f - p[axis];
            rect.pivot = p;
            if (keepPositioning)
                return;
            Vector2 a = rect.anchoredPosition;
            a[axis] = -a[axis];
            rect.anchoredPosition = a;
            Vector2 aMin = rect.anchorMin;
            Vector2 aMax = rect.anchorMax;
            float t = aMin[axis];
            aMin[axis] = 1f - aMax[axis];
            aMax[axis] = 1f - t;
            rect.anchorMin = aMin;
            rect.anchorMax = aMax;
        }

        public static void FlipLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        FlipLayoutAxes(child, false, true);
                }
            }
            rect.pivot = GetTransposed(rect.pivot);
            rect.sizeDelta = GetTransposed(rect.sizeDelta);
            if (keepPositioning)
                return;
            rect.anchoredPosition = GetTransposed(rect.anchoredPosition);
            rect.anchorMin = GetTransposed(rect.anchorMin);
            rect.anchorMax = GetTransposed(rect.anchorMax);
        }

        static Vector2 GetTransposed(Vector2 input) { return new Vector2(input.y, input.x); }
    }
}
