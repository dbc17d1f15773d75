// Drives the photo helper through its routines: the camera (when the device
// has one), then a capture of the screen saved into the documents folder.
using System.Collections;
using System.IO;
using System.Reflection;
using NorvaEngine;

public class PhotoTaker : MonoBehaviour
{
    IEnumerator Start()
    {
        PhotoManager photos = PhotoManager.Instance;
        yield return StartCoroutine(photos.OpenCameraRoutine());
        var camera = (WebCamTexture)typeof(PhotoManager).GetField("webCam", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(photos);
        Debug.Log(camera == null ? "PhotoTaker: no camera" : "PhotoTaker: camera " + camera.deviceName + (camera.isPlaying ? " playing" : " paused"));
        photos.PauseCamera();
        if (camera != null)
            Debug.Log("PhotoTaker: camera " + (camera.isPlaying ? "playing" : "paused") + " for the photo");
        photos.SavePhoto(Path.Combine(Application.persistentDataPath, "none.png"));
        yield return StartCoroutine(photos.CaptureRoutine());
        photos.SavePhoto(Path.Combine(Application.persistentDataPath, "photo.png"));
        Debug.Log("PhotoTaker: saved " + photos.Photo.width + "x" + photos.Photo.height);
    }
}
