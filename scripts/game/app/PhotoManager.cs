// The camera helper: opens the device camera, captures the screen into a texture
// at the end of a frame and saves it as a PNG file.
using System.Collections;
using System.IO;
using NorvaEngine;

public class PhotoManager
{
    const int CameraFrameRate = 12;

    static PhotoManager instance;

    WebCamTexture webCam;
    string deviceName;
    Texture2D photo;

    public static PhotoManager Instance
    {
        get
        {
            if (instance == null)
                instance = new PhotoManager();
            return instance;
        }
    }

    public Texture2D Photo { get { return photo; } }

    // Starts the camera routine on the application manager.
    public void OpenCamera() { AppContext.GetManager().StartCoroutine(OpenCameraRoutine()); }

    // Pauses the open camera, then takes the screen at the end of the frame on the
    // application manager.
    public void TakePhoto()
    {
        PauseCamera();
        AppContext.GetManager().StartCoroutine(CaptureRoutine());
    }

    // Asks for camera permission and, when it is given and a camera exists, starts
    // the first camera at the screen's size.
    public IEnumerator OpenCameraRoutine()
    {
        yield return Application.RequestUserAuthorization(UserAuthorization.WebCam);
        if (!Application.HasUserAuthorization(UserAuthorization.WebCam))
            yield break;
        WebCamDevice[] devices = WebCamTexture.devices;
        if (devices.Length == 0)
            yield break;
        deviceName = devices[0].name;
        webCam = new WebCamTexture(deviceName, Screen.width, Screen.height, CameraFrameRate);
        webCam.Play();
    }

    // Pauses the open camera; the capture routine then takes the screen.
    public void PauseCamera()
    {
        if (webCam != null)
            webCam.Pause();
    }

    public IEnumerator CaptureRoutine()
    {
        yield return new WaitForEndOfFrame();
        photo = new Texture2D(Screen.width, Screen.height);
        photo.ReadPixels(new Rect(0, 0, Screen.width, Screen.height), 0, 0);
        photo.Apply();
    }

    public void SavePhoto(string path)
    {
        if (photo == null)
            return;
        File.WriteAllBytes(path, photo.EncodeToPNG());
    }
}
