#!/usr/bin/env python3
"""Generates the built-in demonstration configurations and demonstration statistics.

    gendemo.py            writes resources/builtin/Demo<n><language>.xml and DEMOSTATS1..8.xml
    gendemo.py --check    exits 1 when a committed output differs from what would be generated
    gendemo.py --keys     lists the text keys the templates use

The configurations come from templates/demo<n>.tpl (one per demonstration, format described at
the top of demo1.tpl) and texts/<language>.json (the names shown, per language). The statistics
are plausible recordings from a seeded generator, so every run writes the same bytes. Only the
Python standard library is used; the outputs are committed, so a build never runs this.
"""

import argparse
import datetime
import json
import math
import random
import shlex
import sys
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = ROOT / "resources" / "builtin"
LANGUAGES = ["en", "de", "fr", "nl", "it", "es", "sv", "ru"]
DEMOS = [1, 2, 3]

FRAME_FIELDS = ["type", "baseframeid", "pt", "pv", "pm", "id", "target", "page", "align"]
CELL_KEYS = {"status", "send", "value", "extra", "raw", "iex"}


class TemplateError(Exception):
    pass


def parse_attrs(tokens, where):
    attrs = {}
    for tok in tokens:
        if "=" not in tok:
            raise TemplateError(f"{where}: expected KEY=VALUE, got {tok!r}")
        key, value = tok.split("=", 1)
        attrs[key] = value
    return attrs


def parse_template(path):
    settings = []
    frames = []  # (indent, attrs)
    pages = []
    page = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path.name}:{number}"
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        indent = len(raw) - len(raw.lstrip(" "))
        tokens = shlex.split(raw.strip())
        head = tokens[0]
        if indent == 0:
            page = None
        if head == "setting" and indent == 0:
            if len(tokens) != 3:
                raise TemplateError(f"{where}: setting NAME VALUE")
            settings.append((tokens[1], tokens[2]))
        elif head == "frame":
            frames.append((indent, parse_attrs(tokens[1:], where)))
        elif head == "page" and indent == 0:
            if len(tokens) < 3 or not tokens[2].startswith("@"):
                raise TemplateError(f"{where}: page NUMBER @NAME ...")
            page = {"number": int(tokens[1]), "name": tokens[2], "attrs": parse_attrs(tokens[3:], where),
                    "cells": []}
            pages.append(page)
        elif indent > 0 and page is not None:
            rest = tokens[1:]
            name = ""
            if rest and "=" not in rest[0]:
                name = rest[0]
                rest = rest[1:]
            attrs = parse_attrs(rest, where)
            unknown = set(attrs) - CELL_KEYS
            if unknown:
                raise TemplateError(f"{where}: unknown keys {sorted(unknown)}")
            page["cells"].append({"type": head, "name": name, "attrs": attrs, "where": where})
        else:
            raise TemplateError(f"{where}: cannot read {raw.strip()!r}")
    return {"settings": settings, "frames": frames, "pages": pages}


def text_keys(template):
    keys = set()

    def scan(value):
        if value.startswith("@"):
            keys.add(value[1:])
        start = 0
        while True:
            i = value.find("{hex:@", start)
            if i < 0:
                break
            j = value.index("}", i)
            keys.add(value[i + 6:j])
            start = j
    for page in template["pages"]:
        scan(page["name"])
        for value in page["attrs"].values():
            scan(value)
        for cell in page["cells"]:
            scan(cell["name"])
            for value in cell["attrs"].values():
                scan(value)
    return keys


class Resolver:
    def __init__(self, texts, language):
        self.texts = texts
        self.language = language

    def text(self, key):
        if key not in self.texts:
            raise TemplateError(f"text {key!r} missing for language {self.language}")
        return self.texts[key]

    def name(self, value):
        if value.startswith("@"):
            return self.text(value[1:])
        return value

    def option(self, value):
        out = []
        start = 0
        while True:
            i = value.find("{hex:", start)
            if i < 0:
                out.append(value[start:])
                return "".join(out)
            j = value.index("}", i)
            out.append(value[start:i])
            out.append(self.name(value[i + 5:j]).encode("utf-8").hex().upper())
            start = j + 1


def element(name, value):
    return f"<{name}>{escape(str(value))}</{name}>"


def frame_xml(frames, out):
    # Frames at a deeper indentation than the frame before them are its children.
    def emit(index, indent):
        attrs = frames[index][1]
        out.append("<frame>" + "".join(element(k, attrs[k]) for k in FRAME_FIELDS if k in attrs))
        index += 1
        if index < len(frames) and frames[index][0] > indent:
            child_indent = frames[index][0]
            out.append("<frames>")
            while index < len(frames) and frames[index][0] == child_indent:
                index = emit(index, child_indent)
            out.append("</frames>")
        out.append("</frame>")
        return index

    index = 0
    while index < len(frames):
        index = emit(index, frames[index][0])


def configuration(template, demo, language, texts):
    r = Resolver(texts, language)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<profile>"]
    for name, value in template["settings"]:
        if name == "md5":
            value = f"{value}{language}"
        out.append(element(name, value))
    frame_xml(template["frames"], out)
    for page in template["pages"]:
        number = page["number"]
        attrs = page["attrs"]
        rows = [{"type": "page", "desc": r.name(page["name"]), "statusgroup": "", "sendgroup": "",
                 "value": "", "extra": r.option(attrs.get("extra", "")),
                 "rawextra": r.option(attrs.get("raw", "")), "iex": attrs.get("iex", "0")}]
        for cell in page["cells"]:
            a = cell["attrs"]
            rows.append({"type": cell["type"], "desc": r.name(cell["name"]), "statusgroup": a.get("status", ""),
                         "sendgroup": a.get("send", ""), "value": a.get("value", ""),
                         "extra": r.option(a.get("extra", "")), "rawextra": r.option(a.get("raw", "")),
                         "iex": a.get("iex", "0")})
        for order, row in enumerate(rows, 1):
            out.append("<component>" + element("page", number) + element("order", order)
                       + "".join(element(k, row[k]) for k in
                                 ["type", "desc", "statusgroup", "sendgroup", "value", "extra", "rawextra", "iex"])
                       + "</component>")
    out.append("</profile>")
    return "\n".join(out) + "\n"


# Recordings: (resource, first point UTC, count, spacing in seconds, model, seed)
STATS = [
    ("DEMOSTATS1", datetime.datetime(2013, 5, 14, 6, 45), 287, 900, "indoor", 11),
    ("DEMOSTATS2", datetime.datetime(2013, 5, 2, 2, 0), 365, 3600, "outdoor", 12),
    ("DEMOSTATS3", datetime.datetime(2013, 5, 14, 5, 30), 287, 900, "power", 13),
    ("DEMOSTATS4", datetime.datetime(2013, 5, 6, 7, 0), 263, 3600, "humidity", 14),
    ("DEMOSTATS5", datetime.datetime(2013, 5, 6, 7, 0), 263, 3600, "wind", 15),
    # The other period of a chart shows the same quantity: outside by the quarter hour, room
    # temperature and power by the hour.
    ("DEMOSTATS6", datetime.datetime(2013, 5, 14, 6, 45), 287, 900, "outdoor", 16),
    ("DEMOSTATS7", datetime.datetime(2013, 5, 6, 7, 0), 263, 3600, "indoor", 17),
    ("DEMOSTATS8", datetime.datetime(2013, 5, 6, 7, 0), 263, 3600, "power", 18),
]


def day_wave(hour, peak):
    return math.cos((hour - peak) / 24.0 * 2 * math.pi)


def sample(model, t, rng, state):
    hour = (t % 86400) / 3600.0
    if model == "indoor":
        mean = 20.6 + 0.9 * day_wave(hour, 18) + rng.gauss(0, 0.08)
        spread = 0.05 + abs(rng.gauss(0, 0.06))
    elif model == "outdoor":
        state["front"] = 0.97 * state.get("front", 0.0) + rng.gauss(0, 0.45)
        mean = 12.5 + 5.5 * day_wave(hour, 15) + state["front"] + rng.gauss(0, 0.3)
        spread = 0.2 + abs(rng.gauss(0, 0.3))
    elif model == "power":
        base = 260 + rng.gauss(0, 25)
        morning = 1300 * math.exp(-((hour - 7.5) ** 2) / 0.8)
        evening = 1900 * math.exp(-((hour - 19.0) ** 2) / 3.0)
        mean = max(120.0, base + morning + evening + rng.gauss(0, 80))
        spread = mean * (0.15 + abs(rng.gauss(0, 0.12)))
    elif model == "humidity":
        state["front"] = 0.95 * state.get("front", 0.0) + rng.gauss(0, 1.2)
        mean = min(92.0, max(28.0, 58 - 12 * day_wave(hour, 15) + state["front"]))
        spread = 0.5 + abs(rng.gauss(0, 0.8))
    else:  # wind
        state["front"] = 0.93 * state.get("front", 0.0) + rng.gauss(0, 0.5)
        mean = max(0.2, 3.2 + 1.4 * day_wave(hour, 14) + state["front"] + rng.gauss(0, 0.3))
        spread = 0.4 + abs(rng.gauss(0, 0.6))
    low = max(0.0, mean - spread * rng.uniform(0.5, 1.0)) if model in ("power", "wind") else mean - spread
    high = mean + spread * rng.uniform(0.6, 1.4)
    return mean, low, high


def statistics(first, count, spacing, model, seed):
    rng = random.Random(seed)
    state = {}
    start = int(first.replace(tzinfo=datetime.timezone.utc).timestamp())
    out = ["<data>"]
    for n in range(count):
        t = start + n * spacing
        mean, low, high = sample(model, t, rng, state)
        out.append(f"<dpoint><time>{t}</time><mean>{mean:.6f}</mean><min>{low:.6f}</min>"
                   f"<max>{high:.6f}</max></dpoint>")
    out.append("</data>")
    out.append("</statgroup>")
    return "\n".join(out) + "\n"


def outputs():
    files = {}
    texts = {lang: json.loads((HERE / "texts" / f"{lang}.json").read_text(encoding="utf-8"))
             for lang in LANGUAGES}
    for demo in DEMOS:
        template = parse_template(HERE / "templates" / f"demo{demo}.tpl")
        for lang in LANGUAGES:
            files[f"Demo{demo}{lang}.xml"] = configuration(template, demo, lang, texts[lang])
    for name, first, count, spacing, model, seed in STATS:
        files[f"{name}.xml"] = statistics(first, count, spacing, model, seed)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="compare with the committed outputs")
    ap.add_argument("--keys", action="store_true", help="list the text keys of the templates")
    args = ap.parse_args()
    try:
        if args.keys:
            keys = set()
            for demo in DEMOS:
                keys |= text_keys(parse_template(HERE / "templates" / f"demo{demo}.tpl"))
            print("\n".join(sorted(keys)))
            return 0
        files = outputs()
    except (TemplateError, OSError, ValueError) as e:
        print(f"gendemo: {e}", file=sys.stderr)
        return 2
    stale = []
    for name, text in files.items():
        path = OUT / name
        data = text.encode("utf-8")
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        elif not path.exists() or path.read_bytes() != data:
            tmp = path.with_suffix(path.suffix + ".tmp")
            tmp.write_bytes(data)
            tmp.replace(path)
    if stale:
        print("gendemo: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
