/*
 * Serves state codes and names from one constant table. The list and the lookup map are each built
 * on first use and then kept for the life of the program, so the returned list reference stays
 * valid.
 */
#include "ui/desktop/common/us_states.h"

#include <QHash>

#include <utility>

namespace ferrolyn {

namespace {

// Rows are ordered by code, not by name, so Alaska precedes Alabama. usStateCodes() copies this
// order without sorting, so a new row must go in its place.
const std::pair<const char*, const char*> kStates[] = {
    {"AK", "Alaska"}, {"AL", "Alabama"}, {"AR", "Arkansas"}, {"AZ", "Arizona"},
    {"CA", "California"}, {"CO", "Colorado"}, {"CT", "Connecticut"}, {"DC", "District of Columbia"},
    {"DE", "Delaware"}, {"FL", "Florida"}, {"GA", "Georgia"}, {"HI", "Hawaii"},
    {"IA", "Iowa"}, {"ID", "Idaho"}, {"IL", "Illinois"}, {"IN", "Indiana"},
    {"KS", "Kansas"}, {"KY", "Kentucky"}, {"LA", "Louisiana"}, {"MA", "Massachusetts"},
    {"MD", "Maryland"}, {"ME", "Maine"}, {"MI", "Michigan"}, {"MN", "Minnesota"},
    {"MO", "Missouri"}, {"MS", "Mississippi"}, {"MT", "Montana"}, {"NC", "North Carolina"},
    {"ND", "North Dakota"}, {"NE", "Nebraska"}, {"NH", "New Hampshire"}, {"NJ", "New Jersey"},
    {"NM", "New Mexico"}, {"NV", "Nevada"}, {"NY", "New York"}, {"OH", "Ohio"},
    {"OK", "Oklahoma"}, {"OR", "Oregon"}, {"PA", "Pennsylvania"}, {"RI", "Rhode Island"},
    {"SC", "South Carolina"}, {"SD", "South Dakota"}, {"TN", "Tennessee"}, {"TX", "Texas"},
    {"UT", "Utah"}, {"VA", "Virginia"}, {"VT", "Vermont"}, {"WA", "Washington"},
    {"WI", "Wisconsin"}, {"WV", "West Virginia"}, {"WY", "Wyoming"},
};

} // namespace

const QStringList& usStateCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const auto& [code, name] : kStates)
            list << QString::fromLatin1(code);
        return list;
    }();
    return codes;
}

QString usStateName(const QString& code)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const auto& [c, name] : kStates)
            map.insert(QString::fromLatin1(c), QString::fromLatin1(name));
        return map;
    }();
    // Only the lookup key is upper-cased: "tx" finds "Texas", but an unknown "zz" comes back as
    // "zz", exactly as passed.
    return names.value(code.toUpper(), code);
}

} // namespace ferrolyn
