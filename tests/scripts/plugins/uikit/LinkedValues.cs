// A component whose members value links may reach, and one they may not.
using NorvaEngine;

namespace UIKitTests
{
    public class LinkedValues : MonoBehaviour
    {
        public string text = "";
        public int whole;
        public float real;
        public int other;
        public int hidden;

        static LinkedValues()
        {
            UIMemberTable.AddMember<LinkedValues, string>("text", v => v.text, (v, x) => v.text = x);
            UIMemberTable.AddMember<LinkedValues, int>("whole", v => v.whole, (v, x) => v.whole = x);
            UIMemberTable.AddMember<LinkedValues, float>("real", v => v.real, (v, x) => v.real = x);
            UIMemberTable.AddMember<LinkedValues, int>("other", v => v.other, (v, x) => v.other = x);
        }
    }
}
