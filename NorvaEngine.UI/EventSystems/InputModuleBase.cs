// The base of the input modules: keeps its event system's module list current
// and offers the shared steps (first hit, move direction, enter and exit
// propagation, reused event records).
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public abstract class InputModuleBase : UIBehaviourBase
    {
        protected List<RaycastResult> m_RaycastCache = new List<RaycastResult>();
        MoveEventData m_MoveEventData;
        EventSystem m_EventSystem;
        BaseEventData m_BaseEventData;

        protected EventSystem eventSystem { get { return m_EventSystem; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_EventSystem = GetComponent<EventSystem>();
            m_EventSystem.RefreshModules();
        }

        protected override void OnDisable()
        {
            // The event system may go first when their object is destroyed.
            if (m_EventSystem != null)
                m_EventSystem.RefreshModules();
            base.OnDisable();
        }

        public virtual bool IsSupportedHere() { return true; }
        public virtual void PrepareFrame() {}
        public virtual void OnModuleActivated() {}
        public virtual void OnModuleDeactivated() {}
        public virtual bool WantsActivation() { return enabled && gameObject.activeInHierarchy; }
        public virtual bool IsPointerOverObject(int pointerId) { return false; }

        protected virtual BaseEventData SharedBaseEvent()
        {
            if (m_BaseEventData == null)
                m_BaseEventData = new BaseEventData(m_EventSystem);
            m_BaseEventData.Reset();
            return m_BaseEventData;
        }

        protected virtual MoveEventData GetMoveEventData(float x, float y, float moveDeadZone)
        {
            if (m_MoveEventData == null)
                m_MoveEventData = new MoveEventData(m_EventSystem);
            m_MoveEventData.Reset();
            m_MoveEventData.moveVector = new Vector2(x, y);
            m_MoveEventData.direction = DirectionOfMove(x, y, moveDeadZone);
            return m_MoveEventData;
        }

        public abstract void Process();

        public static RaycastResult FirstValidRaycast(List<RaycastResult> candidates)
        {
            for (int i = 0; i < candidates.Count; i++)
                if (candidates[i].gameObject != null)
                    return candidates[i];
            return new RaycastResult();
        }

        public static NavigationDirection DirectionOfMove(float x, float y) { return DirectionOfMove(x, y, 0.6f); }

        public static NavigationDirection DirectionOfMove(float x, float y, float deadZone)
        {
            if (new Vector2(x, y).sqrMagnitude < deadZone * deadZone)
                return NavigationDirection.None;
            if (Mathf.Abs(x) > Mathf.Abs(y))
                return x > 0f ? NavigationDirection.Right : NavigationDirection.Left;
            return y > 0f ? NavigationDirection.Up : NavigationDirection.Down;
        }

        public static GameObject CommonAncestor(GameObject a, GameObject b)
        {
            if (a == null || b == null)
                return null;
            for (Transform t1 = a.transform; t1 != null; t1 = t1.parent)
                for (Transform t2 = b.transform; t2 != null; t2 = t2.parent)
                    if (t1 == t2)
                        return t1.gameObject;
            return null;
        }

        protected void UpdateHoverTargets(PointerEventData data, GameObject newEnterTarget)
        {
            if (data.enterTarget == newEnterTarget)
                return;
            GameObject root = CommonAncestor(data.enterTarget, newEnterTarget);
            if (data.enterTarget != null)
            {
                Transform stop = root != null ? root.transform : null;
                for (Transform t = data.enterTarget.transform; t != null; t = t.parent)
                {
                    if (stop != null && t == stop)
                        break;
                    EventDispatch.Execute(t.gameObject, data, EventDispatch.pointerExitHandler);
                }
            }
            if (newEnterTarget != null)
            {
                for (Transform t = newEnterTarget.transform; t != null; t = t.parent)
                {
                    if (t.gameObject == root)
                        break;
                    EventDispatch.Execute(t.gameObject, data, EventDispatch.pointerEnterHandler);
                }
            }
            data.enterTarget = newEnterTarget;
        }
    }
}
