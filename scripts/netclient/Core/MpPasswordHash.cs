// The MD5 digest of a text as 32 lower-case hexadecimal digits.
using System.Security.Cryptography;
using System.Text;

namespace Mpx.Core
{
    public static class MpPasswordHash
    {
        const string ByteFormat = "x2";

        public static string DigestText(string text)
        {
            byte[] digest;
            using (MD5 md5 = MD5.Create())
                digest = md5.ComputeHash(Encoding.UTF8.GetBytes(text));
            var hex = new StringBuilder(32);
            foreach (byte b in digest)
                hex.Append(b.ToString(ByteFormat));
            return hex.ToString();
        }
    }
}
