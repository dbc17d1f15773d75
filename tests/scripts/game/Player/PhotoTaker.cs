// Drives the photo helper through its calls: the camera (when the device has
// one), then a capture of the screen saved into the documents folder.
using System.Collections;
using System.IO;
using System.Reflection;
using NorvaEngine;

public class PhotoTaker : MonoBehaviour
{
    IEnumerator Start()
    {
        // The helper runs its routines on the application manager's host.
        var manager = new AppManager();
        manager.Host = new GameObject("AppManager").AddComponent<AppHost>();
        AppContext.SetManager(manager);

        PhotoManager photos = PhotoManager.Instance;
        FieldInfo cameraField = typeof(PhotoManager).GetField("webCam", BindingFlags.NonPublic | BindingFlags.Instance);
        photos.OpenCamera();
        // The camera starts once permission is answered; a device without one never gets it.
        for (int frame = 0; frame < 4 && cameraField.GetValue(photos) == null; ++frame)
            yield return null;
        var camera = (WebCamTexture)cameraField.GetValue(photos);
        Debug.Log(camera == null ? "PhotoTaker: no camera" : "PhotoTaker: camera " + camera.deviceName + (camera.isPlaying ? " playing" : " paused"));
        photos.SavePhoto(Path.Combine(Application.persistentDataPath, "none.png"));
        photos.TakePhoto();
        if (camera != null)
            Debug.Log("PhotoTaker: camera " + (camera.isPlaying ? "playing" : "paused") + " for the photo");
        while (photos.Photo == null)
            yield return null;
        photos.SavePhoto(Path.Combine(Application.persistentDataPath, "photo.png"));
        Debug.Log("PhotoTaker: saved " + photos.Photo.width + "x" + photos.Photo.height);
    }
}
