// The managed Animator inside the engine: name hashes against zlib's CRC-32,
// parameters by name and by hash, layer and state queries, Play by name and
// by hash, the settings that map onto others; goals, target matching, the
// recorder and the hierarchy utility on a generic animator.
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

        public static void GoalsTargetsAndRecorder()
        {
            Assert.AreEqual(16, System.Runtime.InteropServices.Marshal.SizeOf(typeof(MatchTargetWeightMask)));
            GameObject pet = new GameObject("Pet");
            Animator animator = pet.AddComponent<Animator>();
            RuntimeAnimatorController controller = AnimatorTestNative.MakeController();
            animator.runtimeAnimatorController = controller;
            animator.Update(0.1f);

            // A generic avatar has no goals and no body: neutral answers, no message.
            animator.SetIKPosition(AvatarIKGoal.LeftHand, new Vector3(1, 2, 3));
            animator.SetIKPositionWeight(AvatarIKGoal.LeftHand, 1f);
            Assert.AreEqual(Vector3.zero, animator.GetIKPosition(AvatarIKGoal.LeftHand));
            Assert.AreEqual(0f, animator.GetIKPositionWeight(AvatarIKGoal.LeftHand));
            Assert.AreEqual(Quaternion.identity, animator.GetIKRotation(AvatarIKGoal.RightFoot));
            animator.SetLookAtWeight(0.7f);
            Assert.AreEqual(Quaternion.identity, animator.bodyRotation);
            animator.feetPivotActive = 0.25f;
            Assert.AreEqual(0.25f, animator.feetPivotActive);
            animator.stabilizeFeet = true;
            Assert.IsTrue(animator.stabilizeFeet);

            // The window opens at the start, in this loop.
            MatchTargetWeightMask mask = new MatchTargetWeightMask(Vector3.one, 1f);
            Assert.AreEqual(Vector3.one, mask.positionXYZWeight);
            animator.MatchTarget(new Vector3(0, 1, 0), Quaternion.identity, AvatarTarget.Body, mask, 0.2f, 0.5f);
            Assert.IsTrue(animator.isMatchingTarget);
            animator.InterruptMatchTarget(false);
            Assert.IsFalse(animator.isMatchingTarget);

            // Three frames recorded at 0, 0.1 and 0.2, then shown again.
            Assert.AreEqual(-1f, animator.recorderStartTime);
            animator.StartRecording(0);
            for (int i = 0; i < 3; ++i)
                animator.Update(0.1f);
            animator.StopRecording();
            Assert.AreEqual(0f, animator.recorderStartTime);
            Assert.AreEqual(0.2f, animator.recorderStopTime, 1e-6f);
            animator.recorderStopTime = 5f; // no effect
            Assert.AreEqual(0.2f, animator.recorderStopTime, 1e-6f);
            Assert.AreEqual(-1f, animator.playbackTime);
            animator.StartPlayback();
            animator.playbackTime = 0.15f;
            Assert.AreEqual(0.15f, animator.playbackTime);
            animator.StopPlayback();
            Assert.AreEqual(-1f, animator.playbackTime);
            Assert.IsTrue(animator.GetStats().StartsWith("Clip Count: "), animator.GetStats());

            // Without a human avatar there are no human bones.
            Assert.IsNull(animator.GetBoneTransform(HumanBodyBones.LeftHand));
            Assert.IsFalse(animator.IsBoneTransform(pet.transform));
            Assert.AreEqual(0f, animator.leftFeetBottomHeight);
            Assert.AreEqual(54, (int)HumanBodyBones.LastBone);

            // Without an avatar the hierarchy utility leaves the object alone.
            AnimatorUtility.OptimizeTransformHierarchy(pet, null);
            Assert.IsTrue(animator.hasTransformHierarchy);
            AnimatorUtility.DeoptimizeTransformHierarchy(pet);
            Assert.IsTrue(animator.hasTransformHierarchy);

            Object.DestroyImmediate(pet);
            Object.DestroyImmediate(controller);
        }
    }
}
