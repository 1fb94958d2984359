// ravo-rates' own texts in the user's language, from its gettext catalog (the domain
// ravo-rates): the language that LC_ALL, LC_MESSAGES or LANG names, or LANGUAGE's list, as
// gettext reads them. Without a catalog for it, the texts stay English. The catalogs lie in
// RAVO_LOCALE_DIR from the program's own folder, in the build tree as where it is installed.
//
// Only the messages' language changes: the program's locale stays "C" (see translate.cpp), so
// numbers, JSON, CSV and the readers' failure texts are the same in every language.
//
// A translation is data from a file, so a format text is never given to printf: its
// placeholders are names in braces, "{office} sells at {rate}", filled by Filled, which reads
// nothing else from the text. xgettext finds the texts by the names Tr, TrN and TrLater
// (po/extract.sh).
#pragma once

#include <initializer_list>
#include <string>

#include "filled.h"

namespace ravo::rates {

// `text` in the user's language, or `text` itself. The catalog is opened at the first text
// that is translated, not before.
const char* Tr(const char* text);

// The form of `one` (1) or `many` (any other `n`) for `n`, in the user's language, whose rules
// may know more forms (Polish has three).
const char* TrN(const char* one, const char* many, unsigned long n);

// Marks a text kept in a table for the catalog; it is translated where it is shown, with Tr.
constexpr const char* TrLater(const char* text) {
  return text;
}

// Tr, then Filled.
inline std::string Tr(const char* format, std::initializer_list<Placeholder> values) {
  return Filled(Tr(format), values);
}
inline std::string TrN(const char* one, const char* many, unsigned long n,
                       std::initializer_list<Placeholder> values) {
  return Filled(TrN(one, many, n), values);
}

}  // namespace ravo::rates
