// The documents' lists of offices, currencies and languages, written from the tables, so that a
// row added to a table needs no document edited by hand for its lists. The manual pages, the
// AppStream metainfo, the package description, the settings file's example and the bash
// completion of ravo-rates are templates whose @NAME@ placeholders the build fills
// (make_documents); the README, read where it stands, holds blocks between
// "<!-- begin NAME ... -->" and "<!-- end NAME -->" lines that the same words fill, refreshed by
// a build target and checked by the documents test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "ravo/utilities/office_table.h"

namespace ravo::documents {

// A count as the documents write it: "three", or digits past twelve.
std::string CountWord(size_t n);

// The office's name as the documents write it, its button's text before the places in
// brackets ("Kantor Tadek"), and its short name, without "Kantor " ("Tadek").
std::string OfficeName(const utilities::OfficeFacts& office);
std::string ShortName(const utilities::OfficeFacts& office);

// What the placeholder NAME stands for; none for a name that the documents do not use.
//   OFFICE_COUNT         "three"
//   SETTING_COUNT        the settings the settings file holds: a host per office and the
//                        certificate authorities' file
//   OFFICE_NAMES_AND     "Kantor Tadek, Kantor Kwadrat and Kantor SuperSam"
//   OFFICE_NAMES_OR      the same with "or"
//   OFFICE_PLACES        the places in the buttons' brackets, "Rzeszów and Stalowa Wola"
//   CURRENCY_CODES       "EUR, USD, GBP"
//   CURRENCY_NAMES_OR    "a euro, a US dollar or a pound"
//   LANGUAGE_CODES       "EN, PL, DE"
//   LANGUAGE_NAMES_OR    "English, Polish or German"
//   FIRST_HOST_SETTING   "RAVO_TADEK_HOST"
//   HOST_SETTINGS_ROFF   the host settings for a .BR line, bold and apart: A ", " B ", " C
//   CURRENCY_CODES_ROFF  the codes in bold, a line each: .BR EUR , / .B USD / or / .BR GBP
//   CURRENCY_CODES_ROFF_LUB, CURRENCY_CODES_ROFF_ODER
//                        the same with the Polish "lub" and the German "oder" for "or"
//   OFFICE_KEYS_ROFF_LUB, OFFICE_KEYS_ROFF_ODER
//                        the offices' keys in bold the same way, for the Polish and German pages
//   OFFICE_KEYS_SPACED   the offices' keys a blank apart, "tadek kwadrat supersam" (a word list
//                        for the shell)
//   CURRENCY_CODES_SPACED the same of the currencies' codes, "EUR USD GBP"
//   OFFICE_ENTRIES_ROFF  a .TP entry for each office: its key, its name, how it quotes
//   OFFICE_PAGES_COMMENT a comment line for each office: its short name and its page's address
//   HOST_SETTING_LINES   a commented example line for each host setting, the last with a port
std::optional<std::string> PlaceholderText(std::string_view name);

// `text` with each placeholder, '@' and a NAME of capitals, digits and '_' and '@', filled; any
// other '@' stays. Fails naming the first placeholder that PlaceholderText does not know.
base::Result<std::string> FillTemplate(std::string_view text);

// `text` with each paragraph (lines between blank lines) filled to lines of at most `width`
// columns, counted in characters, words never broken.
std::string Reflowed(std::string_view text, size_t width);

// `readme` with the lines between each begin and end marker replaced by the block of that name:
//   office-pages           a table of each office's page address and host setting
//   environment-example    the host settings given in the environment to scripts/run.sh
//   settings-file-example  a settings file with every host setting
// Fails for an unknown block, or a begin marker without its end.
base::Result<std::string> RefreshedReadme(std::string_view readme);

}  // namespace ravo::documents
