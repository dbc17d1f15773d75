// Script preferences: typed entries, key mapping, and a restart of the store
// between Write and Read.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class PlayerPrefsScenarios
    {
        public static void Write()
        {
            PlayerPrefs.DeleteAll();
            PlayerPrefs.SetInt("int", 5);
            PlayerPrefs.SetFloat("float", 2.5f);
            PlayerPrefs.SetString("text", "h\u00e9llo");
            PlayerPrefs.SetInt("a@b", 9);
            PlayerPrefs.SetInt("replaced", 1);
            PlayerPrefs.SetString("replaced", "now text");
            PlayerPrefs.SetInt("deleted", 1);
            PlayerPrefs.DeleteKey("deleted");
            PlayerPrefs.DeleteKey("never there");

            Assert.AreEqual(5, PlayerPrefs.GetInt("int"));
            Assert.AreEqual(1.5f, PlayerPrefs.GetFloat("int", 1.5f));
            Assert.AreEqual("dflt", PlayerPrefs.GetString("int", "dflt"));
            Assert.AreEqual(7, PlayerPrefs.GetInt("float", 7));
            Assert.AreEqual(9, PlayerPrefs.GetInt("a_b"));
            Assert.AreEqual(0, PlayerPrefs.GetInt("replaced"));
            Assert.IsFalse(PlayerPrefs.HasKey("deleted"));
            PlayerPrefs.Save();
        }

        public static void Read()
        {
            Assert.AreEqual(5, PlayerPrefs.GetInt("int", 0));
            Assert.AreEqual(2.5f, PlayerPrefs.GetFloat("float", 0f));
            Assert.AreEqual("h\u00e9llo", PlayerPrefs.GetString("text"));
            Assert.AreEqual(9, PlayerPrefs.GetInt("a@b"));
            Assert.AreEqual("now text", PlayerPrefs.GetString("replaced"));
            Assert.IsTrue(PlayerPrefs.HasKey("text"));
            Assert.AreEqual("", PlayerPrefs.GetString("absent"));
            Assert.AreEqual(0, PlayerPrefs.GetInt("absent"));
            Assert.AreEqual(0f, PlayerPrefs.GetFloat("absent"));
            Assert.IsNull(PlayerPrefs.GetString("absent", null));
            PlayerPrefs.DeleteAll();
            Assert.IsFalse(PlayerPrefs.HasKey("text"));
        }
    }
}
