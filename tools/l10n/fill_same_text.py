#!/usr/bin/env python3
"""Fills the unfinished messages of a Qt Linguist .ts file from finished ones with the same
source text.

When texts move to another context (a class wraps its texts in tr(), a function moves), lupdate
keeps the old translations as vanished entries and adds the texts in their new context as
unfinished. This script copies each such translation over: from the same context first, then
from any context, vanished and obsolete entries included. Only the file given is rewritten,
and only the <translation> elements it fills; run lupdate (the update_translations target)
first, then this, then look at what it reports.

    tools/l10n/fill_same_text.py translations/quarlo_ja.ts [--dry-run] [--keep-unfinished]
"""

import argparse
import collections
import html
import re
import sys

CONTEXT = re.compile(r"<context>(.*?)</context>", re.S)
NAME = re.compile(r"<name>(.*?)</name>", re.S)
MESSAGE = re.compile(r"<message(?P<attrs>[^>]*)>(?P<body>.*?)</message>", re.S)
SOURCE = re.compile(r"<source>(.*?)</source>", re.S)
COMMENT = re.compile(r"<comment>(.*?)</comment>", re.S)
TRANSLATION = re.compile(r"<translation(?P<attrs>[^>]*?)(?:/>|>(?P<text>.*?)</translation>)", re.S)
TYPE = re.compile(r'\btype="([^"]*)"')


def unescape(text):
    return html.unescape(text or "")


def messages(ts):
    """Yields (context, message match, source, comment, translation match) for every message."""
    for context in CONTEXT.finditer(ts):
        name = NAME.search(context.group(1))
        context_name = unescape(name.group(1)) if name else ""
        for message in MESSAGE.finditer(ts, context.start(1), context.end(1)):
            body = message.group("body")
            source = SOURCE.search(body)
            translation = TRANSLATION.search(body)
            if not source or not translation or 'numerus="yes"' in message.group("attrs"):
                continue
            comment = COMMENT.search(body)
            yield (context_name, message, unescape(source.group(1)),
                   unescape(comment.group(1)) if comment else "", translation)


def kind(translation):
    found = TYPE.search(translation.group("attrs"))
    return found.group(1) if found else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ts", help="the .ts file to fill")
    parser.add_argument("--dry-run", action="store_true", help="report what would be filled, write nothing")
    parser.add_argument("--keep-unfinished", action="store_true",
                        help="fill the text but leave it marked unfinished, for a translator to confirm")
    args = parser.parse_args()

    with open(args.ts, encoding="utf-8") as f:
        ts = f.read()

    # finished translations by (context, source, comment) and by (source, comment)
    in_context = {}
    anywhere = collections.defaultdict(collections.Counter)
    for context, _, source, comment, translation in messages(ts):
        text = translation.group("text")
        if kind(translation) == "unfinished" or not text:
            continue
        in_context.setdefault((context, source, comment), text)
        anywhere[(source, comment)][text] += 1

    edits = []  # (start, end, replacement) of translation elements, in the file's order
    filled = missing = 0
    for context, message, source, comment, translation in messages(ts):
        if kind(translation) != "unfinished":
            continue
        text = in_context.get((context, source, comment))
        if text is None and anywhere.get((source, comment)):
            # the translation given most often; a tie goes to the first one in the file
            text = anywhere[(source, comment)].most_common(1)[0][0]
        if text is None:
            missing += 1
            print(f"untranslated: {context}: {source!r}", file=sys.stderr)
            continue
        attrs = ' type="unfinished"' if args.keep_unfinished else ""
        start = message.start("body") + translation.start()
        end = message.start("body") + translation.end()
        edits.append((start, end, f"<translation{attrs}>{text}</translation>"))
        filled += 1

    for start, end, replacement in reversed(edits):
        ts = ts[:start] + replacement + ts[end:]
    if not args.dry_run and edits:
        with open(args.ts, "w", encoding="utf-8") as f:
            f.write(ts)
    print(f"{args.ts}: {filled} filled, {missing} still untranslated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
