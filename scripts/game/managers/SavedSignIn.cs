// The two texts of the last successful sign-in, so the next start signs in
// without asking. They live only in the login store's sealed keychain: never in
// the preferences, a plain file or a log.
public class SavedSignIn
{
    public const string SignInStoreName = LoginStore.StoreName;
    public const string AccountKey = LoginStore.FirstKey;
    public const string CredentialKey = LoginStore.SecondKey;

    static SavedSignIn instance;

    public static SavedSignIn Instance
    {
        get
        {
            if (instance == null)
                instance = new SavedSignIn();
            return instance;
        }
    }

    // A missing text reads empty.
    public void Read(out string account, out string credential)
    {
        account = LoginStore.RecallFirst() ?? "";
        credential = LoginStore.RecallSecond() ?? "";
    }

    // A null text is kept as the empty text.
    public void Save(string account, string credential) { LoginStore.Remember(account, credential); }

    public void Clear() { LoginStore.Clear(); }

    // A channel with its own platform account always signs in again; otherwise
    // either stored text is enough.
    public bool HasSavedSignIn(string unused)
    {
        IChannelAdapter adapter = AppManager.Config == null ? null : DeviceService.GetChannelAdapter();
        if (adapter != null && adapter.HasPlatformAccount())
            return true;
        string account, credential;
        Read(out account, out credential);
        return !string.IsNullOrEmpty(account) || !string.IsNullOrEmpty(credential);
    }
}
