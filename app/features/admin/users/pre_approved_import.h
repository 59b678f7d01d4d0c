#pragma once

// Reading pre-approved addresses from a file and holding the rows of the add
// dialog. A file (CSV, or an .xlsx workbook through `setPreApprovedXlsxReader`)
// becomes a header row and data rows; the admin maps two of its columns onto
// Email and Cohort; the mapped cells become the dialog's rows. The row table
// keeps each row's validity and running counts, so an edit re-checks one row
// and Save's state is known at once however many rows there are.

#include "features/admin/frame/admin_service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

// A file above this size is refused before it is read.
inline constexpr qint64 kPreApprovedMaxFileBytes = 5 * 1024 * 1024;
// An .xlsx workbook whose parts unzip to more than this is refused.
inline constexpr qint64 kPreApprovedMaxUnzippedBytes = 40 * 1024 * 1024;
// More data rows than this are refused (the dialog is for short lists).
inline constexpr int kPreApprovedMaxRows = 20000;

// Trims leading and trailing Unicode white space, the byte-order mark included.
QString adminTrimmed(const QString& text);

// Names typed into the admin forms may not hold "<" or ">".
bool adminHasAngleBrackets(const QString& text);

// "^[^\s@]+@[^\s@]+\.[^\s@]{2,}$" with the ECMAScript white-space set.
bool adminEmailPatternMatches(const QString& text);

// The cells of one CSV line (comma separated, double quotes, each cell trimmed).
QStringList parsePreApprovedCsvLine(const QString& line);

struct PreApprovedParsedFile {
    QStringList headers;
    std::vector<QStringList> rows; // each exactly as long as `headers`
};

// The outcome of reading a file: the parsed file, or nothing with an
// optional refusal text (a too-large file); nothing without a refusal means
// the file holds no usable rows or could not be read.
struct PreApprovedFileRead {
    std::optional<PreApprovedParsedFile> file;
    QString refusal;
};

// Reads the first sheet of an .xlsx workbook into rows of cell texts, or
// throws. `maxUnzippedBytes` caps the unzipped size of what it reads. The
// default reads through XlsxReader; an empty reader restores it (tests).
using PreApprovedXlsxReader =
    std::function<std::vector<QStringList>(const QByteArray& bytes, qint64 maxUnzippedBytes)>;
void setPreApprovedXlsxReader(PreApprovedXlsxReader reader);

// Thrown by an xlsx reader for a workbook above the unzipped cap.
struct PreApprovedTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `extension` lower-cased without the dot ("csv" or "xlsx").
PreApprovedFileRead readPreApprovedFile(const QByteArray& bytes, const QString& extension);
QString preApprovedTooLargeText();

// The mapping of file columns onto the two required fields.
class PreApprovedHeaderMapping {
public:
    // Headers named "email" and "cohort" (trimmed, any case) start in their slots.
    explicit PreApprovedHeaderMapping(QStringList headers);

    enum class Slot { Email, Cohort };
    void assign(Slot slot, const QString& header);
    void clear(Slot slot);

    const QStringList& available() const { return m_available; }
    const std::optional<QString>& slot(Slot slot) const { return slot == Slot::Email ? m_email : m_cohort; }
    bool complete() const { return m_email && m_cohort; }
    // Indexes of the first headers equal to the slots' texts; requires complete().
    int emailColumn() const { return int(m_headers.indexOf(*m_email)); }
    int cohortColumn() const { return int(m_headers.indexOf(*m_cohort)); }

private:
    QStringList m_headers;
    QStringList m_available;
    std::optional<QString> m_email;
    std::optional<QString> m_cohort;
};

struct PreApprovedRow {
    QString text;
    std::optional<QString> cohort;
    bool cohortInvalid = false; // the file named a cohort that does not exist
    bool alreadyApproved = false; // the server refused the address as pre-approved already

    bool isEmpty() const { return adminTrimmed(text).isEmpty(); }
    bool isValid() const { return adminEmailPatternMatches(adminTrimmed(text)); }
    bool isError() const { return !isEmpty() && !isValid(); }
    bool hasAnyError() const { return isError() || cohortInvalid || alreadyApproved; }
};

// The rows of the add dialog. Never empty: one empty row at start and
// whenever the last row goes.
class PreApprovedRows {
public:
    PreApprovedRows();

    int size() const { return int(m_rows.size()); }
    const PreApprovedRow& row(int index) const { return m_rows[std::size_t(index)].row; }
    bool isValid(int index) const { return m_rows[std::size_t(index)].valid; }
    bool hasAnyError(int index) const { return m_rows[std::size_t(index)].anyError; }

    // A new text clears the row's already-approved mark.
    void setText(int index, const QString& text);
    void setCohort(int index, const QString& cohort);
    void append();
    void remove(int index);
    void clear();
    void replace(std::vector<PreApprovedRow> rows);

    // Marks the rows whose address (trimmed, any letter case) is one of
    // `addresses`; returns how many rows it marked.
    int markAlreadyApproved(const QStringList& addresses);

    // Every row holds a valid address, no row still carries a cohort the
    // file named that does not exist, and none is marked already approved.
    bool canSubmit() const;
    int invalidCohortCount() const { return m_invalidCohorts; }
    int alreadyApprovedCount() const { return m_alreadyApproved; }
    int errorRowCount() const { return m_errorRows; }
    bool rowsHaveData() const;
    // Indexes of the rows shown: all, or those with an error.
    std::vector<int> visible(bool onlyErrors) const;
    // The submission: trimmed addresses with their cohorts, in order.
    std::vector<AdminPreApprovedEntry> submission() const;

private:
    struct Entry {
        PreApprovedRow row;
        bool valid = false;
        bool anyError = false;
        bool invalidCohort = false;
        bool alreadyApproved = false;
    };
    void count(const Entry& e, int sign);
    Entry make(PreApprovedRow row) const;
    void replaceEntry(int index, PreApprovedRow row);

    std::vector<Entry> m_rows;
    int m_valid = 0;
    int m_errorRows = 0;
    int m_invalidCohorts = 0;
    int m_alreadyApproved = 0;
};

// The rows of a mapped file: blank rows and repeated addresses (any case)
// skipped; a cohort equal to one of `cohortNames` is taken, any other
// non-empty cohort marks the row.
std::vector<PreApprovedRow> preApprovedRowsFromFile(const PreApprovedParsedFile& file, int emailColumn,
                                                    int cohortColumn, const QStringList& cohortNames);

} // namespace ferrolyn
