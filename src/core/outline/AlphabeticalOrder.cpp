/*
 * Decodes texts from Windows-1252 and orders them with a Qt collator, set up once with the locale
 * and case sensitivity.
 */
#include "core/outline/AlphabeticalOrder.h"

#include "core/text/Windows1252.h"

#include <QLocale>

namespace vl {

namespace {

QLocale CollationLocale()
{
    const QLocale user;
    if (user.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return user;
}

} // namespace

AlphabeticalOrder::AlphabeticalOrder(Qt::CaseSensitivity caseSensitivity)
    : collator_(CollationLocale())
{
    collator_.setCaseSensitivity(caseSensitivity);
}

int AlphabeticalOrder::Compare(std::string_view a, std::string_view b) const
{
    return collator_.compare(DecodeWindows1252(a), DecodeWindows1252(b));
}

// For sorting many texts: each is decoded once for its key, where Compare decodes both texts at
// every call.
QCollatorSortKey AlphabeticalOrder::SortKey(std::string_view text) const
{
    return collator_.sortKey(DecodeWindows1252(text));
}

} // namespace vl
