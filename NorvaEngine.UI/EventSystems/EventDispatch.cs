// Delivers UI events to the handler components of game objects: to one object,
// to the first object up the hierarchy that handles the event, or finds that
// object without delivering. A throwing handler is logged and the rest still run.
using System;
using System.Collections.Generic;
using NorvaEngine.UI;

namespace NorvaEngine.EventSystems
{
    public static class EventDispatch
    {
        static readonly HandlerCall<IPointerEnterHandler> s_PointerEnterHandler = Execute;
        static readonly HandlerCall<IPointerExitHandler> s_PointerExitHandler = Execute;
        static readonly HandlerCall<IPointerDownHandler> s_PointerDownHandler = Execute;
        static readonly HandlerCall<IPointerUpHandler> s_PointerUpHandler = Execute;
        static readonly HandlerCall<IPointerClickHandler> s_PointerClickHandler = Execute;
        static readonly HandlerCall<IInitializePotentialDragHandler> s_InitializePotentialDragHandler = Execute;
        static readonly HandlerCall<IBeginDragHandler> s_BeginDragHandler = Execute;
        static readonly HandlerCall<IDragHandler> s_DragHandler = Execute;
        static readonly HandlerCall<IEndDragHandler> s_EndDragHandler = Execute;
        static readonly HandlerCall<IDropHandler> s_DropHandler = Execute;
        static readonly HandlerCall<IScrollHandler> s_ScrollHandler = Execute;
        static readonly HandlerCall<IUpdateSelectedHandler> s_UpdateSelectedHandler = Execute;
        static readonly HandlerCall<ISelectHandler> s_SelectHandler = Execute;
        static readonly HandlerCall<IDeselectHandler> s_DeselectHandler = Execute;
        static readonly HandlerCall<IMoveHandler> s_MoveHandler = Execute;
        static readonly HandlerCall<ISubmitHandler> s_SubmitHandler = Execute;
        static readonly HandlerCall<ICancelHandler> s_CancelHandler = Execute;

        static readonly ObjectRecycler<List<IEventSystemHandler>> s_HandlerListPool =
            new ObjectRecycler<List<IEventSystemHandler>>(null, l => l.Clear());

        static readonly List<Transform> s_AncestorChain = new List<Transform>(30);

        static void Execute(IPointerEnterHandler handler, BaseEventData eventData) { handler.OnPointerEnter(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IPointerExitHandler handler, BaseEventData eventData) { handler.OnPointerExit(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IPointerDownHandler handler, BaseEventData eventData) { handler.OnPointerDown(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IPointerUpHandler handler, BaseEventData eventData) { handler.OnPointerUp(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IPointerClickHandler handler, BaseEventData eventData) { handler.OnPointerClick(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IInitializePotentialDragHandler handler, BaseEventData eventData) { handler.OnInitializePotentialDrag(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IBeginDragHandler handler, BaseEventData eventData) { handler.OnBeginDrag(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IDragHandler handler, BaseEventData eventData) { handler.OnDrag(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IEndDragHandler handler, BaseEventData eventData) { handler.OnEndDrag(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IDropHandler handler, BaseEventData eventData) { handler.OnDrop(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IScrollHandler handler, BaseEventData eventData) { handler.OnScroll(CastEventData<PointerEventData>(eventData)); }
        static void Execute(IUpdateSelectedHandler handler, BaseEventData eventData) { handler.OnUpdateSelected(eventData); }
        static void Execute(ISelectHandler handler, BaseEventData eventData) { handler.OnSelect(eventData); }
        static void Execute(IDeselectHandler handler, BaseEventData eventData) { handler.OnDeselect(eventData); }
        static void Execute(IMoveHandler handler, BaseEventData eventData) { handler.OnMove(CastEventData<MoveEventData>(eventData)); }
        static void Execute(ISubmitHandler handler, BaseEventData eventData) { handler.OnSubmit(eventData); }
        static void Execute(ICancelHandler handler, BaseEventData eventData) { handler.OnCancel(eventData); }

        public static HandlerCall<IPointerEnterHandler> pointerEnterHandler { get { return s_PointerEnterHandler; } }
        public static HandlerCall<IPointerExitHandler> pointerExitHandler { get { return s_PointerExitHandler; } }
        public static HandlerCall<IPointerDownHandler> pointerDownHandler { get { return s_PointerDownHandler; } }
        public static HandlerCall<IPointerUpHandler> pointerUpHandler { get { return s_PointerUpHandler; } }
        public static HandlerCall<IPointerClickHandler> pointerClickHandler { get { return s_PointerClickHandler; } }
        public static HandlerCall<IInitializePotentialDragHandler> initializePotentialDragHandler { get { return s_InitializePotentialDragHandler; } }
        public static HandlerCall<IBeginDragHandler> beginDragHandler { get { return s_BeginDragHandler; } }
        public static HandlerCall<IDragHandler> dragHandler { get { return s_DragHandler; } }
        public static HandlerCall<IEndDragHandler> endDragHandler { get { return s_EndDragHandler; } }
        public static HandlerCall<IDropHandler> dropHandler { get { return s_DropHandler; } }
        public static HandlerCall<IScrollHandler> scrollHandler { get { return s_ScrollHandler; } }
        public static HandlerCall<IUpdateSelectedHandler> updateSelectedHandler { get { return s_UpdateSelectedHandler; } }
        public static HandlerCall<ISelectHandler> selectHandler { get { return s_SelectHandler; } }
        public static HandlerCall<IDeselectHandler> deselectHandler { get { return s_DeselectHandler; } }
        public static HandlerCall<IMoveHandler> moveHandler { get { return s_MoveHandler; } }
        public static HandlerCall<ISubmitHandler> submitHandler { get { return s_SubmitHandler; } }
        public static HandlerCall<ICancelHandler> cancelHandler { get { return s_CancelHandler; } }

        public static T CastEventData<T>(BaseEventData data) where T : class
        {
            T cast = data as T;
            if (cast == null)
                throw new ArgumentException(string.Format("Invalid type: {0} passed to event expecting {1}",
                    data == null ? "null" : data.GetType().Name, typeof(T).Name));
            return cast;
        }

        public static bool Execute<T>(GameObject target, BaseEventData data, HandlerCall<T> call) where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Take();
            CollectHandlers<T>(target, handlers);
            for (int i = 0; i < handlers.Count; i++)
            {
                T handler;
                try
                {
                    handler = (T)handlers[i];
                }
                catch (Exception e)
                {
                    Debug.LogException(new Exception(string.Format("Type {0} expected {1} received.",
                        typeof(T).Name, handlers[i].GetType().Name), e));
                    continue;
                }
                try
                {
                    call(handler, data);
                }
                catch (Exception e)
                {
                    Debug.LogException(e);
                }
            }
            int count = handlers.Count;
            s_HandlerListPool.Return(handlers);
            return count > 0;
        }

        public static GameObject ExecuteUpHierarchy<T>(GameObject root, BaseEventData data, HandlerCall<T> call) where T : IEventSystemHandler
        {
            CollectAncestors(root, s_AncestorChain);
            for (int i = 0; i < s_AncestorChain.Count; i++)
            {
                GameObject candidate = s_AncestorChain[i].gameObject;
                if (Execute(candidate, data, call))
                    return candidate;
            }
            return null;
        }

        public static GameObject FindEventHandler<T>(GameObject root) where T : IEventSystemHandler
        {
            if (root == null)
                return null;
            for (Transform t = root.transform; t != null; t = t.parent)
                if (HasHandler<T>(t.gameObject))
                    return t.gameObject;
            return null;
        }

        public static bool HasHandler<T>(GameObject go) where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Take();
            CollectHandlers<T>(go, handlers);
            int count = handlers.Count;
            s_HandlerListPool.Return(handlers);
            return count != 0;
        }

        public static void CollectHandlers<T>(GameObject go, List<IEventSystemHandler> results) where T : IEventSystemHandler
        {
            if (results == null)
                throw new ArgumentException("A results list is required", "results");
            if (go == null || !go.activeInHierarchy)
                return;
            List<Component> components = PooledComponentLists.Take();
            go.GetComponents(components);
            for (int i = 0; i < components.Count; i++)
                if (IsHandlerLive<T>(components[i]))
                    results.Add(components[i] as IEventSystemHandler);
            PooledComponentLists.Return(components);
        }

        public static void CollectAncestors(GameObject root, List<Transform> chain)
        {
            chain.Clear();
            if (root == null)
                return;
            for (Transform t = root.transform; t != null; t = t.parent)
                chain.Add(t);
        }

        public static bool IsHandlerLive<T>(Component c) where T : IEventSystemHandler
        {
            if (!(c is T))
                return false;
            Behaviour behaviour = c as Behaviour;
            if (behaviour != null)
                return behaviour.enabled && behaviour.isActiveAndEnabled;
            return true;
        }
    }
}
