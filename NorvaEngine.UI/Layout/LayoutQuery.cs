// What size a rect wants: every layout element on it is asked, the highest
// priority wins and, among equal priorities, the largest stated value.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public static class LayoutQuery
    {
        public delegate float LayoutMember(ILayoutElement element);

        static readonly LayoutMember s_WidthMin = e => e.widthMin;
        static readonly LayoutMember s_WidthPreferred = e => e.widthPreferred;
        static readonly LayoutMember s_WidthFlexible = e => e.widthFlexible;
        static readonly LayoutMember s_HeightMin = e => e.heightMin;
        static readonly LayoutMember s_HeightPreferred = e => e.heightPreferred;
        static readonly LayoutMember s_HeightFlexible = e => e.heightFlexible;

        public static float MinSizeOf(RectTransform rect, int axis) { return axis == 0 ? MinWidthOf(rect) : MinHeightOf(rect); }
        public static float PreferredSizeOf(RectTransform rect, int axis) { return axis == 0 ? PreferredWidthOf(rect) : PreferredHeightOf(rect); }
        public static float FlexibleSizeOf(RectTransform rect, int axis) { return axis == 0 ? FlexibleWidthOf(rect) : FlexibleHeightOf(rect); }

        public static float MinWidthOf(RectTransform rect) { return ResolveLayoutValue(rect, s_WidthMin, 0f); }
        public static float PreferredWidthOf(RectTransform rect)
        {
            return Mathf.Max(ResolveLayoutValue(rect, s_WidthMin, 0f), ResolveLayoutValue(rect, s_WidthPreferred, 0f));
        }
        public static float FlexibleWidthOf(RectTransform rect) { return ResolveLayoutValue(rect, s_WidthFlexible, 0f); }

        public static float MinHeightOf(RectTransform rect) { return ResolveLayoutValue(rect, s_HeightMin, 0f); }
        public static float PreferredHeightOf(RectTransform rect)
        {
            return Mathf.Max(ResolveLayoutValue(rect, s_HeightMin, 0f), ResolveLayoutValue(rect, s_HeightPreferred, 0f));
        }
        public static float FlexibleHeightOf(RectTransform rect) { return ResolveLayoutValue(rect, s_HeightFlexible, 0f); }

        public static float ResolveLayoutValue(RectTransform rect, LayoutMember member, float defaultValue)
        {
            ILayoutElement ignored;
            return ResolveLayoutValue(rect, member, defaultValue, out ignored);
        }

        public static float ResolveLayoutValue(RectTransform rect, LayoutMember member, float defaultValue, out ILayoutElement source)
        {
            source = null;
            if (rect == null)
                return 0f;
            float result = defaultValue;
            int bestPriority = int.MinValue;
            List<Component> components = PooledComponentLists.Take();
            rect.GetComponents(typeof(ILayoutElement), components);
            for (int i = 0; i < components.Count; i++)
            {
                Behaviour behaviour = components[i] as Behaviour;
                if (behaviour != null && (!behaviour.enabled || !behaviour.isActiveAndEnabled))
                    continue;
                ILayoutElement element = (ILayoutElement)components[i];
                int priority = element.elementPriority;
                if (priority < bestPriority)
                    continue;
                float value = member(element);
                if (value < 0f)
                    continue;
                if (priority > bestPriority)
                {
                    result = value;
                    bestPriority = priority;
                    source = element;
                }
                else if (value > result)
                {
                    result = value;
                    source = element;
                }
            }
            PooledComponentLists.Return(components);
            return result;
        }
    }
}
