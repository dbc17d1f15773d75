// Fades or disables a whole subtree of canvas elements and filters raycasts.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class CanvasGroup : Behaviour, ICanvasRaycastFilter
    {
        public extern float alpha { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool interactable { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool blocksRaycasts { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool ignoreParentGroups { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera) { return blocksRaycasts; }
    }
}
