// The managed avatar API inside the engine: the human trait tables, and
// generic and human avatars built from a script.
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
    
        // A T-pose humanoid below "Body": name, parent, global position.
        static readonly object[] kBones = {
            "Hips", "", 0f, 1f, 0f, "Spine", "Hips", 0f, 1.1f, 0f, "Chest", "Spine", 0f, 1.35f, 0f,
            "Head", "Chest", 0f, 1.6f, 0f, "LeftShoulder", "Chest", -0.05f, 1.5f, 0f,
            "LeftUpperArm", "LeftShoulder", -0.18f, 1.5f, 0f, "LeftLowerArm", "LeftUpperArm", -0.45f, 1.5f, 0f,
            "LeftHand", "LeftLowerArm", -0.7f, 1.5f, 0f, "RightShoulder", "Chest", 0.05f, 1.5f, 0f,
            "RightUpperArm", "RightShoulder", 0.18f, 1.5f, 0f, "RightLowerArm", "RightUpperArm", 0.45f, 1.5f, 0f,
            "RightHand", "RightLowerArm", 0.7f, 1.5f, 0f, "LeftUpperLeg", "Hips", -0.1f, 0.95f, 0f,
            "LeftLowerLeg", "LeftUpperLeg", -0.1f, 0.5f, 0.01f, "LeftFoot", "LeftLowerLeg", -0.1f, 0.08f, 0f,
            "RightUpperLeg", "Hips", 0.1f, 0.95f, 0f, "RightLowerLeg", "RightUpperLeg", 0.1f, 0.5f, 0.01f,
            "RightFoot", "RightLowerLeg", 0.1f, 0.08f, 0f,
        };

        static HumanDescription Humanoid(GameObject body, bool withHead)
        {
            var made = new System.Collections.Generic.Dictionary<string, Transform>();
            made[""] = body.transform;
            int count = kBones.Length / 5;
            var human = new System.Collections.Generic.List<HumanBone>();
            var skeleton = new System.Collections.Generic.List<SkeletonBone>();
            skeleton.Add(new SkeletonBone { name = "Body", rotation = Quaternion.identity, scale = Vector3.one });
            for (int i = 0; i < count; ++i)
            {
                string name = (string)kBones[5 * i];
                GameObject bone = new GameObject(name);
                bone.transform.parent = made[(string)kBones[5 * i + 1]];
                bone.transform.position = new Vector3((float)kBones[5 * i + 2], (float)kBones[5 * i + 3], (float)kBones[5 * i + 4]);
                made[name] = bone.transform;
                if (withHead || name != "Head")
                {
                    HumanBone mapped = new HumanBone();
                    mapped.boneName = name;
                    mapped.humanName = name;
                    mapped.limit.useDefaultValues = true;
                    human.Add(mapped);
                }
                skeleton.Add(new SkeletonBone { name = name, position = bone.transform.localPosition,
                                                rotation = bone.transform.localRotation, scale = Vector3.one });
            }
            HumanDescription description = new HumanDescription();
            description.human = human.ToArray();
            description.skeleton = skeleton.ToArray();
            description.armTwist = 0.5f;
            description.foreArmTwist = 0.5f;
            description.upperLegTwist = 0.5f;
            description.legTwist = 0.5f;
            description.armStretch = 0.05f;
            description.legStretch = 0.05f;
            return description;
        }

        public static void HumanAvatarFromScript()
        {
            GameObject body = new GameObject("Body");
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(body, Humanoid(body, true));
            Assert.IsTrue(avatar.isValid);
            Assert.IsTrue(avatar.isHuman);
            Object.DestroyImmediate(avatar);
            Object.DestroyImmediate(body);

            GameObject headless = new GameObject("Body");
            Avatar failed = AvatarBuilder.BuildHumanAvatar(headless, Humanoid(headless, false));
            Assert.IsNotNull(failed);
            Assert.IsFalse(failed.isValid);
            Object.DestroyImmediate(failed);
            Object.DestroyImmediate(headless);
        }
    }
}
