// One queued layout pass over the subtree of the topmost rect that is still
// inside a layout container; entries for the same root are one element.
using System;
using System.Collections.Generic;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    public struct LayoutRebuildEntry : ICanvasElement, IEquatable<LayoutRebuildEntry>
    {
        readonly RectTransform m_Root;

        static LayoutRebuildEntry()
        {
            RectTransform.reapplyDrivenProperties += ReapplyDrivenProperties;
        }

        public LayoutRebuildEntry(RectTransform root)
        {
            m_Root = root;
        }

        static void ReapplyDrivenProperties(RectTransform driven) { RequestLayout(driven); }

        public static void RequestLayout(RectTransform rect)
        {
            if (rect == null)
                return;
            RectTransform root = rect;
            while (true)
            {
                RectTransform parent = root.parent as RectTransform;
                if (!HasLive<ILayoutContainer>(parent))
                    break;
                root = parent;
            }
            if (root == rect && !HasLive<ILayoutDriver>(rect))
                return;
            if (root == null)
                return;
            CanvasRebuildRegistry.QueueLayoutRebuild(new LayoutRebuildEntry(root));
        }

        static bool HasLive<T>(RectTransform rect)
        {
            if (rect == null)
                return false;
            List<Component> components = PooledComponentLists.Take();
            rect.GetComponents(typeof(T), components);
            StripDisabledBehaviours(components);
            bool any = components.Count > 0;
            PooledComponentLists.Return(components);
            return any;
        }

        internal static void StripDisabledBehaviours(List<Component> components)
        {
            components.RemoveAll(IsDisabledBehaviour);
        }

        static bool IsDisabledBehaviour(Component c)
        {
            Behaviour behaviour = c as Behaviour;
            return behaviour != null && (!behaviour.enabled || !behaviour.isActiveAndEnabled);
        }

        public void RebuildPhase(CanvasUpdatePhase phase)
        {
            if (phase != CanvasUpdatePhase.LayoutMain)
                return;
            Calculate(m_Root, e => e.ComputeHorizontalInput());
            Control(m_Root, d => d.ApplyHorizontal());
            Calculate(m_Root, e => e.ComputeVerticalInput());
            Control(m_Root, d => d.ApplyVertical());
        }

        static void Calculate(RectTransform rect, NorvaAction<ILayoutElement> operation)
        {
            if (rect == null)
                return;
            List<Component> components = PooledComponentLists.Take();
            rect.GetComponents(typeof(ILayoutElement), components);
            StripDisabledBehaviours(components);
            if (components.Count > 0)
            {
                for (int i = 0; i < rect.childCount; i++)
                    Calculate(rect.GetChild(i) as RectTransform, operation);
                for (int i = 0; i < components.Count; i++)
                    operation((ILayoutElement)components[i]);
            }
            PooledComponentLists.Return(components);
        }

        static void Control(RectTransform rect, NorvaAction<ILayoutDriver> operation)
        {
            if (rect == null)
                return;
            List<Component> components = PooledComponentLists.Take();
            rect.GetComponents(typeof(ILayoutDriver), components);
            StripDisabledBehaviours(components);
            if (components.Count > 0)
            {
                for (int i = 0; i < components.Count; i++)
                    if (components[i] is ISelfLayoutDriver)
                        operation((ILayoutDriver)components[i]);
                for (int i = 0; i < components.Count; i++)
                    if (!(components[i] is ISelfLayoutDriver))
                        operation((ILayoutDriver)components[i]);
                for (int i = 0; i < rect.childCount; i++)
                    Control(rect.GetChild(i) as RectTransform, operation);
            }
            PooledComponentLists.Return(components);
        }

        public Transform transform { get { return m_Root; } }

        public bool IsGone() { return m_Root == null; }

        public bool Equals(LayoutRebuildEntry other) { return m_Root == other.m_Root; }

        public override bool Equals(object obj) { return obj is LayoutRebuildEntry && Equals((LayoutRebuildEntry)obj); }

        public override int GetHashCode() { return ReferenceEquals(m_Root, null) ? 0 : m_Root.GetHashCode(); }

        public override string ToString() { return "(Layout Rebuilder for) " + m_Root; }
    }
}
