// The one place the UI module defers work to: layout entries and graphics
// queue themselves, and once per rendered frame, when the canvases are about
// to render, the layout pass (phases 0-2, roots first) and then the graphic
// pass (phases 3-4) run over the queues, which are then emptied.
using System;

namespace NorvaEngine.UI
{
    public class CanvasRebuildRegistry
    {
        static CanvasRebuildRegistry s_Shared;
        static readonly Comparison<ICanvasElement> s_CompareByDepth = CompareByDepth;

        readonly IndexedList<ICanvasElement> m_LayoutQueue = new IndexedList<ICanvasElement>();
        readonly IndexedList<ICanvasElement> m_GraphicQueue = new IndexedList<ICanvasElement>();
        bool m_InLayoutPass;
        bool m_InGraphicPass;

        protected CanvasRebuildRegistry()
        {
            Canvas.willRenderCanvases += RunRebuilds;
        }

        public static CanvasRebuildRegistry shared
        {
            get
            {
                if (s_Shared == null)
                    s_Shared = new CanvasRebuildRegistry();
                return s_Shared;
            }
        }

        public static void QueueLayoutRebuild(ICanvasElement element) { shared.m_LayoutQueue.Add(element); }

        public static void QueueGraphicRebuild(ICanvasElement element)
        {
            CanvasRebuildRegistry registry = shared;
            if (registry.m_InGraphicPass)
            {
                Debug.LogError(string.Format("Trying to add {0} for graphic rebuild while we are already inside a graphic rebuild loop. This is not supported.", element));
                return;
            }
            registry.m_GraphicQueue.Add(element);
        }

        public static void DequeueElement(ICanvasElement element)
        {
            shared.RemoveFromLayoutQueue(element);
            shared.RemoveFromGraphicQueue(element);
        }

        void RemoveFromLayoutQueue(ICanvasElement element)
        {
            if (m_InLayoutPass)
            {
                Debug.LogError(string.Format("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.", element));
                return;
            }
            m_LayoutQueue.Remove(element);
        }

        void RemoveFromGraphicQueue(ICanvasElement element)
        {
            if (m_InGraphicPass)
            {
                Debug.LogError(string.Format("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is not supported.", element));
                return;
            }
            m_GraphicQueue.Remove(element);
        }

        public static bool InLayoutPass() { return shared.m_InLayoutPass; }
        public static bool InGraphicPass() { return shared.m_InGraphicPass; }

        static bool IsElementAlive(ICanvasElement element)
        {
            if (element == null)
                return false;
            Object engineObject = element as Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject != null;
            return true;
        }

        static bool IsGoneOrNull(ICanvasElement element) { return element == null || element.IsGone(); }

        static int HierarchyDepth(Transform t)
        {
            if (t == null)
                return 0;
            int depth = 0;
            for (Transform parent = t.parent; parent != null; parent = parent.parent)
                depth++;
            return depth;
        }

        static int CompareByDepth(ICanvasElement x, ICanvasElement y)
        {
            return HierarchyDepth(x.transform) - HierarchyDepth(y.transform);
        }

        void RunRebuilds()
        {
            m_LayoutQueue.RemoveAll(IsGoneOrNull);
            m_GraphicQueue.RemoveAll(IsGoneOrNull);

            m_InLayoutPass = true;
            m_LayoutQueue.Sort(s_CompareByDepth);
            for (int phase = (int)CanvasUpdatePhase.LayoutPre; phase <= (int)CanvasUpdatePhase.LayoutPost; phase++)
                RunPhase(m_LayoutQueue, (CanvasUpdatePhase)phase);
            m_LayoutQueue.Clear();
            m_InLayoutPass = false;

            m_InGraphicPass = true;
            for (int phase = (int)CanvasUpdatePhase.RenderPre; phase <= (int)CanvasUpdatePhase.RenderLate; phase++)
                RunPhase(m_GraphicQueue, (CanvasUpdatePhase)phase);
            m_GraphicQueue.Clear();
            m_InGraphicPass = false;
        }

        static void RunPhase(IndexedList<ICanvasElement> queue, CanvasUpdatePhase phase)
        {
            for (int j = 0; j < queue.Count; j++)
            {
                ICanvasElement element = queue[j];
                if (!IsElementAlive(element))
                    continue;
                try
                {
                    element.RebuildPhase(phase);
                }
                catch (Exception e)
                {
                    Debug.LogException(e, element.transform);
                }
            }
        }
    }
}
