// The managed Animator inside the engine: name hashes against zlib's CRC-32,
// parameters by name and by hash, layer and state queries, Play by name and
// by hash, and the settings that map onto others.
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class AnimatorTestNative
    {
        // A controller of the states "Move" and "Jump" (the Jump trigger goes
        // there) and the parameters Speed, Jump, Lives and Grounded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern RuntimeAnimatorController MakeController();
    }

    public static class AnimatorScenarios
    {
        static void ExpectState(Animator animator, string name)
        {
            AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
            Assert.IsTrue(info.IsName(name), name);
        }

        public static void ParametersStatesAndPlay()
        {
            // Signed zlib.crc32 of each name.
            string[] names = { "Speed", "Jump", "Move", "Base Layer.Run", "Idle", "" };
            int[] hashes = { -823668238, 125937960, 1326225478, -827840423, 2081823275, 0 };
            for (int i = 0; i < names.Length; ++i)
                Assert.AreEqual(hashes[i], Animator.StringToHash(names[i]), names[i]);
            Assert.AreEqual(0, Animator.StringToHash(null));

            GameObject pet = new GameObject("Pet");
            Animator animator = pet.AddComponent<Animator>();
            // Without a controller: neutral answers.
            Assert.AreEqual(0, animator.layerCount);
            Assert.AreEqual(1f, animator.GetLayerWeight(0));
            Assert.AreEqual(0f, animator.GetLayerWeight(3));
            Assert.AreEqual(0f, animator.GetFloat("Speed"));
            Assert.IsFalse(animator.isInManagerList);

            RuntimeAnimatorController controller = AnimatorTestNative.MakeController();
            animator.runtimeAnimatorController = controller;
            Assert.AreEqual(controller, animator.runtimeAnimatorController);
            Assert.IsTrue(animator.isInManagerList);
            Assert.AreEqual(1, animator.layerCount);
            Assert.AreEqual("Base", animator.GetLayerName(0));
            Assert.AreEqual(0f, animator.GetLayerWeight(3));

            animator.SetFloat("Speed", 0.5f);
            Assert.AreEqual(0.5f, animator.GetFloat(Animator.StringToHash("Speed")));
            animator.SetFloat(Animator.StringToHash("Speed"), 4f, 3f, 1f);
            Assert.AreEqual(1.375f, animator.GetFloat("Speed"), 1e-6f);
            animator.SetInteger("Lives", 3);
            Assert.AreEqual(3, animator.GetInteger(Animator.StringToHash("Lives")));
            animator.SetBool(Animator.StringToHash("Grounded"), true);
            Assert.IsTrue(animator.GetBool("Grounded"));
            animator.SetFloat("Missing", 1f);
            animator.SetFloat(Animator.StringToHash("Grounded"), 1f);
            Assert.IsTrue(animator.GetBool("Grounded"));
            Assert.IsFalse(animator.IsParameterControlledByCurve("Speed"));

            animator.Update(0.1f);
            ExpectState(animator, "Move");
            Assert.IsFalse(animator.IsInTransition(0));
            Assert.AreEqual(0, animator.GetNextAnimatorStateInfo(0).nameHash);
            Assert.AreEqual(0, animator.GetAnimatorTransitionInfo(0).nameHash);
            // A state without motions blends no clips.
            Assert.AreEqual(0, animator.GetCurrentAnimationClipState(0).Length);
            Assert.AreEqual(0, animator.GetNextAnimationClipState(0).Length);
            animator.SetTrigger("Jump");
            animator.Update(0.1f);
            ExpectState(animator, "Jump");
            Assert.IsFalse(animator.GetBool("Jump"));

            // The name and its hash reach the same state; an unknown one changes nothing.
            animator.Play("Move");
            animator.Update(0.1f);
            ExpectState(animator, "Move");
            animator.Play(Animator.StringToHash("Jump"));
            animator.Update(0.1f);
            ExpectState(animator, "Jump");
            animator.CrossFade("Nowhere", 0.25f);
            animator.Update(0.1f);
            ExpectState(animator, "Jump");

            animator.animatePhysics = true;
            Assert.AreEqual(AnimatorUpdateMode.AnimatePhysics, animator.updateMode);
            animator.updateMode = AnimatorUpdateMode.UnscaledTime;
            Assert.IsFalse(animator.animatePhysics);
            animator.speed = 2f;
            Assert.AreEqual(2f, animator.speed);
            Assert.AreEqual(Vector3.zero, animator.GetVector("Speed"));
            Assert.AreEqual(Quaternion.identity, animator.GetQuaternion("Speed"));
            Assert.AreEqual(Vector3.zero, animator.deltaPosition);
            Assert.AreEqual(pet.transform, animator.avatarRoot);

            animator.runtimeAnimatorController = null;
            Assert.IsFalse(animator.isInManagerList);
            Object.DestroyImmediate(pet);
            Object.DestroyImmediate(controller);
        }
    }
}
