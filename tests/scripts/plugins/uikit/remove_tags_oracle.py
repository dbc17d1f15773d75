"""Texts for the UI kit's markup stripper and what it must keep of them,
worked out with one regular expression written from the tag rules: a tag
starts at an opening bracket and is, tried in this order, a pop "[-]", a
style-on tag, any four-character group (a style-off or an alpha tag), a
script tag, a closing tag, a link "[url=...]" up to the next closing bracket
or the end (at least six characters), or six or eight hexadecimal digits in
brackets. Writes one case per line, "text<TAB>kept", with backslash and line
feed escaped.

Usage: remove_tags_oracle.py OUTPUT
"""
import random
import re
import sys

TAG = re.compile(r"""
      \[-\]
    | \[[bius]\]
    | \[.{2}\]
    | \[su[bp]\]
    | \[/(?:sub|sup|url)\]
    | \[url=[^\]]*\]
    | \[url=[^\]]+\Z
    | \[[0-9A-Fa-f]{6}\]
    | \[[0-9A-Fa-f]{8}\]
""", re.S | re.X)

FIXED = [
    "", "plain", "[", "[]", "[-]", "a[-]b", "[b]bold[/b]", "[i][u][s]x[/s][/u][/i]", "[sub]2[/sub]", "[sup]n[/sup]",
    "[url=http://x]link[/url]", "[url=open", "[url=", "[url=]", "[FF0000]red[-]", "[ff00aa]x", "[G0FF00]text",
    "[11223344]rgba", "[1122334G]", "[AB]alpha", "[!!]", "[x]]", "[]]]", "[[b]b]", "tail[", "tail[b", "[-", "a\n[b]\nb",
    "[b]", "[/b]", "[bb]", "[sub", "[/sub", "[12345]", "[1234567]", "[123456789]",
]
PIECES = ["[", "]", "-", "/", "=", "b", "i", "u", "s", "url", "sub", "sup", "F", "f", "0", "9", "A", "g", "G", "x", " ", "\n",
          "[-]", "[b]", "[/i]", "[sub]", "[/url]", "[url=", "[FF8800]", "[12345678]", "[7f]"]


def strip(text):
    kept, i = [], 0
    while i < len(text):
        match = TAG.match(text, i) if text[i] == "[" else None
        if match:
            i = match.end()
        else:
            kept.append(text[i])
            i += 1
    return "".join(kept)


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def main(output):
    generator = random.Random(82083)
    texts = list(FIXED)
    for _ in range(400):
        texts.append("".join(generator.choice(PIECES) for _ in range(generator.randint(1, 12))))
    with open(output, "w", encoding="utf-8") as out:
        for text in texts:
            out.write("%s\t%s\n" % (escape(text), escape(strip(text))))


if __name__ == "__main__":
    main(sys.argv[1])
