// Logs the collision messages of its game object with the fixed time of the
// step that reported them: every enter and exit, and the first stay of each.
using System.Collections.Generic;
using NorvaEngine;

public class CollisionLogger : MonoBehaviour
{
    HashSet<string> staying = new HashSet<string>();

    void OnCollisionEnter(Collision collision)
    {
        Debug.Log(name + ": enter " + collision.collider.name + " at " + Time.fixedTime.ToString("F2") + ", normal y " +
                  collision.contacts[0].normal.y.ToString("F1") + ", body " + (collision.rigidbody != null ? "yes" : "no"));
    }

    void OnCollisionStay(Collision collision)
    {
        if (staying.Add(collision.collider.name))
            Debug.Log(name + ": stay " + collision.collider.name + " at " + Time.fixedTime.ToString("F2"));
    }

    void OnCollisionExit(Collision collision)
    {
        Debug.Log(name + ": exit " + collision.collider.name + " at " + Time.fixedTime.ToString("F2"));
    }
}
