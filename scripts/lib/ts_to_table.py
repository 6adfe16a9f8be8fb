#!/usr/bin/env python3
"""Writes the catalogue's tables (C++) from the Qt Linguist files.

  ts_to_table.py OUT.cc EN.ts ZH_CN.ts

EN.ts holds the texts written in Chinese with their English translations,
ZH_CN.ts those written in English with their Chinese ones. A message without
a translation, or marked vanished or obsolete, is left out (as lrelease
leaves it out); a source given two different translations is an error.
"""
import sys
import xml.etree.ElementTree as ElementTree


def messages(path):
    table = {}
    for message in ElementTree.parse(path).getroot().iter("message"):
        source = message.findtext("source") or ""
        translation = message.find("translation")
        if translation is None or translation.get("type") in ("vanished", "obsolete"):
            continue
        text = translation.text or ""
        if not source or not text:
            continue
        if table.get(source, text) != text:
            sys.exit(f"{path}: '{source}' has two translations")
        table[source] = text
    return table


def literal(text):
    # Octal escapes for every byte outside printable ASCII: they take at most
    # three digits, so a digit that follows stays itself.
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\?' or byte < 0x20 or byte > 0x7E:
            out.append("\\%03o" % byte)
        else:
            out.append(char)
    return '"' + "".join(out) + '"'


def table(name, entries):
    rows = sorted(entries.items(), key=lambda item: item[0].encode("utf-8"))
    lines = [f"const CatalogueEntry {name}[] = {{"]
    lines += [f"    {{{literal(s)}, {literal(t)}}}," for s, t in rows]
    lines.append("};")
    lines.append(f"const size_t {name[:-5]}TextCount = {len(rows)};")
    return "\n".join(lines)


def main():
    out, english, chinese = sys.argv[1:4]
    code = "\n\n".join([
        "// Written by scripts/lib/ts_to_table.py from translations/*.ts: edit those.",
        '#include "platform/language/catalogue_table.h"',
        "namespace tarvik {",
        table("kEnglishTexts", messages(english)),
        table("kChineseTexts", messages(chinese)),
        "}  // namespace tarvik\n",
    ])
    with open(out, "w", encoding="utf-8") as file:
        file.write(code)


if __name__ == "__main__":
    main()
