"""The rich-text reader's token lists against Python's html.parser.

Usage: check_richtext_tokens.py MARKUP_FILE TOKENS_FILE LITERALS_CS

Each line of MARKUP_FILE is one markup text; TOKENS_FILE holds the reader's
tokens for each, one per line, texts separated by a line "==". The tag names
the reader keeps and the entities it replaces are read from the package's one
table of literals."""
import re
import sys
from html.parser import HTMLParser


def literals(path):
    source = open(path, encoding="utf-8").read()
    consts = dict(re.findall(r'public const string (\w+) = "([^"]*)";', source))
    known = [consts[n] for n in re.search(r"KnownTags = \{([^}]*)\}", source).group(1).replace(" ", "").replace("\n", "").split(",")]
    single = re.findall(r'"([^"]*)"', re.search(r"SingleTags = \{([^}]*)\}", source).group(1).replace("TagBreak", '"%s"' % consts["TagBreak"]).replace("TagImage", '"%s"' % consts["TagImage"]))
    entities = {consts["EntityBlank"][1:-1]: "\0", consts["EntityLess"][1:-1]: consts["Less"], consts["EntityGreater"][1:-1]: consts["Greater"]}
    return set(known), set(single), entities, consts["Blank"]


class Tokens(HTMLParser):
    def __init__(self, known, single, entities, blank):
        super().__init__(convert_charrefs=False)
        self.known, self.single, self.entities, self.blank = known, single, entities, blank
        self.out, self.data = [], ""

    def flush(self):
        for word in self.data.split():
            self.out.append("T " + word.replace("\0", self.blank))
        self.data = ""

    def tag(self, name, attrs, closing, single):
        self.flush()
        if name not in self.known:
            return
        pairs = ";".join("%s=%s" % (k, v if v is not None else "") for k, v in sorted(attrs))
        self.out.append("%s%s single=%d %s" % ("/" if closing else "<", name, 1 if single else 0, pairs))

    def handle_starttag(self, name, attrs):
        self.tag(name, attrs, False, name in self.single)

    def handle_startendtag(self, name, attrs):
        self.tag(name, attrs, False, True)

    def handle_endtag(self, name):
        self.tag(name, [], True, name in self.single)

    def handle_data(self, data):
        self.data += data

    def handle_entityref(self, name):
        self.data += self.entities.get(name, "&%s;" % name)


def main():
    markup_path, tokens_path, literals_path = sys.argv[1:4]
    known, single, entities, blank = literals(literals_path)
    texts = open(markup_path, encoding="utf-8").read().split("\n")
    texts = [t for t in texts if t]
    got = open(tokens_path, encoding="utf-8").read().split("==\n")
    got = [g.splitlines() for g in got][: len(texts)]
    if len(got) != len(texts):
        print("%d token lists for %d texts" % (len(got), len(texts)))
        return 1
    failed = 0
    for text, tokens in zip(texts, got):
        parser = Tokens(known, single, entities, blank)
        parser.feed(text)
        parser.close()
        parser.flush()
        if parser.out != tokens:
            failed += 1
            print("markup: %r\n html.parser: %r\n reader:      %r" % (text, parser.out, tokens))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
