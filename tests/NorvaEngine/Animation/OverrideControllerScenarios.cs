// The managed override controller inside the engine: made by a script,
// wrapping another override, refusing a chain back to itself, and its clip
// queries without clips to override.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class OverrideControllerScenarios
    {
        public static void WrappingAndRefusedChains()
        {
            AnimatorOverrideController inner = new AnimatorOverrideController();
            AnimatorOverrideController outer = new AnimatorOverrideController();
            inner.name = "inner";
            Assert.IsNull(inner.runtimeAnimatorController);
            outer.runtimeAnimatorController = inner;
            Assert.AreEqual(inner, outer.runtimeAnimatorController);
            // Back to outer through inner: refused, inner keeps wrapping nothing.
            inner.runtimeAnimatorController = outer;
            Assert.IsNull(inner.runtimeAnimatorController);
            inner.runtimeAnimatorController = inner;
            Assert.IsNull(inner.runtimeAnimatorController);

            Assert.AreEqual(0, outer.clips.Length);
            Assert.IsNull(outer["Walk"]);
            AnimationClip clip = new AnimationClip();
            Assert.IsNull(outer[clip]);
            // Nothing to override: the setters change nothing.
            outer["Walk"] = clip;
            outer.clips = new ClipOverridePair[] { new ClipOverridePair() };
            Assert.AreEqual(0, outer.clips.Length);
            outer.runtimeAnimatorController = null;
            Assert.IsNull(outer.runtimeAnimatorController);
        }
    }
}
