// The login store: the two account texts the login window took, kept sealed.
// Each text is encrypted with AES and authenticated with HMAC-SHA256 (encrypt
// then MAC) under a random key of this device, kept in a file only the user may
// read (the keychain's place on this platform). A text that fails its check reads
// empty. Neither text nor key is ever logged.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Security.Cryptography;

public static class LoginStore
{
    public const string StoreName = "login";
    public const string FirstKey = "first";
    public const string SecondKey = "second";
    const string StoreFile = "login.json";
    const string KeyFile = "login.key";
    const int KeyBytes = 32;
    const int IvBytes = 16;
    const int MacBytes = 32;
    const uint OwnerOnly = 0x180; // 0600
    static readonly object keyLock = new object();

    [DllImport("libc", SetLastError = true)]
    static extern int chmod(string path, uint mode);

    static string Folder { get { return DeviceService.contentBasePath ?? ""; } }

    public static void EnsureStore()
    {
        if (LocalStoreManager.Instance.GetFileName(StoreName) == null)
            LocalStoreManager.Instance.RegisterStore(StoreName, Path.Combine(Folder, StoreFile));
    }

    // A null text is kept as the empty text.
    public static void Remember(string first, string second)
    {
        EnsureStore();
        byte[] key = DeviceKey();
        LocalStoreManager.Instance.SetValue(StoreName, FirstKey, Seal(first ?? "", key));
        LocalStoreManager.Instance.SetValue(StoreName, SecondKey, Seal(second ?? "", key));
    }

    public static string RecallFirst() { return Recall(FirstKey); }
    public static string RecallSecond() { return Recall(SecondKey); }

    public static void Clear()
    {
        EnsureStore();
        LocalStoreManager.Instance.ClearStore(StoreName);
    }

    static string Recall(string which)
    {
        EnsureStore();
        string sealedText = LocalStoreManager.Instance.GetValue(StoreName, which, "");
        return string.IsNullOrEmpty(sealedText) ? "" : Open(sealedText, DeviceKey());
    }

    // The first half encrypts, the second authenticates.
    static byte[] DeviceKey()
    {
        lock (keyLock)
        {
            string path = Path.Combine(Folder, KeyFile);
            if (File.Exists(path))
            {
                byte[] stored = File.ReadAllBytes(path);
                if (stored.Length == 2 * KeyBytes)
                    return stored;
            }
            var key = new byte[2 * KeyBytes];
            using (var random = RandomNumberGenerator.Create())
                random.GetBytes(key);
            // The first save on a fresh device comes before anything made the folder.
            Directory.CreateDirectory(Folder);
            using (File.Create(path))
            {
            }
            chmod(path, OwnerOnly);
            File.WriteAllBytes(path, key);
            return key;
        }
    }

    static byte[] Mac(byte[] key, byte[] data, int count)
    {
        var macKey = new byte[KeyBytes];
        Array.Copy(key, KeyBytes, macKey, 0, KeyBytes);
        using (var hmac = new HMACSHA256(macKey))
            return hmac.ComputeHash(data, 0, count);
    }

    static Aes Cipher(byte[] key)
    {
        var aes = Aes.Create();
        var encryptionKey = new byte[KeyBytes];
        Array.Copy(key, encryptionKey, KeyBytes);
        aes.Key = encryptionKey;
        aes.Mode = CipherMode.CBC;
        aes.Padding = PaddingMode.PKCS7;
        return aes;
    }

    static string Seal(string text, byte[] key)
    {
        byte[] plain = CommonUtil.StringToBytes(text);
        using (Aes aes = Cipher(key))
        {
            aes.GenerateIV();
            byte[] cipher;
            using (ICryptoTransform encryptor = aes.CreateEncryptor())
                cipher = encryptor.TransformFinalBlock(plain, 0, plain.Length);
            var sealedBytes = new byte[IvBytes + cipher.Length + MacBytes];
            Array.Copy(aes.IV, sealedBytes, IvBytes);
            Array.Copy(cipher, 0, sealedBytes, IvBytes, cipher.Length);
            Array.Copy(Mac(key, sealedBytes, IvBytes + cipher.Length), 0, sealedBytes, IvBytes + cipher.Length, MacBytes);
            return Convert.ToBase64String(sealedBytes);
        }
    }

    static string Open(string sealedText, byte[] key)
    {
        byte[] sealedBytes;
        try
        {
            sealedBytes = Convert.FromBase64String(sealedText);
        }
        catch (FormatException)
        {
            return "";
        }
        int cipherLength = sealedBytes.Length - IvBytes - MacBytes;
        if (cipherLength <= 0 || cipherLength % IvBytes != 0)
            return "";
        byte[] expected = Mac(key, sealedBytes, IvBytes + cipherLength);
        int difference = 0;
        for (int i = 0; i < MacBytes; i++)
            difference |= expected[i] ^ sealedBytes[IvBytes + cipherLength + i];
        if (difference != 0)
            return "";
        using (Aes aes = Cipher(key))
        {
            var iv = new byte[IvBytes];
            Array.Copy(sealedBytes, iv, IvBytes);
            aes.IV = iv;
            using (ICryptoTransform decryptor = aes.CreateDecryptor())
                return CommonUtil.BytesToString(decryptor.TransformFinalBlock(sealedBytes, IvBytes, cipherLength));
        }
    }
}
