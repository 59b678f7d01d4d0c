/*
 * Keeps the ticked ids of the companies screen and checks what its dialogs take in.
 * CompanySelection holds one list of ids, which headerOf compares with a page and tapHeader
 * changes through set; prune has to run on fresh rows for the list to lose companies that are gone
 * or approved. The checks are free functions without state, and checkCompanyEdit joins the name,
 * statement and quota rules into one verdict.
 */
#include "features/admin/companies/admin_companies_model.h"

#include <QRegularExpression>

namespace ferrolyn {

void CompanySelection::set(const QString& id, bool ticked)
{
    // The contains test keeps each id in the list once, in the order of ticking.
    if (ticked && !m_ids.contains(id))
        m_ids << id;
    else if (!ticked)
        m_ids.removeAll(id);
}

void CompanySelection::prune(const std::vector<AdminCompany>& rows)
{
    QStringList kept;
    for (const QString& id : m_ids) {
        for (const AdminCompany& c : rows) {
            if (!c.isApproved && c.id == id) {
                kept << id;
                // Stops at the first match, so a company that stands twice in `rows` does not get
                // its id kept twice.
                break;
            }
        }
    }
    m_ids = kept;
}

void CompanySelection::queryChanged(const AdminGridQuery& before, const AdminGridQuery& after)
{
    if (adminGridNeedle(before.search) != adminGridNeedle(after.search))
        m_ids.clear();
}

CompanyHeaderTick CompanySelection::headerOf(const std::vector<AdminCompany>& page) const
{
    int waiting = 0, ticked = 0;
    for (const AdminCompany& c : page) {
        if (c.isApproved)
            continue;
        ++waiting;
        ticked += m_ids.contains(c.id);
    }
    // Tested first, so a page without a waiting company (0 of 0) gives None and not All.
    if (ticked == 0)
        return CompanyHeaderTick::None;
    return ticked == waiting ? CompanyHeaderTick::All : CompanyHeaderTick::Some;
}

void CompanySelection::tapHeader(const std::vector<AdminCompany>& page)
{
    // Read once before the loop, since each set() can change what headerOf returns. With 1 of 3
    // waiting rows ticked the state is Some, so the tap unticks; the next tap ticks all 3.
    const bool add = headerOf(page) == CompanyHeaderTick::None;
    for (const AdminCompany& c : page) {
        if (!c.isApproved)
            set(c.id, add);
    }
}

QString companyBulkQuestion(int count, bool approve)
{
    return QStringLiteral("%1 %2 %3? Do you want to continue ?")
        .arg(approve ? QStringLiteral("Approve") : QStringLiteral("Reject"))
        .arg(count)
        .arg(count == 1 ? QStringLiteral("company") : QStringLiteral("companies"));
}

QString adminTrimmedName(const QString& text)
{
    QString out = text;
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    while (!out.isEmpty() && blank(out.front()))
        out.remove(0, 1);
    while (!out.isEmpty() && blank(out.back()))
        out.chop(1);
    return out;
}

bool adminNameValid(const QString& text)
{
    const QString t = adminTrimmedName(text);
    return !t.isEmpty() && !t.contains(QLatin1Char('<')) && !t.contains(QLatin1Char('>'));
}

bool companyStatementValid(const QString& text)
{
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    if (text.trimmed().isEmpty())
        return true;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString p = part.trimmed();
        // Blank parts are skipped, so a doubled or trailing comma passes.
        if (!p.isEmpty() && !email.match(p).hasMatch())
            return false;
    }
    return true;
}

std::optional<qint64> readCompanyQuota(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Digits alone can still overflow 64 bits, which clears `ok`. "007" reads as 7, "1001" is
    // refused.
    if (!ok || v > kMaxCompanyApiKeyQuota)
        return std::nullopt;
    return v;
}

CompanyEditCheck checkCompanyEdit(const QString& name, const QString& statement, const QString& sandbox,
                                  const QString& prod)
{
    CompanyEditCheck out;
    // Asks whether a value is there, not how large it is: a quota of 0 passes.
    const bool quotas = readCompanyQuota(sandbox) && readCompanyQuota(prod);
    if (!quotas)
        out.quotaMessage = QStringLiteral("A key count is a whole number from 0 to %1.").arg(kMaxCompanyApiKeyQuota);
    out.valid = adminNameValid(name) && companyStatementValid(statement) && quotas;
    return out;
}

QStringList adminCompanySearchTexts(const AdminCompany& company)
{
    return {company.companyName};
}

} // namespace ferrolyn
