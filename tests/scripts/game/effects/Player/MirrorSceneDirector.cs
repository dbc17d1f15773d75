// The mirror scene's script: it takes a screenshot in frame 3; in frame 5 it
// logs, for each camera, the reflection camera the mirror made (name, culling
// mask, target texture, hide flags, disabled), then disables the mirror, logs
// that the texture and the camera objects are gone and enables it again; in
// frame 8 it logs them made anew.
using NorvaEngine;

public class MirrorSceneDirector : MonoBehaviour
{
    PlanarMirror mirror;
    Camera main, second;
    string[] names = new string[2];

    void Start()
    {
        mirror = GameObject.Find("Floor").GetComponent<PlanarMirror>();
        main = GameObject.Find("Main").GetComponent<Camera>();
        second = GameObject.Find("Second").GetComponent<Camera>();
    }

    void Report(string what)
    {
        RenderTexture texture = mirror.ReflectionTexture;
        Debug.Log("MirrorScene: " + what + " frame " + Time.frameCount + " cameras " + mirror.ReflectionCameraCount + " texture " +
                  (texture == null ? "none" : texture.name + " " + texture.width + "x" + texture.height + " hide " + (int)texture.hideFlags));
        Camera[] sources = { main, second };
        for (int i = 0; i < 2; i++)
        {
            Camera reflection = mirror.ReflectionCameraOf(sources[i]);
            if (reflection == null)
                continue;
            names[i] = reflection.gameObject.name;
            Debug.Log("MirrorScene: camera " + sources[i].name + " source " + sources[i].GetInstanceID() + " mirror " +
                      mirror.GetInstanceID() + " name \"" + reflection.gameObject.name + "\" mask " + reflection.cullingMask + " target " +
                      (reflection.targetTexture == texture && texture != null ? "same" : "other") + " hide " +
                      (int)reflection.gameObject.hideFlags + " enabled " + reflection.enabled);
        }
    }

    void LateUpdate()
    {
        int frame = Time.frameCount;
        if (frame == 3)
        {
            Application.CaptureScreenshot("mirror.png");
            Debug.Log("MirrorScene: screenshot frame " + frame);
        }
        else if (frame == 5)
        {
            Report("drawn");
            mirror.enabled = false;
            int left = 0;
            foreach (string name in names)
                if (name != null && GameObject.Find(name) != null)
                    left++;
            Debug.Log("MirrorScene: disabled cameras " + mirror.ReflectionCameraCount + " objects " + left + " texture " +
                      (mirror.ReflectionTexture == null ? "none" : "kept"));
            mirror.enabled = true;
        }
        else if (frame == 8)
            Report("again");
    }
}
