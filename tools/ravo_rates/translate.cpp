#include "translate.h"

#if defined(__GLIBC__)
#include <libintl.h>
#include <locale.h>

#include <filesystem>

#include "base/beside_program.h"
#endif

namespace ravo::rates {
namespace {

#if defined(__GLIBC__)
constexpr char kDomain[] = "ravo-rates";

// The environment's messages locale, taken only while a text is looked up. The program's own
// locale stays "C": setlocale(LC_MESSAGES) would also translate the C library's error texts,
// which libcurl writes into the readers' failure texts (and so into the JSON), and would write
// them in ASCII, with "?" for every other letter, as LC_CTYPE stays "C".
locale_t MessagesLocale() {
  static const locale_t messages = []() -> locale_t {
    const locale_t locale = newlocale(LC_MESSAGES_MASK, "", nullptr);
    if (!locale) return nullptr;  // a locale this machine does not have: English
    if (const base::Result<std::filesystem::path> catalogs = base::BesideProgram(RAVO_LOCALE_DIR);
        catalogs.Ok())
      bindtextdomain(kDomain, catalogs.Value.c_str());
    // The catalogs are UTF-8, as is everything the program writes, whatever LC_CTYPE says.
    bind_textdomain_codeset(kDomain, "UTF-8");
    return locale;
  }();
  return messages;
}
#endif

}  // namespace

const char* Tr(const char* text) {
#if defined(__GLIBC__)
  if (const locale_t messages = MessagesLocale()) {
    const locale_t before = uselocale(messages);
    const char* translated = dgettext(kDomain, text);
    uselocale(before);
    return translated;
  }
#endif
  return text;
}

const char* TrN(const char* one, const char* many, unsigned long n) {
#if defined(__GLIBC__)
  if (const locale_t messages = MessagesLocale()) {
    const locale_t before = uselocale(messages);
    const char* translated = dngettext(kDomain, one, many, n);
    uselocale(before);
    return translated;
  }
#endif
  return n == 1 ? one : many;
}

}  // namespace ravo::rates
