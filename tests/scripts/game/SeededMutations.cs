// Seeded mutations of a valid text for the parsers of outside input: characters
// replaced, inserted and removed, slices repeated and cut, the same each run.
using System;
using System.Collections.Generic;
using System.Text;

namespace NorvaEngine.Tests
{
    public static class SeededMutations
    {
        public static IEnumerable<string> Of(string seed, string alphabet, int count, int randomSeed)
        {
            var random = new System.Random(randomSeed);
            for (int n = 0; n < count; n++)
            {
                var text = new StringBuilder(seed);
                int edits = 1 + random.Next(4);
                for (int e = 0; e < edits; e++)
                {
                    int at = random.Next(text.Length + 1);
                    switch (random.Next(5))
                    {
                        case 0:
                            if (at < text.Length)
                                text[at] = alphabet[random.Next(alphabet.Length)];
                            break;
                        case 1:
                            text.Insert(at, alphabet[random.Next(alphabet.Length)]);
                            break;
                        case 2:
                            if (at < text.Length)
                                text.Remove(at, 1);
                            break;
                        case 3:
                            int length = Math.Min(random.Next(12), text.Length - Math.Min(at, text.Length));
                            text.Insert(at, text.ToString(Math.Min(at, text.Length), length));
                            break;
                        default:
                            text.Length = Math.Min(at, text.Length);
                            break;
                    }
                }
                yield return text.ToString();
            }
        }
    }
}
