// Logs the 2D collision messages of its game object with the fixed time of the
// step that reported them: every enter and exit, and the first stay of each.
using System.Collections.Generic;
using NorvaEngine;

public class ContactLogger : MonoBehaviour
{
    HashSet<string> staying = new HashSet<string>();

    void OnCollisionEnter2D(Collision2D collision)
    {
        Debug.Log(name + ": enter " + collision.collider.name + " at " + Time.fixedTime.ToString("F2") +
                  ", normal y " + collision.contacts[0].normal.y.ToString("F1"));
    }

    void OnCollisionStay2D(Collision2D collision)
    {
        if (staying.Add(collision.collider.name))
            Debug.Log(name + ": stay " + collision.collider.name + " at " + Time.fixedTime.ToString("F2"));
    }

    void OnCollisionExit2D(Collision2D collision)
    {
        Debug.Log(name + ": exit " + collision.collider.name + " at " + Time.fixedTime.ToString("F2"));
    }
}
