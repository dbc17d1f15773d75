// The managed avatar API inside the engine: the human trait tables and
// generic avatars built from a script.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class AvatarScenarios
    {
        public static void HumanTraitTables()
        {
            Assert.AreEqual(92, HumanTrait.MuscleCount);
            Assert.AreEqual(54, HumanTrait.BoneCount);
            string[] muscles = HumanTrait.MuscleName;
            string[] bones = HumanTrait.BoneName;
            Assert.AreEqual(92, muscles.Length);
            Assert.AreEqual(54, bones.Length);
            Assert.AreEqual("Left Thumb 1 Stretched", muscles[52]);
            Assert.AreEqual("Right Little 3 Stretched", muscles[91]);
            Assert.AreEqual("Left Thumb Proximal", bones[24]);
            Assert.AreEqual("Hips", bones[0]);
            Assert.AreEqual(-1, HumanTrait.MuscleFromBone(3, 1));
            Assert.AreEqual(21, HumanTrait.MuscleFromBone(3, 2));
            Assert.AreEqual(24, HumanTrait.BoneFromMuscle(53));
            Assert.IsFalse(HumanTrait.RequiredBone(8));
            Assert.AreEqual(15, HumanTrait.RequiredBoneCount);
            Assert.AreEqual(-90f, HumanTrait.GetMuscleDefaultMin(18));
            Assert.AreEqual(50f, HumanTrait.GetMuscleDefaultMax(18));
        }

        public static void GenericAvatarFromScript()
        {
            GameObject rig = new GameObject("Rig");
            GameObject spine = new GameObject("Spine");
            spine.transform.parent = rig.transform;
            Avatar avatar = AvatarBuilder.BuildGenericAvatar(rig, "Spine");
            Assert.IsTrue(avatar.isValid);
            Assert.IsFalse(avatar.isHuman);
            // A failed build still hands back a new avatar, without a constant.
            Avatar failed = AvatarBuilder.BuildGenericAvatar(rig, "Tail");
            Assert.IsNotNull(failed);
            Assert.IsFalse(failed.isValid);
            Object.DestroyImmediate(avatar);
            Object.DestroyImmediate(failed);
            Object.DestroyImmediate(rig);
        }
    }
}
