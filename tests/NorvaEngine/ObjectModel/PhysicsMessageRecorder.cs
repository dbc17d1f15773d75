// Records the 3D physics messages its game object receives, in order.
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public class PhysicsMessageRecorder : MonoBehaviour
    {
        public static List<string> Log = new List<string>();
        public static List<Collision> Collisions = new List<Collision>();
        public static List<string> Receivers = new List<string>();
        public static List<float> BreakForces = new List<float>();

        void OnCollisionEnter(Collision collision)
        {
            Log.Add(name + " enter " + collision.collider.name);
            Collisions.Add(collision);
            Receivers.Add(name);
        }

        void OnCollisionExit(Collision collision) { Log.Add(name + " exit " + collision.collider.name); }
        void OnTriggerEnter(Collider other) { Log.Add(name + " trigger " + other.name); }

        void OnJointBreak(float force)
        {
            Log.Add(name + " break");
            BreakForces.Add(force);
        }
    }
}
