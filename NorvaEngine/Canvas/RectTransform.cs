// The transform of a canvas element: its local position and size follow from
// two anchors in the parent's rectangle, a pivot, an anchored position and a
// size delta. The state is native; the derived layout helpers are managed.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class RectTransform : Transform
    {
        public enum Edge
        {
            Left = 0,
            Right = 1,
            Top = 2,
            Bottom = 3,
        }

        public enum Axis
        {
            Horizontal = 0,
            Vertical = 1,
        }

        public delegate void ReapplyDrivenProperties(RectTransform driven);

        static ReapplyDrivenProperties s_ReapplyDrivenProperties;

        public static event ReapplyDrivenProperties reapplyDrivenProperties
        {
            add { s_ReapplyDrivenProperties = (ReapplyDrivenProperties)System.Delegate.Combine(s_ReapplyDrivenProperties, value); }
            remove { s_ReapplyDrivenProperties = (ReapplyDrivenProperties)System.Delegate.Remove(s_ReapplyDrivenProperties, value); }
        }

        // Called by the engine by name.
        public static void SendReapplyDrivenProperties(RectTransform driven)
        {
            if (s_ReapplyDrivenProperties != null)
                s_ReapplyDrivenProperties(driven);
        }

        public Rect rect
        {
            get { Rect r; INTERNAL_get_rect(out r); return r; }
        }

        public Vector2 anchorMin
        {
            get { Vector2 v; INTERNAL_get_anchorMin(out v); return v; }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        public Vector2 anchorMax
        {
            get { Vector2 v; INTERNAL_get_anchorMax(out v); return v; }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        public Vector2 anchoredPosition
        {
            get { Vector2 v; INTERNAL_get_anchoredPosition(out v); return v; }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        public Vector2 sizeDelta
        {
            get { Vector2 v; INTERNAL_get_sizeDelta(out v); return v; }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        public Vector2 pivot
        {
            get { Vector2 v; INTERNAL_get_pivot(out v); return v; }
            set { INTERNAL_set_pivot(ref value); }
        }

        public extern Object drivenByObject { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern DrivenTransformProperties drivenProperties { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Vector3 anchoredPosition3D
        {
            get
            {
                Vector2 a = anchoredPosition;
                return new Vector3(a.x, a.y, localPosition.z);
            }
            set
            {
                anchoredPosition = new Vector2(value.x, value.y);
                Vector3 p = localPosition;
                p.z = value.z;
                localPosition = p;
            }
        }

        public Vector2 offsetMin
        {
            get { return anchoredPosition - Vector2.Scale(sizeDelta, pivot); }
            set
            {
                Vector2 d = value - (anchoredPosition - Vector2.Scale(sizeDelta, pivot));
                sizeDelta -= d;
                anchoredPosition += Vector2.Scale(d, Vector2.one - pivot);
            }
        }

        public Vector2 offsetMax
        {
            get { return anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot); }
            set
            {
                Vector2 d = value - (anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot));
                sizeDelta += d;
                anchoredPosition += Vector2.Scale(d, pivot);
            }
        }

        public void GetLocalCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError("Calling GetLocalCorners with an array that is null or has less than 4 elements.");
                return;
            }
            Rect r = rect;
            float x0 = r.x, y0 = r.y, x1 = r.xMax, y1 = r.yMax;
            fourCornersArray[0] = new Vector3(x0, y0, 0f);
            fourCornersArray[1] = new Vector3(x0, y1, 0f);
            fourCornersArray[2] = new Vector3(x1, y1, 0f);
            fourCornersArray[3] = new Vector3(x1, y0, 0f);
        }

        public void GetWorldCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.");
                return;
            }
            GetLocalCorners(fourCornersArray);
            Transform t = transform;
            for (int i = 0; i < 4; i++)
                fourCornersArray[i] = t.TransformPoint(fourCornersArray[i]);
        }

        public Rect GetRectInParentSpace()
        {
            Rect r = rect;
            Vector2 o = offsetMin + Vector2.Scale(pivot, new Vector2(r.width, r.height));
            Transform parent = transform.parent;
            if (parent)
            {
                RectTransform parentRect = parent.GetComponent<RectTransform>();
                if (parentRect)
                    o += Vector2.Scale(anchorMin, new Vector2(parentRect.rect.width, parentRect.rect.height));
            }
            r.x += o.x;
            r.y += o.y;
            return r;
        }

        public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
        {
            int axis = (edge == Edge.Top || edge == Edge.Bottom) ? 1 : 0;
            bool end = edge == Edge.Top || edge == Edge.Right;
            float v = end ? 1f : 0f;

            Vector2 a = anchorMin;
            a[axis] = v;
            anchorMin = a;
            a = anchorMax;
            a[axis] = v;
            anchorMax = a;

            Vector2 s = sizeDelta;
            s[axis] = size;
            sizeDelta = s;

            Vector2 p = anchoredPosition;
            p[axis] = end ? -inset - size * (1f - pivot[axis]) : inset + size * pivot[axis];
            anchoredPosition = p;
        }

        public void SetSizeWithCurrentAnchors(Axis axis, float size)
        {
            int i = (int)axis;
            Vector2 s = sizeDelta;
            Vector2 parentSize = GetParentSize();
            s[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
            sizeDelta = s;
        }

        Vector2 GetParentSize()
        {
            RectTransform parentRect = parent as RectTransform;
            if (!parentRect)
                return Vector2.zero;
            Rect r = parentRect.rect;
            return new Vector2(r.width, r.height);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMin(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMin(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMax(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMax(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchoredPosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchoredPosition(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_sizeDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_sizeDelta(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pivot(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pivot(ref Vector2 value);
    }
}
