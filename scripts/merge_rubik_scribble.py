"""Builds RubikScribble-Regular.ttf from the latin and latin-ext web-font subsets.

Usage: merge_rubik_scribble.py LATIN.woff2 LATIN_EXT.woff2 OUT.ttf

The published package only ships the face as per-script subsets, so the two that cover the
program's texts (Polish and German letters, the euro and pound signs) are decompressed to
TrueType and merged into one face. The merger stamps the current time into the `head` table;
copying the source's timestamps keeps the output byte-for-byte reproducible.
"""
import io
import sys

from fontTools.merge import Merger
from fontTools.ttLib import TTFont


def as_ttf_bytes(path):
    font = TTFont(path, recalcTimestamp=False)
    font.flavor = None
    buf = io.BytesIO()
    font.save(buf, reorderTables=True)
    return buf


def main(latin, latin_ext, out):
    sources = [as_ttf_bytes(latin), as_ttf_bytes(latin_ext)]
    head = TTFont(latin)["head"]
    merged = Merger().merge(sources)
    merged["head"].created = head.created
    merged["head"].modified = head.modified
    merged.recalcTimestamp = False
    merged.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
