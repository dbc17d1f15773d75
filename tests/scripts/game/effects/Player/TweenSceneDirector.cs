// The tween scene's script: it travels three cubes with three curves (one
// alternating after a start delay), tints a fourth and spins a fifth, and logs
// the time and every cube's state each frame as float bits. At 4 s it queues a
// screenshot, a frame later it destroys the cubes, and a frame after that it
// reports what the tween registry still holds.
using System;
using System.Text;
using NorvaEngine;

public class TweenSceneDirector : MonoBehaviour
{
    GameObject quad, bounce, elastic, tint, spin;
    int shotFrame = -1;

    static string Bits(float value) { return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString("x8"); }

    void Travel(GameObject cube, string easing, params object[] more)
    {
        Vector3 start = cube.transform.position;
        object[] pairs = { "place", new Vector3(-start.x, start.y, start.z), "duration", 2, "easing", easing, "onbegin", "Begun",
                           "onbeginarg", cube.name, "onbeginowner", gameObject };
        object[] all = new object[pairs.Length + more.Length];
        pairs.CopyTo(all, 0);
        more.CopyTo(all, pairs.Length);
        Tween.TravelTo(cube, Tween.MakeArgs(all));
    }

    void Start()
    {
        quad = GameObject.Find("Quad");
        bounce = GameObject.Find("Bounce");
        elastic = GameObject.Find("Elastic");
        tint = GameObject.Find("Tint");
        spin = GameObject.Find("Spin");
        Travel(quad, "QuadInOut");
        Travel(bounce, "BounceOut", "loopmode", "Alternate", "startdelay", 0.5f);
        Travel(elastic, "ElasticOut");
        Tween.TintTo(tint, Tween.MakeArgs("tint", new Color(1f, 0.5f, 0f, 1f), "duration", 1, "onbegin", "Begun", "onbeginarg", "Tint",
                                          "onbeginowner", gameObject));
        Tween.SpinTo(spin, Tween.MakeArgs("turn", new Vector3(0f, 90f, 0f), "duration", 2, "onbegin", "Begun", "onbeginarg", "Spin",
                                          "onbeginowner", gameObject));
    }

    void Begun(object name) { Debug.Log("TweenScene: begin " + name + " frame " + Time.frameCount); }

    void LateUpdate()
    {
        if (shotFrame >= 0 && Time.frameCount == shotFrame + 2)
        {
            Debug.Log("TweenScene: registry " + Tween.CountAllTweens() + " after the cubes");
            return;
        }
        if (shotFrame >= 0)
            return;
        Color color = tint.renderer.material.color;
        StringBuilder line = new StringBuilder("TweenScene: frame ");
        line.Append(Time.frameCount).Append(" time ").Append(Bits(Time.time)).Append(" dt ").Append(Bits(Time.deltaTime));
        foreach (GameObject cube in new[] { quad, bounce, elastic })
            line.Append(' ').Append(cube.name).Append(' ').Append(Bits(cube.transform.position.x));
        line.Append(" Tint ").Append(Bits(color.r)).Append(' ').Append(Bits(color.g)).Append(' ').Append(Bits(color.b)).Append(' ').Append(Bits(color.a));
        line.Append(" Spin ").Append(Bits(spin.transform.eulerAngles.y));
        Debug.Log(line.ToString());
        if (Time.time >= 4f)
        {
            shotFrame = Time.frameCount;
            Application.CaptureScreenshot("tweens.png");
            Debug.Log("TweenScene: screenshot frame " + shotFrame);
        }
    }

    void Update()
    {
        if (shotFrame >= 0 && Time.frameCount == shotFrame + 1)
            foreach (GameObject cube in new[] { quad, bounce, elastic, tint, spin })
                Destroy(cube);
    }
}
