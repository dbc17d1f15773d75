// The mirror benchmark's script on the main camera: prints "frame N" straight
// to the output as the camera finishes each frame. On the plain side it turns
// the floor's mirror off and lets a second camera, placed where the mirror's
// reflection camera would be, render the scene into a texture of the mirror's
// size every frame.
using System;
using NorvaEngine;

public class MirrorBenchSide : MonoBehaviour
{
    void Start()
    {
        if (Environment.GetEnvironmentVariable("NORVA_MIRROR_BENCH_SIDE") != "plain")
            return;
        PlanarMirror mirror = GameObject.Find("Floor").GetComponent<PlanarMirror>();
        mirror.enabled = false;
        var plain = new GameObject("Plain", typeof(Camera));
        Camera camera = plain.GetComponent<Camera>();
        Camera main = GetComponent<Camera>();
        camera.CopyFrom(main);
        camera.depth = main.depth - 1;
        Vector3 eye = transform.position;
        plain.transform.position = new Vector3(eye.x, 2f * 0.07f - eye.y, eye.z);
        camera.targetTexture = new RenderTexture(mirror.reflectionTextureSize, mirror.reflectionTextureSize, 16);
    }

    void OnPostRender() { Console.Out.WriteLine("frame " + Time.frameCount); }
}
