// The hub of UI input: it owns the selection, runs one of the input modules on
// its game object each frame and merges the hits of every raycaster into one
// ordered list.
using System;
using System.Collections.Generic;
using System.Text;

namespace NorvaEngine.EventSystems
{
    public class EventSystem : UIBehaviourBase
    {
        List<InputModuleBase> m_Modules = new List<InputModuleBase>();
        InputModuleBase m_CurrentModule;
        [SerializeField] GameObject m_InitialSelection;
        GameObject m_Selection;
        GameObject m_LastSelection;
        BaseEventData m_EventDataCache;
        [SerializeField] bool m_NavigationEnabled = true;
        [SerializeField] int m_DragThresholdPixels = 5;
        bool m_SelectionGuard;

        static EventSystem s_Current;
        static readonly Comparison<RaycastResult> s_RaycastComparer = RaycastComparer;

        protected EventSystem() {}

        public static EventSystem current { get { return s_Current; } set { s_Current = value; } }

        public bool navigationEnabled { get { return m_NavigationEnabled; } set { m_NavigationEnabled = value; } }
        public int dragThresholdPixels { get { return m_DragThresholdPixels; } set { m_DragThresholdPixels = value; } }
        public GameObject initialSelection { get { return m_InitialSelection; } set { m_InitialSelection = value; } }
        public InputModuleBase activeModule { get { return m_CurrentModule; } }
        public GameObject selection { get { return m_Selection; } }
        public GameObject previousSelection { get { return m_LastSelection; } }
        public bool selectionChanging { get { return m_SelectionGuard; } }

        public void RefreshModules()
        {
            GetComponents(m_Modules);
            for (int i = m_Modules.Count - 1; i >= 0; i--)
                if (m_Modules[i] == null || !m_Modules[i].IsActive())
                    m_Modules.RemoveAt(i);
        }

        public void SetSelection(GameObject selected, BaseEventData data)
        {
            if (m_SelectionGuard)
            {
                Debug.LogError("Attempting to select " + selected + " while already selecting an object.");
                return;
            }
            m_SelectionGuard = true;
            if (selected == m_Selection)
            {
                m_SelectionGuard = false;
                return;
            }
            EventDispatch.Execute(m_Selection, data, EventDispatch.deselectHandler);
            m_LastSelection = m_Selection;
            m_Selection = selected;
            EventDispatch.Execute(selected, data, EventDispatch.selectHandler);
            m_SelectionGuard = false;
        }

        public void SetSelection(GameObject selected)
        {
            if (m_EventDataCache == null)
                m_EventDataCache = new BaseEventData(this);
            SetSelection(selected, m_EventDataCache);
        }

        public void RaycastAllRaycasters(PointerEventData data, List<RaycastResult> results)
        {
            results.Clear();
            List<RaycasterBase> raycasters = RaycasterRegistry.ActiveRaycasters();
            for (int i = 0; i < raycasters.Count; i++)
            {
                RaycasterBase raycaster = raycasters[i];
                if (raycaster == null || !raycaster.IsActive())
                    continue;
                raycaster.Raycast(data, results);
            }
            results.Sort(s_RaycastComparer);
        }

        public bool IsPointerOverObject() { return IsPointerOverObject(-1); }

        public bool IsPointerOverObject(int pointerId)
        {
            return m_CurrentModule != null && m_CurrentModule.IsPointerOverObject(pointerId);
        }

        public static int RaycastComparer(RaycastResult lhs, RaycastResult rhs)
        {
            if (lhs.module != rhs.module)
            {
                Camera lhsCamera = lhs.module.eventCamera;
                Camera rhsCamera = rhs.module.eventCamera;
                if (lhsCamera != null && rhsCamera != null && lhsCamera.depth != rhsCamera.depth)
                    return lhsCamera.depth < rhsCamera.depth ? 1 : -1;
                if (lhs.module.sortPriority != rhs.module.sortPriority)
                    return rhs.module.sortPriority.CompareTo(lhs.module.sortPriority);
                if (lhs.module.renderPriority != rhs.module.renderPriority)
                    return rhs.module.renderPriority.CompareTo(lhs.module.renderPriority);
            }
            if (lhs.sortingLayer != rhs.sortingLayer)
                return rhs.sortingLayer.CompareTo(lhs.sortingLayer);
            if (lhs.sortingOrder != rhs.sortingOrder)
                return rhs.sortingOrder.CompareTo(lhs.sortingOrder);
            if (lhs.depth != rhs.depth)
                return rhs.depth.CompareTo(lhs.depth);
            if (lhs.distance != rhs.distance)
                return lhs.distance.CompareTo(rhs.distance);
            return lhs.index.CompareTo(rhs.index);
        }

        protected virtual void Update()
        {
            if (s_Current != this)
                return;
            for (int i = 0; i < m_Modules.Count; i++)
                if (m_Modules[i] != null)
                    m_Modules[i].PrepareFrame();

            bool changed = false;
            for (int i = 0; i < m_Modules.Count; i++)
            {
                InputModuleBase module = m_Modules[i];
                if (module != null && module.IsSupportedHere() && module.WantsActivation())
                {
                    if (m_CurrentModule != module)
                    {
                        SwitchModule(module);
                        changed = true;
                    }
                    break;
                }
            }
            if (m_CurrentModule == null)
            {
                for (int i = 0; i < m_Modules.Count; i++)
                {
                    InputModuleBase module = m_Modules[i];
                    if (module != null && module.IsSupportedHere())
                    {
                        SwitchModule(module);
                        changed = true;
                        break;
                    }
                }
            }
            if (!changed && m_CurrentModule != null)
                m_CurrentModule.Process();
        }

        void SwitchModule(InputModuleBase module)
        {
            if (m_CurrentModule == module)
                return;
            if (m_CurrentModule != null)
                m_CurrentModule.OnModuleDeactivated();
            if (module != null)
                module.OnModuleActivated();
            m_CurrentModule = module;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (s_Current == null)
                s_Current = this;
        }

        protected override void OnDisable()
        {
            if (m_CurrentModule != null)
            {
                m_CurrentModule.OnModuleDeactivated();
                m_CurrentModule = null;
            }
            if (s_Current == this)
                s_Current = null;
            base.OnDisable();
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("<b>Selected:</b>" + m_Selection);
            text.AppendLine("<b>Last selected:</b>" + m_LastSelection);
            text.AppendLine();
            text.AppendLine();
            text.AppendLine(m_CurrentModule != null ? m_CurrentModule.ToString() : "No module");
            return text.ToString();
        }
    }
}
