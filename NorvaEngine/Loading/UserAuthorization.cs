// What a script may ask the user to allow.
namespace NorvaEngine
{
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2,
    }
}
