// The 2D physics API as scripts use it inside the engine: settings, queries in
// their three shapes, temporary kinematic bodies, the components' members,
// joints and materials, and the collision and trigger messages scripts get.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the object-model host.
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);
    }

    // Test-only internal calls of the test program.
    public static class Physics2DTestNative
    {
        // Runs the 2D manager's fixed update count times (0.02 s each).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step(int count);
    }

    // Records the 2D messages its game object receives.
    public class ContactRecorder : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static List<Collision2D> Collisions = new List<Collision2D>();
        // Deactivates the other side's game object from its first enter.
        public bool deactivateOther;
        // Tries to destroy the other side's game object at once from its first enter.
        public bool destroyOtherNow;

        void OnCollisionEnter2D(Collision2D collision)
        {
            Log.Add(name + " enter " + collision.collider.name);
            Collisions.Add(collision);
            if (deactivateOther)
                collision.gameObject.SetActive(false);
            if (destroyOtherNow)
                DestroyImmediate(collision.gameObject);
        }

        void OnCollisionStay2D(Collision2D collision) { Log.Add(name + " stay " + collision.collider.name); }
        void OnCollisionExit2D(Collision2D collision) { Log.Add(name + " exit " + collision.collider.name); }
        void OnTriggerEnter2D(Collider2D other) { Log.Add(name + " trigger " + other.name); }
    }

    public static class Physics2DScenarios
    {
        static GameObject Box(string name, Vector2 position, bool body)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(position.x, position.y, 0f);
            if (body)
                go.AddComponent<Rigidbody2D>();
            go.AddComponent<BoxCollider2D>();
            return go;
        }

        static void Clear(params GameObject[] objects)
        {
            foreach (GameObject go in objects)
                TestNative.DestroyNow(go);
            Physics2D.gravity = new Vector2(0f, -9.81f);
        }

        public static void SettingsClampAndShareTheOldName()
        {
            Physics2D.velocityIterations = 0;
            Assert.AreEqual(1, Physics2D.velocityIterations);
            Physics2D.velocityIterations = 8;
            Physics2D.minPenetrationForPenalty = 5f;
            Assert.AreEqual(1f, Physics2D.minPenetrationForPenalty);
            Physics2D.minPenetrationForPenalty = 0.01f;
            Physics2D.deleteStopsCallbacks = true;
            Assert.IsTrue(Physics2D.changeStopsCallbacks);
            Physics2D.changeStopsCallbacks = false;
            Assert.IsFalse(Physics2D.deleteStopsCallbacks);
            Physics2D.gravity = new Vector2(1f, -2f);
            Assert.AreEqual(new Vector2(1f, -2f), Physics2D.gravity);
            Physics2D.gravity = new Vector2(0f, -9.81f);
            Physics2D.IgnoreLayerCollision(4, 7);
            Assert.IsTrue(Physics2D.GetIgnoreLayerCollision(7, 4));
            Physics2D.IgnoreLayerCollision(4, 7, false);
            Assert.IsFalse(Physics2D.GetIgnoreLayerCollision(32, 1));
        }

        public static void AMissIsTheAllZeroRecord()
        {
            RaycastHit2D miss = Physics2D.Raycast(new Vector2(100f, 100f), Vector2.right);
            Assert.IsFalse(miss);
            Assert.IsNull(miss.collider);
            Assert.AreEqual(Vector2.zero, miss.point);
            Assert.AreEqual(Vector2.zero, miss.centroid);
            Assert.AreEqual(Vector2.zero, miss.normal);
            Assert.AreEqual(0f, miss.distance);
            Assert.AreEqual(0f, miss.fraction);
            Assert.AreEqual(0, Physics2D.RaycastAll(new Vector2(100f, 100f), Vector2.right).Length);
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(100f, 100f)));
            Assert.AreEqual(0, Physics2D.OverlapCircleAll(new Vector2(100f, 100f), 1f).Length);
        }

        public static void HitsCarryTheirCollidersAndBodies()
        {
            GameObject wall = Box("Wall", new Vector2(3.5f, 0f), true);
            GameObject hidden = Box("Hidden", new Vector2(1.5f, 0f), false);
            hidden.layer = 2;
            RaycastHit2D hit = Physics2D.Raycast(Vector2.zero, Vector2.right);
            Assert.IsTrue(hit);
            Assert.AreSame(wall.GetComponent<BoxCollider2D>(), hit.collider);
            Assert.AreSame(wall.GetComponent<Rigidbody2D>(), hit.rigidbody);
            Assert.AreSame(wall.transform, hit.transform);
            Assert.AreEqual(3f, hit.point.x, 1e-4f);
            Assert.AreEqual(3f, hit.fraction, 1e-3f);
            // Every layer: layer 2 too.
            Assert.AreEqual(2, Physics2D.RaycastAll(Vector2.zero, Vector2.right, 10f, -1).Length);
            RaycastHit2D line = Physics2D.Linecast(Vector2.zero, new Vector2(10f, 0f));
            Assert.AreSame(wall.GetComponent<BoxCollider2D>(), line.collider);
            Assert.AreEqual(0.3f, line.fraction, 1e-4f);
            Assert.IsTrue(Physics2D.CircleCast(new Vector2(0f, 0.3f), 0.25f, Vector2.right));
            Assert.IsTrue(Physics2D.BoxCast(Vector2.zero, new Vector2(0.5f, 0.5f), 45f, Vector2.right));
            Assert.IsTrue(Physics2D.GetRayIntersection(new Ray(new Vector3(3.5f, 0f, -5f), Vector3.forward)));
            Clear(wall, hidden);
        }

        public static void NonAllocFormsFillTheCallersArray()
        {
            GameObject[] boxes = new GameObject[5];
            for (int i = 0; i < 5; ++i)
                boxes[i] = Box("Box" + i, new Vector2(10f - 2f * i, 0f), false);
            RaycastHit2D[] hits = new RaycastHit2D[3];
            Assert.AreEqual(3, Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, hits));
            Assert.AreEqual("Box4", hits[0].collider.name);
            Assert.AreEqual("Box3", hits[1].collider.name);
            Assert.AreEqual("Box2", hits[2].collider.name);
            Assert.AreEqual(0, Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, null));
            // Sorting puts records without a collider last, the others by fraction.
            RaycastHit2D[] mixed = new RaycastHit2D[] { new RaycastHit2D(), hits[2], hits[0] };
            Array.Sort(mixed, (a, b) => a.CompareTo(b));
            Assert.AreEqual("Box4", mixed[0].collider.name);
            Assert.AreEqual("Box2", mixed[1].collider.name);
            Assert.IsNull(mixed[2].collider);

            Collider2D[] found = new Collider2D[4];
            Collider2D keep = boxes[0].GetComponent<Collider2D>();
            found[2] = keep;
            found[3] = keep;
            Assert.AreEqual(2, Physics2D.OverlapCircleNonAlloc(new Vector2(5f, 0f), 1.2f, found));
            Assert.AreSame(keep, found[3]);
            Assert.AreEqual(2, Physics2D.OverlapAreaAll(new Vector2(3f, -1f), new Vector2(7f, 1f)).Length);
            Clear(boxes);
        }

        public static void TemporaryKinematicBodiesAreRestored()
        {
            GameObject moving = Box("Moving", Vector2.zero, true);
            GameObject fixedOne = Box("Fixed", new Vector2(5f, 0f), true);
            fixedOne.GetComponent<Rigidbody2D>().isKinematic = true;
            GameObject doomed = Box("Doomed", new Vector2(10f, 0f), true);
            Physics2D.SetTemporaryKinematic(true, new GameObject[] { moving, fixedOne, doomed });
            Assert.IsTrue(moving.GetComponent<Rigidbody2D>().isKinematic);
            Physics2D.SetTemporaryKinematic(false, null);
            Assert.IsFalse(moving.GetComponent<Rigidbody2D>().isKinematic);
            Assert.IsTrue(fixedOne.GetComponent<Rigidbody2D>().isKinematic);

            // A body destroyed while remembered neither fails the restore nor keeps the others kinematic.
            Physics2D.SetTemporaryKinematic(true, new GameObject[] { doomed, moving });
            TestNative.DestroyNow(doomed);
            Physics2D.SetTemporaryKinematic(false, null);
            Assert.IsFalse(moving.GetComponent<Rigidbody2D>().isKinematic);
            Physics2D.SetTemporaryKinematic(true, new GameObject[] { moving });
            Physics2D.SetTemporaryKinematic(false, null);
            Assert.IsFalse(moving.GetComponent<Rigidbody2D>().isKinematic);
            Assert.Throws<NullReferenceException>(() => Physics2D.SetTemporaryKinematic(true, null));
            Clear(moving, fixedOne);
        }

        public static void BodiesMoveAndConvert()
        {
            GameObject go = Box("Body", Vector2.zero, true);
            Rigidbody2D body = go.GetComponent<Rigidbody2D>();
            body.gravityScale = 0f;
            body.mass = 2f;
            body.AddForce(new Vector2(4f, 0f), ForceMode2D.Impulse);
            Assert.AreEqual(new Vector2(2f, 0f), body.velocity);
            body.AddForce(new Vector2(0f, 100f));
            Assert.AreEqual(new Vector2(2f, 0f), body.velocity);
            body.rotation = 30f;
            Assert.AreEqual(30f, body.rotation, 1e-4f);
            Vector2 point = new Vector2(7.5f, 2.25f);
            Vector2 back = body.GetRelativePoint(body.GetPoint(point));
            Assert.AreEqual(point.x, back.x, 1e-4f);
            Assert.AreEqual(point.y, back.y, 1e-4f);
            body.isKinematic = true;
            body.AddForce(new Vector2(10f, 0f), ForceMode2D.Impulse);
            Assert.AreEqual(Vector2.zero, body.velocity);
            Assert.AreEqual(RigidbodySleepMode2D.StartAwake, body.sleepMode);
            body.interpolation = RigidbodyInterpolation2D.Extrapolate;
            Assert.AreEqual(RigidbodyInterpolation2D.Extrapolate, body.interpolation);
            Assert.IsTrue(body.IsAwake());
            Assert.AreSame(body, go.GetComponent<BoxCollider2D>().attachedRigidbody);
            Assert.AreSame(body, go.rigidbody2D);
            go.SetActive(false);
            Assert.AreEqual(Vector2.zero, body.GetPoint(point));
            Clear(go);
        }

        public static void CollidersAnswerForTheirShapes()
        {
            GameObject go = new GameObject("Shapes");
            BoxCollider2D box = go.AddComponent<BoxCollider2D>();
            box.size = new Vector2(4f, 2f);
            Assert.AreEqual(1, box.shapeCount);
            Assert.AreEqual(2f, box.bounds.extents.x, 1e-4f);
            Assert.IsTrue(box.OverlapPoint(new Vector2(1.9f, 0.9f)));
            box.size = Vector2.zero;
            Assert.AreEqual(0, box.shapeCount);
            Assert.AreEqual(1, box.errorState);
            Assert.IsNull(box.sharedMaterial);
            PhysicsMaterial2D rubber = new PhysicsMaterial2D("Rubber");
            Assert.AreEqual("Rubber", rubber.name);
            rubber.friction = -1f;
            Assert.AreEqual(0f, rubber.friction);
            box.sharedMaterial = rubber;
            Assert.AreSame(rubber, box.sharedMaterial);
            Assert.AreEqual("", new PhysicsMaterial2D().name);

            EdgeCollider2D edge = new GameObject("Edge").AddComponent<EdgeCollider2D>();
            Assert.AreEqual(1, edge.edgeCount);
            edge.points = new Vector2[] { Vector2.zero };
            Assert.AreEqual(2, edge.pointCount);
            edge.points = new Vector2[] { Vector2.zero, Vector2.right, Vector2.one };
            Assert.AreEqual(2, edge.edgeCount);
            Assert.AreEqual(Vector2.one, edge.points[2]);

            PolygonCollider2D polygon = new GameObject("Polygon").AddComponent<PolygonCollider2D>();
            polygon.pathCount = 3;
            polygon.SetPath(1, new Vector2[] { Vector2.zero, Vector2.right, Vector2.one });
            Assert.AreEqual(3, polygon.GetPath(1).Length);
            Assert.AreEqual(8, polygon.GetTotalPointCount());
            ArgumentException negative = Assert.Throws<ArgumentException>(() => polygon.GetPath(-1));
            StringAssert.Contains("Path -1 does not exist; negative path index is invalid.", negative.Message);
            ArgumentException beyond = Assert.Throws<ArgumentException>(() => polygon.GetPath(3));
            StringAssert.Contains("Path 3 does not exist.", beyond.Message);
            Assert.Throws<ArgumentException>(() => polygon.SetPath(-2, new Vector2[0]));
            polygon.SetPath(7, new Vector2[] { Vector2.zero });
            polygon.points = new Vector2[] { Vector2.zero, Vector2.right, Vector2.up };
            Assert.AreEqual(1, polygon.pathCount);
            polygon.CreatePrimitive(4);
            Vector2[] square = polygon.points;
            Assert.AreEqual(4, square.Length);
            Assert.AreEqual(1f, square[0].y, 1e-5f);
            Assert.AreEqual(1f, square[1].x, 1e-5f);
            polygon.CreatePrimitive(2);
            polygon.CreatePrimitive(5, new Vector2(0f, 1f));
            Assert.AreEqual(4, polygon.points.Length);
            Clear(go, edge.gameObject, polygon.gameObject);
            TestNative.DestroyNow(rubber);
        }

        public static void JointsClampAndConvert()
        {
            GameObject go = Box("Jointed", Vector2.zero, true);
            HingeJoint2D hinge = go.AddComponent<HingeJoint2D>();
            JointMotor2D motor = new JointMotor2D();
            motor.motorSpeed = 90f;
            motor.maxMotorTorque = -5f;
            hinge.motor = motor;
            Assert.AreEqual(0f, hinge.motor.maxMotorTorque);
            Assert.IsTrue(hinge.useMotor);
            JointAngleLimits2D limits = new JointAngleLimits2D();
            limits.min = 30f;
            limits.max = -30f;
            hinge.limits = limits;
            Assert.AreEqual(30f, hinge.limits.min);
            Assert.AreEqual(-30f, hinge.limits.max);
            Assert.IsTrue(hinge.useLimits);
            Assert.AreEqual(Vector2.zero, hinge.GetReactionForce(0f));
            Assert.AreEqual(0f, hinge.GetMotorTorque(0.00005f));
            Assert.IsNull(hinge.connectedBody);

            SpringJoint2D spring = go.AddComponent<SpringJoint2D>();
            spring.distance = 0f;
            Assert.AreEqual(0.005f, spring.distance);
            spring.dampingRatio = 2f;
            Assert.AreEqual(1f, spring.dampingRatio);

            SliderJoint2D slider = go.AddComponent<SliderJoint2D>();
            JointTranslationLimits2D range = new JointTranslationLimits2D();
            range.min = 5f;
            range.max = 2f;
            slider.limits = range;
            Assert.AreEqual(5f, slider.limits.max);
            Assert.AreEqual(JointLimitState2D.EqualLimits, slider.limitState);

            WheelJoint2D wheel = go.AddComponent<WheelJoint2D>();
            Assert.AreEqual(90f, wheel.suspension.angle);
            Assert.AreEqual(0.7f, wheel.suspension.dampingRatio, 1e-6f);
            Assert.AreEqual(0f, wheel.jointSpeed);
            Clear(go);
        }

        public static void MeetingBodiesTellTheirScripts()
        {
            Physics2D.gravity = Vector2.zero;
            ContactRecorder.Log.Clear();
            ContactRecorder.Collisions.Clear();
            GameObject left = Box("Left", new Vector2(-1.2f, 0f), true);
            GameObject right = Box("Right", new Vector2(1.2f, 0f), true);
            left.AddComponent<ContactRecorder>();
            right.AddComponent<ContactRecorder>();
            left.GetComponent<Rigidbody2D>().velocity = new Vector2(5f, 0f);
            right.GetComponent<Rigidbody2D>().velocity = new Vector2(-5f, 0f);
            Physics2DTestNative.Step(12);
            CollectionAssert.Contains(ContactRecorder.Log, "Left enter Right");
            CollectionAssert.Contains(ContactRecorder.Log, "Right enter Left");
            Assert.AreEqual(2, ContactRecorder.Collisions.Count);
            Collision2D first = ContactRecorder.Collisions[0];
            Collision2D second = ContactRecorder.Collisions[1];
            Assert.AreEqual(2, first.contacts.Length);
            // Each side sees the normal from the other side towards itself.
            Assert.AreEqual(-first.contacts[0].normal.x, second.contacts[0].normal.x, 1e-5f);
            Assert.AreEqual(-first.relativeVelocity.x, second.relativeVelocity.x, 1e-4f);
            Assert.AreSame(first.collider, first.contacts[0].collider);
            Assert.AreSame(first.rigidbody.gameObject, first.gameObject);
            Assert.AreNotSame(first.contacts[0].collider, first.contacts[0].ownCollider);
            Vector2 towardsReceiver = first.contacts[0].ownCollider.transform.position - first.transform.position;
            Assert.Greater(Vector2.Dot(towardsReceiver, first.contacts[0].normal), 0f);
            Clear(left, right);
        }

        // The first receiver deactivates the other side: with changeStopsCallbacks
        // the pair's other receivers hear nothing more of it.
        public static int ChangesStopTheReport(bool changeStops)
        {
            Physics2D.gravity = Vector2.zero;
            Physics2D.changeStopsCallbacks = changeStops;
            ContactRecorder.Log.Clear();
            GameObject left = Box("Left", new Vector2(-1.2f, 0f), true);
            GameObject right = Box("Right", new Vector2(1.2f, 0f), true);
            left.AddComponent<ContactRecorder>().deactivateOther = true;
            right.AddComponent<ContactRecorder>().deactivateOther = true;
            left.GetComponent<Rigidbody2D>().velocity = new Vector2(5f, 0f);
            right.GetComponent<Rigidbody2D>().velocity = new Vector2(-5f, 0f);
            Physics2DTestNative.Step(12);
            Physics2D.changeStopsCallbacks = false;
            int enters = ContactRecorder.Log.FindAll(line => line.Contains(" enter ")).Count;
            Clear(left, right);
            return enters;
        }

        public static void EntersStopWhenTheOtherSideGoes() { Assert.AreEqual(1, ChangesStopTheReport(true)); }

        public static void EntersGoOnByDefault() { Assert.AreEqual(2, ChangesStopTheReport(false)); }

        public static void ObjectsSurviveAnImmediateDestroyDuringTheReport()
        {
            Physics2D.gravity = Vector2.zero;
            ContactRecorder.Log.Clear();
            GameObject left = Box("Left", new Vector2(-1.2f, 0f), true);
            GameObject right = Box("Right", new Vector2(1.2f, 0f), true);
            left.AddComponent<ContactRecorder>().destroyOtherNow = true;
            left.GetComponent<Rigidbody2D>().velocity = new Vector2(5f, 0f);
            Physics2DTestNative.Step(20);
            CollectionAssert.Contains(ContactRecorder.Log, "Left enter Right");
            Assert.IsTrue(right != null);
            Clear(left, right);
        }

        public static void TriggersNameTheOtherCollider()
        {
            Physics2D.gravity = Vector2.zero;
            ContactRecorder.Log.Clear();
            GameObject sensor = Box("Sensor", Vector2.zero, true);
            sensor.GetComponent<BoxCollider2D>().isTrigger = true;
            sensor.AddComponent<ContactRecorder>();
            GameObject wall = Box("Wall", new Vector2(0.5f, 0f), false);
            wall.AddComponent<ContactRecorder>();
            Physics2DTestNative.Step(1);
            CollectionAssert.AreEquivalent(new string[] { "Sensor trigger Wall", "Wall trigger Sensor" }, ContactRecorder.Log);
            Clear(sensor, wall);
        }
    }
}
