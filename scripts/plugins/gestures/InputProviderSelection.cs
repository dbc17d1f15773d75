// The provider the gesture manager is about to install; a receiver of the
// selection message may put another prefab in.
public class InputProviderSelection
{
    public InputProvider providerPrefab;

    public InputProviderSelection(InputProvider prefab) { providerPrefab = prefab; }
}
