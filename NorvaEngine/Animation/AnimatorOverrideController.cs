// A controller that plays another controller's state machine with some of
// its clips replaced.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class AnimatorOverrideController : RuntimeAnimatorController
    {
        public AnimatorOverrideController()
        {
            Internal_CreateAnimationSet(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateAnimationSet(AnimatorOverrideController self);

        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The clip that plays in place of the named original (the original where none is set).
        public AnimationClip this[string name]
        {
            get { return Internal_GetClipByName(name, true); }
            set { Internal_SetClipByName(name, value); }
        }

        public AnimationClip this[AnimationClip clip]
        {
            get { return Internal_GetClip(clip, true); }
            set { Internal_SetClip(clip, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip Internal_GetClipByName(string name, bool returnEffectiveClip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetClipByName(string name, AnimationClip clip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip Internal_GetClip(AnimationClip originalClip, bool returnEffectiveClip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetClip(AnimationClip originalClip, AnimationClip overrideClip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool ShouldHideDuplicateOriginalClips();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip[] GetOriginalClips();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationClip[] GetOverrideClips();

        // Each original clip once, in the order it first appears, with its override as set.
        public ClipOverridePair[] clips
        {
            get
            {
                AnimationClip[] originals = GetOriginalClips();
                if (ShouldHideDuplicateOriginalClips())
                {
                    Dictionary<AnimationClip, bool> seen = new Dictionary<AnimationClip, bool>(originals.Length);
                    List<AnimationClip> distinct = new List<AnimationClip>(originals.Length);
                    foreach (AnimationClip clip in originals)
                    {
                        if (clip == null || seen.ContainsKey(clip))
                            continue;
                        seen[clip] = true;
                        distinct.Add(clip);
                    }
                    originals = distinct.ToArray();
                }
                ClipOverridePair[] pairs = new ClipOverridePair[originals.Length];
                for (int i = 0; i < originals.Length; ++i)
                {
                    pairs[i] = new ClipOverridePair();
                    pairs[i].originalClip = originals[i];
                    pairs[i].overrideClip = Internal_GetClip(originals[i], false);
                }
                return pairs;
            }
            set
            {
                foreach (ClipOverridePair pair in value)
                    Internal_SetClip(pair.originalClip, pair.overrideClip);
            }
        }
    }
}
