// The physics components' internal calls driven from scripts. The managed
// component classes declare these calls under their own names; here they are
// reached under test names that the native side maps to the same functions.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [StructLayout(LayoutKind.Sequential)]
    public struct TestRaycastHit
    {
        public Vector3 point;
        public Vector3 normal;
        public int faceID;
        public float distance;
        public Vector2 uv;
        public Collider collider;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct TestRay
    {
        public Vector3 origin;
        public Vector3 direction;
    }

    public static class PhysicsNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float Rigidbody_get_mass(Rigidbody self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Rigidbody_set_mass(Rigidbody self, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Rigidbody_get_useGravity(Rigidbody self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Rigidbody_set_useGravity(Rigidbody self, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Rigidbody_INTERNAL_get_velocity(Rigidbody self, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Rigidbody_INTERNAL_set_velocity(Rigidbody self, ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Rigidbody_INTERNAL_CALL_SweepTest(Rigidbody self, ref Vector3 direction, out TestRaycastHit hit, float distance);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 Rigidbody_INTERNAL_CALL_GetPointVelocity(Rigidbody self, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Collider_INTERNAL_CALL_Internal_Raycast(Collider self, ref TestRay ray, out TestRaycastHit hit, float distance);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool Collider_get_isTrigger(Collider self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Collider_set_isTrigger(Collider self, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Rigidbody Collider_get_attachedRigidbody(Collider self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Rigidbody Joint_get_connectedBody(Joint self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Joint_set_connectedBody(Joint self, Rigidbody body);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ConstantForce_INTERNAL_get_force(ConstantForce self, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ConstantForce_INTERNAL_set_force(ConstantForce self, ref Vector3 value);
    }

    public static class PhysicsScenarios
    {
        public static void BodyValuesGoThroughTheCalls(Rigidbody body)
        {
            PhysicsNative.Rigidbody_set_mass(body, 3f);
            Assert.AreEqual(3f, PhysicsNative.Rigidbody_get_mass(body));
            PhysicsNative.Rigidbody_set_useGravity(body, false);
            Assert.IsFalse(PhysicsNative.Rigidbody_get_useGravity(body));
            Vector3 velocity = new Vector3(1f, 2f, 3f);
            PhysicsNative.Rigidbody_INTERNAL_set_velocity(body, ref velocity);
            Vector3 read;
            PhysicsNative.Rigidbody_INTERNAL_get_velocity(body, out read);
            Assert.AreEqual(velocity, read);
            Vector3 origin = Vector3.zero;
            Assert.AreEqual(velocity, PhysicsNative.Rigidbody_INTERNAL_CALL_GetPointVelocity(body, ref origin));
        }

        public static void AZeroSweepAnswersFalseWithoutACollider(Rigidbody body)
        {
            Vector3 none = Vector3.zero;
            TestRaycastHit hit;
            Assert.IsFalse(PhysicsNative.Rigidbody_INTERNAL_CALL_SweepTest(body, ref none, out hit, 10f));
            Assert.IsNull((object)hit.collider);
        }

        public static void NullAndDestroyedBodiesRaise(Rigidbody body)
        {
            Assert.Throws<NullReferenceException>(() => PhysicsNative.Rigidbody_get_mass(null));
            TestNative.DestroyNow(body);
            Assert.Throws<NullReferenceException>(() => PhysicsNative.Rigidbody_set_mass(body, 2f));
            Vector3 v = Vector3.one;
            Assert.Throws<NullReferenceException>(() => PhysicsNative.Rigidbody_INTERNAL_set_velocity(body, ref v));
        }

        public static void ARayHitNamesTheColliderAMissNone(Collider box)
        {
            TestRay ray = new TestRay { origin = new Vector3(0f, 0f, -5f), direction = new Vector3(0f, 0f, 1f) };
            TestRaycastHit hit;
            Assert.IsTrue(PhysicsNative.Collider_INTERNAL_CALL_Internal_Raycast(box, ref ray, out hit, float.PositiveInfinity));
            Assert.AreSame(box, hit.collider);
            Assert.AreEqual(4.5f, hit.distance, 1e-4f);
            ray.direction = new Vector3(0f, 0f, -1f);
            Assert.IsFalse(PhysicsNative.Collider_INTERNAL_CALL_Internal_Raycast(box, ref ray, out hit, float.PositiveInfinity));
            Assert.IsNull((object)hit.collider);
            Assert.IsNull((object)PhysicsNative.Collider_get_attachedRigidbody(box));
        }

        public static void AControllerIsNeverATrigger(Collider controller)
        {
            PhysicsNative.Collider_set_isTrigger(controller, true);
            Assert.IsFalse(PhysicsNative.Collider_get_isTrigger(controller));
        }

        public static void AConnectedBodyGoneReadsNull(Joint joint)
        {
            Rigidbody other = PhysicsNative.Joint_get_connectedBody(joint);
            Assert.IsNotNull((object)other);
            TestNative.DestroyNow(other);
            Assert.IsNull((object)PhysicsNative.Joint_get_connectedBody(joint));
            PhysicsNative.Joint_set_connectedBody(joint, null);
            Assert.IsNull((object)PhysicsNative.Joint_get_connectedBody(joint));
        }

        public static void ConstantForceVectorsAreStored(ConstantForce force)
        {
            Vector3 push = new Vector3(0f, 5f, 0f);
            PhysicsNative.ConstantForce_INTERNAL_set_force(force, ref push);
            Vector3 read;
            PhysicsNative.ConstantForce_INTERNAL_get_force(force, out read);
            Assert.AreEqual(push, read);
        }
    }
}
