// How one event camera searches for the object under a pointer.
public enum UICameraRayMode
{
    SceneColliders = 0,
    WidgetColliders = 1,
    Scene2DColliders = 2,
    Widget2DColliders = 3,
}
