#!/usr/bin/env python3
"""The feature request records' list (scripts/game/data/FeatureRequests.txt): read
by the game module's build, which generates one FeatureRequestNN.cs per record,
and by the game peer, which checks the requests it receives against it.

Usage: feature_requests.py LIST OUTPUT_FOLDER           (writes the records' sources)
       feature_requests.py --expect LIST OUTPUT.json   (the keys each action sends)"""
import json
import os
import re
import sys

TYPES = {"text": "string", "b64": "string", "int": "int", "bool": "bool", "long": "long", "ulong": "ulong",
         "float": "float", "vector": "Vector3", "list": "ArrayList", "object": "object", "item": "BagItem",
         "pet": "PetData", "pair": "PetPairData", "input": "UITextInput"}


class Record:
    def __init__(self, name):
        self.name = name
        self.fields = []        # (name, type, init)
        self.module = None
        self.builder = False
        self.nocontainer = False
        self.base = False
        self.always = []
        self.pairs = []
        self.before = None
        self.actions = []       # ([codes], [(key, value)])


def read_list(path):
    """(keys, records): key label -> text, and the records in order."""
    keys, records, record = {}, [], None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip() if not line.lstrip().startswith("action") else line.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            kind = words[0]
            if kind == "key":
                keys[words[1]] = words[2]
            elif kind == "record":
                if any(r.name == words[1] for r in records):
                    raise ValueError("%s:%d: record %s listed twice" % (path, number, words[1]))
                record = Record(words[1])
                records.append(record)
            elif kind == "field":
                record.fields.append((words[1], words[2], " ".join(words[3:]) or None))
            elif kind == "module":
                record.module = words[1]
            elif kind in ("builder", "nocontainer", "base"):
                setattr(record, kind, True)
            elif kind in ("always", "pairs"):
                setattr(record, kind, pairs_of(words[1:]))
            elif kind == "before":
                record.before = words[1]
            elif kind == "action":
                record.actions.append((words[1].split("/"), pairs_of(words[2:])))
            else:
                raise ValueError("%s:%d: unknown line %r" % (path, number, line))
    return keys, records


def pairs_of(words):
    if words == ["-"]:
        return []
    result = []
    for word in words:
        key, _, value = word.partition("=")
        result.append((key, value))  # a key starting with '?' is left out at the initial values
    return result


def key_text(keys, label):
    """The key's text on the wire (None for the handler step)."""
    label = label.lstrip("?")
    if label == "step:handler":
        return None
    if label.startswith("#"):
        return label[1:]
    if label in keys:
        return keys[label]
    m = re.fullmatch(r"K(\d+)", label)
    if not m:
        raise ValueError("unknown key " + label)
    return "p" + m.group(1)


def sent_keys(keys, pairs):
    """The texts of the keys a list of pairs sends at the record's initial values."""
    return [key_text(keys, k) for k, _ in pairs if not k.startswith("?") and key_text(keys, k) is not None]


def expected_keys(keys, record, code):
    """The distinct keys a record sends for an action code at its initial values, in
    the order they are first put, after the module and action keys; None when the
    record builds nothing for the code."""
    if record.base:
        return []
    found = None
    for codes, pairs in record.actions:
        if code in codes:
            found = pairs
    if found is None and record.builder:
        return None
    ordered = []
    for key in sent_keys(keys, record.pairs) + sent_keys(keys, record.always) + sent_keys(keys, found or []):
        if key not in ordered:
            ordered.append(key)
    return ordered


def expectations(path):
    """Every (record, action) of the list: the record, the action label and its keys;
    each record also once with an action it does not know (label None)."""
    keys, records = read_list(path)
    for record in records:
        labels = [code for codes, _ in record.actions for code in codes]
        for label in labels + [None]:
            yield record.name, label, expected_keys(keys, record, label)


def cs_value(value, types):
    if value == "uid":
        return "UserId"
    if value == "own":
        return "UserDataManager.Instance.SelfUserId"
    if value == "owntext":
        return "UserDataManager.Instance.SelfUserIdText"
    if value.startswith("int:"):
        return value[4:]
    if value.startswith("lit:"):
        return '"%s"' % value[4:]
    if value.startswith("code:"):
        return "GameProtocolTable." + value[5:]
    if value.startswith("call:"):
        return "FeatureRequestValues.%s(this)" % value[5:]
    m = re.fullmatch(r"(b64|xy)\((\w+)\)", value)
    if m:
        return ("CommonUtil.EncodeBase64(%s)" if m.group(1) == "b64" else "FeatureRequestValues.Scaled(%s)") % m.group(2)
    if value in types:
        return value
    raise ValueError("unknown value " + value)


def cs_key(keys, label):
    text = key_text(keys, label)
    return text if label.lstrip("?").startswith("#") else '"%s"' % text


def cs_puts(keys, pairs, types, indent):
    lines = []
    for key, value in pairs:
        if key == "step:handler":
            lines.append(indent + "FeatureRequestValues.HandlerStep(p);")
        else:
            lines.append(indent + "FeatureRequestValues.Put(p, %s, %s);" % (cs_key(keys, key), cs_value(value, types)))
    return lines


def cs_pairs(keys, pairs, types):
    return "".join(", %s, %s" % (cs_key(keys, k), cs_value(v, types)) for k, v in pairs)


def generate(keys, record, source):
    types = {name for name, _, _ in record.fields}
    out = ["// Generated by tools/feature_requests.py from %s: edit the list, not this file." % source,
           "// A feature request record: its fields and the parameters each action puts.",
           "using System.Collections;", "using System.Collections.Generic;", "using NorvaEngine;", "",
           "public class %s : BaseDto" % record.name, "{"]
    for name, kind, init in record.fields:
        if init == "new":
            init = "new ArrayList()"
        out.append("    public %s %s%s;" % (TYPES[kind], name, " = " + init if init else ""))
    if record.actions:
        out.append("    static Dictionary<string, int> actions;")
    if record.module:
        out += ["", "    public %s() { ModuleName = GameProtocolTable.%s; }" % (record.name, record.module)]
    if record.name == "FeatureRequest28":
        out += ["", "    public FeatureRequest28() { }", "",
                "    public FeatureRequest28(string module, string action)", "    {",
                "        ModuleName = module;", "        ActionName = action;", "    }"]
    if record.base and record.name != "FeatureRequest19":
        out.append("}")
        return "\n".join(out) + "\n"
    if record.actions:
        out += ["", "    static Dictionary<string, int> Actions()", "    {", "        if (actions == null)", "        {",
                "            var table = new Dictionary<string, int>(%d);" % sum(len(c) for c, _ in record.actions)]
        for case, (codes, _) in enumerate(record.actions):
            for code in codes:
                out.append("            table[GameProtocolTable.%s] = %d;" % (code, case))
        out += ["            actions = table;", "        }", "        return actions;", "    }"]
    out += ["", "    public override ParamObject BuildParams()", "    {"]
    if record.before:
        out.append("        FeatureRequestValues.%s(this);" % record.before[5:])
    if record.base:
        out += ["        return RequestParamBuilder.BuildParamObject(ModuleName, ActionName);", "    }", "}"]
        return "\n".join(out) + "\n"
    if record.builder:
        out += ["        int action;", "        if (ActionName == null || !Actions().TryGetValue(ActionName, out action))",
                "            return null;", "        switch (action)", "        {"]
        for case, (_, pairs) in enumerate(record.actions):
            step = any(k == "step:handler" for k, _ in pairs)
            plain = [(k, v) for k, v in pairs if k != "step:handler"]
            out.append("            case %d:" % case)
            build = "FeatureRequestValues.Build(ModuleName, ActionName%s)" % cs_pairs(keys, plain, types)
            if step:
                out += ["            {", "                ParamObject p = %s;" % build,
                        "                FeatureRequestValues.HandlerStep(p);", "                return p;", "            }"]
            else:
                out.append("                return %s;" % build)
        out += ["        }", "        return null;", "    }", "}"]
        return "\n".join(out) + "\n"
    if record.nocontainer:
        out += ["        var p = new ParamObject(false);", "        p.Put(GameProtocolTable.ModuleKey, ModuleName);",
                "        p.Put(GameProtocolTable.ActionKey, ActionName);"]
    else:
        out.append("        ParamObject p = FeatureRequestValues.Build(ModuleName, ActionName%s);" % cs_pairs(keys, record.pairs, types))
    out += cs_puts(keys, record.always, types, "        ")
    if record.actions:
        out += ["        int action;", "        if (ActionName == null || !Actions().TryGetValue(ActionName, out action))",
                "            return p;", "        switch (action)", "        {"]
        for case, (_, pairs) in enumerate(record.actions):
            out.append("            case %d:" % case)
            out += cs_puts(keys, pairs, types, "                ")
            out.append("                break;")
        out.append("        }")
    out += ["        return p;", "    }", "}"]
    return "\n".join(out) + "\n"


def main(path, folder):
    keys, records = read_list(path)
    os.makedirs(folder, exist_ok=True)
    source = os.path.relpath(path, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    for record in records:
        text = generate(keys, record, source)
        target = os.path.join(folder, record.name + ".cs")
        old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
        if old != text:
            with open(target, "w", encoding="utf-8") as f:
                f.write(text)


def write_expectations(path, target):
    """The keys every (record, action) sends at its initial values, as JSON."""
    cases = [{"record": r, "action": a, "keys": k} for r, a, k in expectations(path)]
    text = json.dumps(cases, indent=1) + "\n"
    old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
    if old != text:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--expect":
        write_expectations(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3:
        main(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)
