#!/usr/bin/env bash
# Writes the template of ravo-rates' catalogs, every text that its source wraps in Tr, TrN or
# TrLater (tools/ravo_rates/translate.h), to OUTPUT (the tests compare the catalogs with it).
# After a text is added or changed, bring the catalogs up to date, then translate what is new
# (and what msgmerge marks fuzzy, once checked):
#   po/extract.sh /tmp/ravo-rates.pot
#   for p in po/*.po; do
#     msgmerge -U -N --no-wrap --add-location=file --backup=none "$p" /tmp/ravo-rates.pot
#   done
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: po/extract.sh OUTPUT" >&2; exit 2; }
cd "$(dirname "$0")/.."
xgettext --language=C++ --from-code=UTF-8 --no-wrap --sort-by-file --add-location=file \
  --add-comments=TRANSLATORS \
  --keyword= --keyword=Tr:1 --keyword=TrN:1,2 --keyword=TrLater:1 \
  --package-name=ravo-rates --msgid-bugs-address=authors@ravo.invalid \
  --output="$1" tools/ravo_rates/*.cpp tools/ravo_rates/*.h
