// The base of the UI module's components: the engine's per-object messages
// arrive by name and become overridable hooks.
namespace NorvaEngine.EventSystems
{
    public abstract class UIBehaviourBase : MonoBehaviour
    {
        protected UIBehaviourBase() {}

        protected virtual void OnCanvasGroupChanged() {}
        protected virtual void OnDidApplyAnimationProperties() {}
        protected virtual void OnTransformParentChanged() {}
        protected virtual void OnBeforeTransformParentChanged() {}
        protected virtual void OnRectTransformDimensionsChange() {}

        public virtual bool IsActive()
        {
            return enabled && isActiveAndEnabled && gameObject.activeInHierarchy;
        }

        protected virtual void OnDestroy() {}
        protected virtual void OnDisable() {}
        protected virtual void Start() {}
        protected virtual void OnEnable() {}
        protected virtual void Awake() {}

        // The native object is gone (destroyed components compare equal to null).
        public bool IsDestroyed() { return this == null; }
    }
}
