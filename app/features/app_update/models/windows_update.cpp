/*
 * Validates the installer feed entry, judges a signature result against an expected signer and its
 * pins, and derives the install tag, folder prefix and build number. The code opens no file and
 * asks no network itself: the signature check comes in as a probe, which may be called a second
 * time with cached revocation data. Results that do not meet a rule come back as none, false or an
 * entry that matches nothing.
 */
#include "features/app_update/models/windows_update.h"

#include "core/utils/json.h"

namespace ferrolyn {

namespace {

// Upper-case digits are refused, so hashes can be compared as plain text; parseSignerPins lowers
// its entries before asking.
bool isLowerHex64(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

std::optional<WindowsUpdate> WindowsUpdate::tryParse(const QByteArray& body)
{
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto build = json.find("build");
    const auto version = json.find("version");
    const auto url = json.find("url");
    const auto size = json.find("size");
    const auto sha = json.find("sha256");
    // The JSON library does not count 27.0 as an integer, so that form is refused just as 0 or
    // "27" is.
    if (build == json.end() || !build->is_number_integer() || build->get<qint64>() <= 0)
        return std::nullopt;
    if (version == json.end() || !version->is_string() || version->get<std::string>().empty())
        return std::nullopt;
    if (url == json.end() || !url->is_string() || !url->get<std::string>().starts_with("https://"))
        return std::nullopt;
    if (size == json.end() || !size->is_number_integer() || size->get<qint64>() <= 0)
        return std::nullopt;
    if (sha == json.end() || !sha->is_string() || !isLowerHex64(sha->get<std::string>()))
        return std::nullopt;

    WindowsUpdate update;
    update.build = build->get<qint64>();
    update.version = QString::fromStdString(version->get<std::string>());
    update.url = QString::fromStdString(url->get<std::string>());
    update.size = size->get<qint64>();
    update.sha256 = QString::fromStdString(sha->get<std::string>());
    // Notes are optional: a missing or non-text value leaves them empty and does not refuse the
    // entry.
    const auto notes = json.find("notes");
    if (notes != json.end() && notes->is_string())
        update.notes = QString::fromStdString(notes->get<std::string>());
    return update;
}

QString WindowsUpdate::displayVersion() const
{
    return version + QStringLiteral(" (") + QString::number(build) + QLatin1Char(')');
}

bool AuthenticodeResult::isSignedBy(const QString& expected, const QStringList& pins) const
{
    // The status comes first because a matching name counts for nothing on a file that failed the
    // check.
    if (status != 0 || expected.isEmpty() || !signer || *signer != expected)
        return false;
    if (pins.isEmpty())
        return true;
    // One matching hash is enough. A hash that was not read matches no pin, so with pins set and
    // neither hash present the answer is false.
    return (certificateSha256 && pins.contains(*certificateSha256)) || (publicKeySha256 && pins.contains(*publicKeySha256));
}

QStringList parseSignerPins(const QString& text)
{
    // Split by hand on runs of ',', ';' and ASCII white space (vertical tab
    // included), so that reading the settings does not load PCRE2's compiler.
    // Text that is not valid UTF-16 stays one entry, which meets no pin.
    QStringList entries;
    if (!QStringView(text).isValidUtf16()) {
        entries.append(text);
    } else {
        qsizetype start = 0;
        // The loop runs one step past the end and reads a comma there, which closes the last
        // entry. In "ab,cd" the step at index 5 appends "cd"; empty stretches between separators
        // fail the length test and are dropped.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const char16_t u = i < text.size() ? text.at(i).unicode() : u',';
            if (u == u',' || u == u';' || u == u' ' || (u >= u'\t' && u <= u'\r')) {
                if (i > start)
                    entries.append(text.mid(start, i - start));
                start = i + 1;
            }
        }
    }
    QStringList pins;
    for (QString entry : std::as_const(entries)) {
        // A hash written as 32 byte pairs with 31 colons has 95 characters and becomes the 64 that
        // the test expects.
        entry.remove(QLatin1Char(':'));
        // A bad entry must stay in the list, since isSignedBy takes an empty list to mean that the
        // name alone decides.
        const QString lower = entry.toLower();
        // Anything but 64 hexadecimal characters stays as written: it matches no hash.
        pins.append(isLowerHex64(lower.toStdString()) ? lower : QStringLiteral("invalid:") + entry);
    }
    return pins;
}

bool isRevocationUnreachable(std::uint32_t status)
{
    return status == 0x800B010Eu || status == 0x80092013u || status == 0x80092012u;
}

AuthenticodeResult verifyWithRevocationFallback(const AuthenticodeProbe& probe, const QString& path)
{
    AuthenticodeResult online = probe(path, false);
    online.revocation = RevocationCheck::online;
    // Success and every other failure are final here; only an unreachable server leads to the
    // second probe, whose result then replaces the first entirely.
    if (!isRevocationUnreachable(online.status))
        return online;
    AuthenticodeResult cached = probe(path, true);
    cached.revocation = RevocationCheck::cached;
    return cached;
}

QString AuthenticodeResult::text() const
{
    QString out = QStringLiteral("status=0x") + QString::number(status, 16) + QStringLiteral(" signer=") +
                  (signer ? *signer : QStringLiteral("null"));
    if (certificateSha256)
        out += QStringLiteral(" certificate=") + *certificateSha256;
    if (revocation == RevocationCheck::cached)
        out += QStringLiteral(" revocation=cached");
    return out;
}

QString installTag(const std::optional<QString>& appUserModelId)
{
    if (!appUserModelId)
        return QStringLiteral("app");
    QString id = *appUserModelId;
    const QString stem = QStringLiteral("Mardex.Velk.");
    const qsizetype at = id.indexOf(stem);
    if (at >= 0)
        id.remove(at, stem.size());
    // Dots, dashes and spaces are dropped, so what remains can stand in a folder name: "Beta.2"
    // becomes "Beta2".
    QString tag;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_')
            tag.append(c);
    }
    return tag.isEmpty() ? QStringLiteral("app") : tag;
}

QString downloadFolderPrefix(const QString& tag)
{
    // installTag never yields a dash, so the closing one marks the end of the tag: the prefix for
    // "app" does not match a folder made for "app2".
    return QStringLiteral("mardex-update-") + tag + QLatin1Char('-');
}

std::optional<qint64> parseBuildNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The digit test is needed because toLongLong alone would also accept a sign or surrounding
    // blanks, as in "+27".
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // A run of digits too large for 64 bits fails the conversion and gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace ferrolyn
