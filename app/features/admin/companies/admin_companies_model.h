#pragma once

// The rules of the companies screen that hold no widget: the ticked waiting
// companies, the edit and add dialogs' checks, and the bulk question.

#include "features/admin/companies/admin_companies_service.h"
#include "features/admin/frame/admin_grid.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class CompanyHeaderTick { None, Some, All };

// Waiting companies ticked for a bulk action. Ticks live across pages of one
// search; a new search text drops them, so a bulk action never reaches rows
// the admin can no longer see in the list.
class CompanySelection {
public:
    const QStringList& ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    bool contains(const QString& id) const { return m_ids.contains(id); }
    void set(const QString& id, bool ticked);
    void clear() { m_ids.clear(); }
    // Keeps only ids of waiting companies in `rows`.
    void prune(const std::vector<AdminCompany>& rows);
    // A query change: a changed search text (trimmed, any case) clears.
    void queryChanged(const AdminGridQuery& before, const AdminGridQuery& after);

    // The header box of a page, and a tap on it.
    CompanyHeaderTick headerOf(const std::vector<AdminCompany>& page) const;
    void tapHeader(const std::vector<AdminCompany>& page);

private:
    QStringList m_ids;
};

// "Approve 3 companies?" / "Reject 1 company?" followed by the question.
QString companyBulkQuestion(int count, bool approve);

// Trimmed with U+FEFF too; empty and "<" or ">" fail.
QString adminTrimmedName(const QString& text);
bool adminNameValid(const QString& text);
// Empty or a comma list of addresses.
bool companyStatementValid(const QString& text);
// A quota text of digits: empty reads as 0; anything that does not read as a
// whole number from 0 to kMaxCompanyApiKeyQuota is refused (no value).
inline constexpr qint64 kMaxCompanyApiKeyQuota = 1000;
std::optional<qint64> readCompanyQuota(const QString& text);

struct CompanyEditCheck {
    bool valid = false;
    QString quotaMessage; // why a quota is refused, empty otherwise
};
CompanyEditCheck checkCompanyEdit(const QString& name, const QString& statement, const QString& sandbox,
                                  const QString& prod);

// The search texts of the companies grid.
QStringList adminCompanySearchTexts(const AdminCompany& company);

} // namespace ferrolyn
