// The kit's camera, screen and sound helpers: the camera that draws a layer,
// the sides and corners of a camera's view, and interface sounds at the
// stored interface volume through one listener.
using NorvaEngine;

public static partial class UITools
{
    static bool volumeLoaded;
    static float soundVolume = 1f;
    static readonly Vector3[] sCameraPoints = new Vector3[4];
    static AudioListener listener;
    static Camera[] cameraScratch = new Camera[8];

    public static Camera FindCameraForLayer(int layer)
    {
        int mask = 1 << (layer & 31);
        for (int i = 0; i < UICamera.eventCameras.count; ++i)
        {
            UICamera events = UICamera.eventCameras[i];
            if (events == null)
                continue;
            Camera c = events.GetCamera();
            if (c != null && (c.cullingMask & mask) != 0)
                return c;
        }
        Camera main = Camera.main;
        if (main != null && (main.cullingMask & mask) != 0)
            return main;
        int total = Camera.allCamerasCount;
        if (cameraScratch.Length < total)
            cameraScratch = new Camera[total];
        int n = Camera.GetAllCameras(cameraScratch);
        for (int i = 0; i < n; ++i)
        {
            Camera c = cameraScratch[i];
            if (c != null && c.enabled && (c.cullingMask & mask) != 0)
                return c;
        }
        return null;
    }

    public static Vector3[] GetCameraSides(Camera camera) { return GetCameraSides(camera, Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f), null); }

    public static Vector3[] GetCameraSides(Camera camera, float depth) { return GetCameraSides(camera, depth, null); }

    public static Vector3[] GetCameraSides(Camera camera, Transform relativeTo)
    {
        return GetCameraSides(camera, Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f), relativeTo);
    }

    public static Vector3[] GetCameraSides(Camera camera, float depth, Transform relativeTo)
    {
        return CameraPoints(camera, depth, relativeTo, false);
    }

    public static Vector3[] GetCameraCorners(Camera camera) { return GetCameraCorners(camera, Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f), null); }

    public static Vector3[] GetCameraCorners(Camera camera, float depth) { return GetCameraCorners(camera, depth, null); }

    public static Vector3[] GetCameraCorners(Camera camera, Transform relativeTo)
    {
        return GetCameraCorners(camera, Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f), relativeTo);
    }

    public static Vector3[] GetCameraCorners(Camera camera, float depth, Transform relativeTo)
    {
        return CameraPoints(camera, depth, relativeTo, true);
    }

    static Vector3[] CameraPoints(Camera camera, float depth, Transform relativeTo, bool corners)
    {
        if (camera.orthographic)
        {
            float s = camera.orthographicSize;
            Rect r = camera.rect;
            Vector2 screen = GetScreenSize();
            float aspect = screen.x / screen.y * (r.width / r.height);
            float x0 = -s * aspect, x1 = s * aspect, y0 = -s, y1 = s;
            Transform t = camera.transform;
            Quaternion q = t.rotation;
            Vector3 p = t.position;
            if (corners)
            {
                sCameraPoints[0] = q * new Vector3(x0, y0, depth) + p;
                sCameraPoints[1] = q * new Vector3(x0, y1, depth) + p;
                sCameraPoints[2] = q * new Vector3(x1, y1, depth) + p;
                sCameraPoints[3] = q * new Vector3(x1, y0, depth) + p;
            }
            else
            {
                sCameraPoints[0] = q * new Vector3(x0, 0f, depth) + p;
                sCameraPoints[1] = q * new Vector3(0f, y1, depth) + p;
                sCameraPoints[2] = q * new Vector3(x1, 0f, depth) + p;
                sCameraPoints[3] = q * new Vector3(0f, y0, depth) + p;
            }
        }
        else if (corners)
        {
            sCameraPoints[0] = camera.ViewportToWorldPoint(new Vector3(0f, 0f, depth));
            sCameraPoints[1] = camera.ViewportToWorldPoint(new Vector3(0f, 1f, depth));
            sCameraPoints[2] = camera.ViewportToWorldPoint(new Vector3(1f, 1f, depth));
            sCameraPoints[3] = camera.ViewportToWorldPoint(new Vector3(1f, 0f, depth));
        }
        else
        {
            sCameraPoints[0] = camera.ViewportToWorldPoint(new Vector3(0f, 0.5f, depth));
            sCameraPoints[1] = camera.ViewportToWorldPoint(new Vector3(0.5f, 1f, depth));
            sCameraPoints[2] = camera.ViewportToWorldPoint(new Vector3(1f, 0.5f, depth));
            sCameraPoints[3] = camera.ViewportToWorldPoint(new Vector3(0.5f, 0f, depth));
        }
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                sCameraPoints[i] = relativeTo.InverseTransformPoint(sCameraPoints[i]);
        return sCameraPoints;
    }

    public static Vector2 GetScreenSize() { return new Vector2(Screen.width, Screen.height); }

    public static float GetSoundVolume()
    {
        if (!volumeLoaded)
        {
            volumeLoaded = true;
            soundVolume = PlayerPrefs.GetFloat(UIKitTexts.SoundVolumeKey, 1f);
        }
        return soundVolume;
    }

    public static void SetSoundVolume(float value)
    {
        if (soundVolume == value)
            return;
        volumeLoaded = true;
        soundVolume = value;
        PlayerPrefs.SetFloat(UIKitTexts.SoundVolumeKey, value);
    }

    public static AudioSource PlaySound(AudioClip clip) { return PlaySound(clip, 1f, 1f); }

    public static AudioSource PlaySound(AudioClip clip, float volume) { return PlaySound(clip, volume, 1f); }

    public static AudioSource PlaySound(AudioClip clip, float volume, float pitch)
    {
        float global = GetSoundVolume();
        if (clip == null)
            return null;
        volume *= global;
        if (!(volume > 0.01f))
            return null;
        if (listener == null || !IsActiveAndEnabled(listener))
        {
            listener = null;
            AudioListener[] all = Object.FindObjectsOfType<AudioListener>();
            for (int i = 0; i < all.Length && listener == null; ++i)
                if (IsActiveAndEnabled(all[i]))
                    listener = all[i];
            if (listener == null)
            {
                Camera camera = Camera.main;
                if (camera == null)
                    camera = Object.FindObjectOfType<Camera>();
                if (camera != null)
                    listener = camera.gameObject.AddComponent<AudioListener>();
            }
        }
        if (listener == null || !listener.enabled || !listener.gameObject.activeInHierarchy)
            return null;
        AudioSource source = listener.audio;
        if (source == null)
            source = listener.gameObject.AddComponent<AudioSource>();
        source.pitch = pitch;
        source.PlayOneShot(clip, volume);
        return source;
    }
}
