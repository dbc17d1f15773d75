// The managed physics classes over their internal calls: values in and out,
// the overloads' defaults, the value types' layouts as the engine reads and
// writes them, and the null-reference exception for null and destroyed
// components.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class PhysicsScenarios
    {
        public static void BodyValuesGoThroughTheCalls(Rigidbody body)
        {
            body.mass = 3f;
            Assert.AreEqual(3f, body.mass);
            body.useGravity = false;
            Assert.IsFalse(body.useGravity);
            Vector3 velocity = new Vector3(1f, 2f, 3f);
            body.velocity = velocity;
            Assert.AreEqual(velocity, body.velocity);
            Assert.AreEqual(velocity, body.GetPointVelocity(Vector3.zero));

            body.constraints = RigidbodyConstraints.FreezeRotation;
            Assert.IsTrue(body.freezeRotation);
            body.freezeRotation = false;
            Assert.AreEqual(RigidbodyConstraints.None, body.constraints);
            body.constraints = (RigidbodyConstraints)127;
            Assert.AreEqual(RigidbodyConstraints.FreezeAll, body.constraints);
            body.SetMaxAngularVelocity(7f);
            Assert.AreEqual(7f, body.maxAngularVelocity);
        }

        public static void AZeroSweepAnswersFalseWithoutACollider(Rigidbody body)
        {
            RaycastHit hit;
            Assert.IsFalse(body.SweepTest(Vector3.zero, out hit, 10f));
            Assert.IsNull((object)hit.collider);
            Assert.AreEqual(0, body.SweepTestAll(Vector3.zero).Length);
        }

        // A kinematic body ignores every force overload.
        public static void KinematicBodiesIgnoreForces(Rigidbody body)
        {
            body.isKinematic = true;
            body.AddForce(1f, 2f, 3f);
            body.AddForce(Vector3.up, ForceMode.VelocityChange);
            body.AddExplosionForce(10f, Vector3.zero, 5f);
            Assert.AreEqual(Vector3.zero, body.velocity);
        }

        public static void NullAndDestroyedBodiesRaise(Rigidbody body)
        {
            Rigidbody none = null;
            Assert.Throws<NullReferenceException>(() => { float m = none.mass; });
            TestNative.DestroyNow(body);
            Assert.Throws<NullReferenceException>(() => body.mass = 2f);
            Assert.Throws<NullReferenceException>(() => body.velocity = Vector3.one);
        }

        public static void ARayHitNamesTheColliderAMissNone(BoxCollider box)
        {
            RaycastHit hit;
            Assert.IsTrue(box.Raycast(new Ray(new Vector3(0f, 0f, -5f), Vector3.forward), out hit, float.PositiveInfinity));
            Assert.AreSame(box, hit.collider);
            Assert.AreEqual(4.5f, hit.distance, 1e-4f);
            Assert.AreEqual(-0.5f, hit.point.z, 1e-4f);
            Assert.AreEqual(-1f, hit.normal.z, 1e-4f);
            Assert.IsNull((object)hit.rigidbody);
            Assert.AreSame(box.transform, hit.transform);
            Assert.IsFalse(box.Raycast(new Ray(new Vector3(0f, 0f, -5f), Vector3.back), out hit, float.PositiveInfinity));
            Assert.IsNull((object)hit.collider);
            Assert.IsNull((object)box.attachedRigidbody);

            Bounds bounds = box.bounds;
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0.5f), bounds.extents);
            box.size = new Vector3(2f, 4f, 6f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), box.extents);
            box.extents = Vector3.one;
            Assert.AreEqual(new Vector3(2f, 2f, 2f), box.size);
        }

        public static void AControllerIsNeverATrigger(CharacterController controller)
        {
            controller.isTrigger = true;
            Assert.IsFalse(controller.isTrigger);
        }

        public static void AConnectedBodyGoneReadsNull(Joint joint)
        {
            Rigidbody other = joint.connectedBody;
            Assert.IsNotNull((object)other);
            TestNative.DestroyNow(other);
            Assert.IsNull((object)joint.connectedBody);
            joint.connectedBody = null;
            Assert.IsNull((object)joint.connectedBody);
        }

        public static void ConstantForceVectorsAreStored(ConstantForce force)
        {
            force.force = new Vector3(0f, 5f, 0f);
            Assert.AreEqual(new Vector3(0f, 5f, 0f), force.force);
        }

        // The native side set the limits' hardness values; a read-modify-write keeps them.
        public static void HingeValuesCrossWhole(HingeJoint hinge)
        {
            JointMotor motor = new JointMotor();
            motor.freeSpin = true;
            hinge.motor = motor;
            Assert.IsTrue(hinge.motor.freeSpin);

            JointLimits limits = hinge.limits;
            limits.min = -20f;
            hinge.limits = limits;
            Assert.AreEqual(-20f, hinge.limits.min);

            JointSpring spring = new JointSpring { spring = 4f, damper = 2f, targetPosition = 30f };
            hinge.spring = spring;
            Assert.AreEqual(30f, hinge.spring.targetPosition);
        }

        public static void ConfigurableValuesCrossWhole(ConfigurableJoint joint)
        {
            JointDrive drive = new JointDrive { mode = JointDriveMode.PositionAndVelocity, positionSpring = 5f, maximumForce = 9f };
            joint.slerpDrive = drive;
            Assert.AreEqual(JointDriveMode.PositionAndVelocity, joint.slerpDrive.mode);
            Assert.AreEqual(9f, joint.slerpDrive.maximumForce);
            SoftJointLimit limit = new SoftJointLimit { limit = 0.5f, bouncyness = 0.25f };
            Assert.AreEqual(0.25f, limit.bounciness);
            joint.linearLimit = limit;
            Assert.AreEqual(0.5f, joint.linearLimit.limit);
            Assert.AreEqual(0.25f, joint.linearLimit.bouncyness);
            joint.xMotion = ConfigurableJointMotion.Limited;
            Assert.AreEqual(ConfigurableJointMotion.Limited, joint.xMotion);
        }

        public static void AWheelInTheAirKeepsTheRecord(WheelCollider wheel)
        {
            WheelHit hit = new WheelHit();
            hit.force = 42f;
            Assert.IsFalse(wheel.GetGroundHit(out hit));
            Assert.AreEqual(42f, hit.force);
            Assert.IsFalse(wheel.isGrounded);

            WheelFrictionCurve curve = wheel.forwardFriction;
            curve.stiffnessFactor = 0.5f;
            wheel.forwardFriction = curve;
            Assert.AreEqual(0.5f, wheel.forwardFriction.stiffnessFactor);
            Assert.AreEqual(curve.extremumValue, wheel.forwardFriction.extremumValue);
        }

        // Each property of the plain records writes its own field only.
        public static void RecordPropertiesAreIndependent()
        {
            WheelHit hit = new WheelHit();
            hit.point = new Vector3(1f, 2f, 3f);
            hit.normal = new Vector3(4f, 5f, 6f);
            hit.forwardDir = new Vector3(7f, 8f, 9f);
            hit.sidewaysDir = new Vector3(10f, 11f, 12f);
            hit.force = 13f;
            hit.forwardSlip = 14f;
            hit.sidewaysSlip = 15f;
            Assert.AreEqual(new Vector3(1f, 2f, 3f), hit.point);
            Assert.AreEqual(new Vector3(4f, 5f, 6f), hit.normal);
            Assert.AreEqual(new Vector3(7f, 8f, 9f), hit.forwardDir);
            Assert.AreEqual(new Vector3(10f, 11f, 12f), hit.sidewaysDir);
            Assert.AreEqual(13f, hit.force);
            Assert.AreEqual(14f, hit.forwardSlip);
            Assert.AreEqual(15f, hit.sidewaysSlip);

            RaycastHit ray = new RaycastHit();
            ray.barycentricCoordinate = new Vector3(0.2f, 0.3f, 0.5f);
            Vector3 weights = ray.barycentricCoordinate;
            Assert.AreEqual(0.2f, weights.x, 1e-6f);
            Assert.AreEqual(0.3f, weights.y);
            Assert.AreEqual(0.5f, weights.z);
            Assert.IsNull((object)ray.transform);

            ControllerColliderHit touch = new ControllerColliderHit();
            touch.push = true;
            Assert.IsTrue(touch.push);
        }

        public static void MaterialsCorrectAndInstantiate(Collider collider)
        {
            PhysicMaterial ice = new PhysicMaterial("Ice");
            ice.bounciness = 1.5f;
            Assert.AreEqual(1f, ice.bounce);
            ice.frictionCombine = PhysicMaterialCombine.Minimum;
            Assert.AreEqual(PhysicMaterialCombine.Minimum, ice.frictionCombine);
            ice.bounceCombine = (PhysicMaterialCombine)7;
            Assert.AreEqual(PhysicMaterialCombine.Average, ice.bounceCombine);
            ice.dynamicFriction = -1f;
            Assert.AreEqual(0f, ice.dynamicFriction);
            ice.frictionDirection = new Vector3(0f, 0f, 1f);
            Assert.AreEqual(new Vector3(0f, 0f, 1f), ice.frictionDirection2);

            collider.sharedMaterial = ice;
            Assert.AreSame(ice, collider.sharedMaterial);
            PhysicMaterial own = collider.material;
            Assert.AreEqual("Ice (Instance)", own.name);
            Assert.AreEqual(1f, own.bounciness);
            Assert.AreSame(own, collider.material);
            Assert.AreSame(own, collider.sharedMaterial);
            Assert.AreEqual("Ice", ice.name);
        }
    
        // A unit box at z 5 (layer 0) and another at x 5 in the "Ignore Raycast" layer.
        public static void SceneQueriesFromScripts(BoxCollider box)
        {
            Collider ignored = GameObject.Find("Ignored").collider;
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(Vector3.zero, Vector3.forward, out hit));
            Assert.AreEqual(new Vector3(0f, 0f, 4.5f), hit.point);
            Assert.AreEqual(new Vector3(0f, 0f, -1f), hit.normal);
            Assert.AreEqual(4.5f, hit.distance, 1e-5f);
            Assert.AreSame(box, hit.collider);
            // Only mesh colliders have texture coordinates.
            Assert.AreEqual(Vector2.zero, hit.textureCoord);
            Assert.AreEqual(hit.textureCoord1, hit.textureCoord2);
            Assert.IsFalse(Physics.Raycast(Vector3.zero, Vector3.forward, out hit, float.PositiveInfinity, 0));
            Assert.IsNull((object)hit.collider);
            Assert.AreEqual(Vector2.zero, hit.textureCoord);
            Physics.penetrationPenaltyForce = 5f;
            Assert.AreEqual(0f, Physics.penetrationPenaltyForce);
            Assert.IsTrue(Physics.Raycast(new Ray(Vector3.zero, Vector3.forward), 10f));
            Assert.IsFalse(Physics.Raycast(Vector3.zero, Vector3.zero));

            // The default mask skips layer 2; the overlap sees every layer.
            Assert.IsFalse(Physics.Raycast(Vector3.zero, Vector3.right));
            Assert.IsTrue(Physics.Raycast(Vector3.zero, Vector3.right, 10f, 1 << 2));
            Assert.AreEqual(1, Physics.OverlapSphere(new Vector3(5f, 0f, 0f), 1f).Length);
            Assert.AreSame(ignored, Physics.OverlapSphere(new Vector3(5f, 0f, 0f), 1f)[0]);
            Assert.AreEqual(0, Physics.OverlapSphere(new Vector3(5f, 0f, 0f), 1f, 1).Length);

            Assert.AreEqual(0, Physics.RaycastAll(Vector3.zero, Vector3.up).Length);
            Assert.AreEqual(1, Physics.RaycastAll(new Ray(Vector3.zero, Vector3.forward)).Length);
            Assert.IsFalse(Physics.Linecast(Vector3.one, Vector3.one));
            Assert.IsTrue(Physics.Linecast(Vector3.zero, new Vector3(0f, 0f, 6f)));
            Assert.IsFalse(Physics.Linecast(Vector3.zero, new Vector3(0f, 0f, 4f)));
            Assert.IsTrue(Physics.SphereCast(new Ray(Vector3.zero, Vector3.forward), 0.25f));
            Assert.IsTrue(Physics.CheckSphere(new Vector3(0f, 0f, 5f), 0.1f));

            Physics.IgnoreLayerCollision(3, 7);
            Assert.IsTrue(Physics.GetIgnoreLayerCollision(7, 3));
            Physics.IgnoreLayerCollision(3, 7, false);
            Assert.IsFalse(Physics.GetIgnoreLayerCollision(3, 7));
            Physics.IgnoreLayerCollision(3, 7);
            Physics.IgnoreLayerCollision(32, 0, true);
            Physics.gravity = new Vector3(0f, -5f, 0f);
            Assert.AreEqual(new Vector3(0f, -5f, 0f), Physics.gravity);
            Physics.gravity = new Vector3(0f, -9.81f, 0f);
        }

        static GameObject Crate(string name, Vector3 position, Vector3 velocity)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            Rigidbody body = go.AddComponent<Rigidbody>();
            go.AddComponent<BoxCollider>();
            go.AddComponent<PhysicsMessageRecorder>();
            body.useGravity = false;
            body.velocity = velocity;
            return go;
        }

        // Two crates meeting head on and a weight on a weak joint; the test steps them.
        public static void MessagesSetUp()
        {
            PhysicsMessageRecorder.Log.Clear();
            PhysicsMessageRecorder.Collisions.Clear();
            PhysicsMessageRecorder.Receivers.Clear();
            PhysicsMessageRecorder.BreakForces.Clear();
            Crate("Left", new Vector3(-1.5f, 0f, 0f), new Vector3(3f, 0f, 0f));
            Crate("Right", new Vector3(1.5f, 0f, 0f), new Vector3(-3f, 0f, 0f));
            GameObject weight = Crate("Weight", new Vector3(0f, 20f, 0f), Vector3.zero);
            weight.rigidbody.useGravity = true;
            weight.rigidbody.mass = 10f;
            weight.AddComponent<FixedJoint>().breakForce = 1f;
        }

        public static void MessagesReachedTheScripts()
        {
            CollectionAssert.Contains(PhysicsMessageRecorder.Log, "Left enter Right");
            CollectionAssert.Contains(PhysicsMessageRecorder.Log, "Right enter Left");
            Assert.AreEqual(2, PhysicsMessageRecorder.Collisions.Count);
            Collision first = PhysicsMessageRecorder.Collisions[0];
            Collision second = PhysicsMessageRecorder.Collisions[1];
            Assert.AreEqual(-first.relativeVelocity.x, second.relativeVelocity.x);
            for (int i = 0; i < 2; i++)
            {
                // Each receiver sees the other party, and normals pointing at itself.
                Collision collision = PhysicsMessageRecorder.Collisions[i];
                string receiver = PhysicsMessageRecorder.Receivers[i];
                Assert.AreEqual(receiver == "Left" ? "Right" : "Left", collision.gameObject.name);
                Assert.AreSame(collision.rigidbody, collision.collider.attachedRigidbody);
                Assert.Greater(collision.contacts.Length, 0);
                ContactPoint point = collision.contacts[0];
                Assert.AreEqual(receiver, point.thisCollider.name);
                Assert.AreSame(collision.collider, point.otherCollider);
                Assert.AreEqual(receiver == "Left" ? -1f : 1f, point.normal.x, 0.01f);
                // The other comes towards the receiver.
                Assert.Less(collision.relativeVelocity.x * point.normal.x, 0f);
            }

            CollectionAssert.Contains(PhysicsMessageRecorder.Log, "Weight break");
            Assert.AreEqual(1, PhysicsMessageRecorder.BreakForces.Count);
            Assert.Greater(PhysicsMessageRecorder.BreakForces[0], 1f);
            Assert.Less(PhysicsMessageRecorder.BreakForces[0], 1000f);
            Assert.IsNull(GameObject.Find("Weight").GetComponent<FixedJoint>());
            foreach (string name in new string[] { "Left", "Right", "Weight" })
                Object.DestroyImmediate(GameObject.Find(name));
        }
    }
}
