#!/usr/bin/env python3
"""Git merge driver for files that branches only append to: the style sheet (sections at
the end) and the translation files (<context> blocks before </TS>).
Usage (git config): merge.appended.driver = python3 scripts/git/merge-appended.py %O %A %B %P
Falls back to an ordinary three-way merge (with conflict markers) when a side did more
than append."""
import subprocess
import sys
import xml.etree.ElementTree as ET


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def merge_ts(base, ours, theirs):
    def contexts(text):
        root = ET.fromstring(text.encode("utf-8"))
        out = {}
        order = []
        for ctx in root.findall("context"):
            name = ctx.findtext("name")
            if name not in out:
                order.append(name)
                out[name] = ctx
            else:
                out[name].extend(ctx.findall("message"))
        return root, out, order

    _, b, _ = contexts(base)
    root_o, o, order_o = contexts(ours)
    _, t, order_t = contexts(theirs)
    for name in order_t:
        ctx = t[name]
        if name not in o:
            root_o.append(ctx)
            o[name] = ctx
            continue
        have = {m.findtext("source") for m in o[name].findall("message")}
        for m in ctx.findall("message"):
            if m.findtext("source") not in have:
                o[name].append(m)
                have.add(m.findtext("source"))
    ET.indent(root_o, space="    ")
    body = ET.tostring(root_o, encoding="unicode")
    return '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + "\n"


def main():
    base_p, ours_p, theirs_p, name = sys.argv[1:5]
    base, ours, theirs = read(base_p), read(ours_p), read(theirs_p)
    result = None
    if name.endswith(".ts"):
        try:
            result = merge_ts(base, ours, theirs)
        except ET.ParseError:
            result = None
    elif ours.startswith(base) and theirs.startswith(base):
        tail = theirs[len(base):]
        result = ours if (not tail or tail in ours[len(base):]) else ours + ("" if ours.endswith("\n") else "\n") + tail
    if result is None:
        return subprocess.call(["git", "merge-file", "-L", "ours", "-L", "base", "-L", "theirs", ours_p, base_p, theirs_p])
    with open(ours_p, "w", encoding="utf-8") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
