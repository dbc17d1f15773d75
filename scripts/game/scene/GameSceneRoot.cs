// The game scene's root in its least form: the kind of the scene now open, which
// requests and handlers read.
public static class GameSceneRoot
{
    public static int SceneKind;
}
