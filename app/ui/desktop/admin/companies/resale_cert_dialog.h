#pragma once

// A company's resale certificates: tiles by state with download and delete,
// a search by state, the US map coloured by status, and the add face that
// uploads one file for several states.

#include "features/admin/companies/admin_companies_service.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/desktop/admin/companies/us_state_map.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QCheckBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ferrolyn {

class AdminDatePickerField;
class AdminDialogButton;
class TextController;

// The certificates whose state's name or code holds the query (trimmed, any
// case); all of them for an empty query; unlisted states drop out then.
std::vector<const AdminResaleCert*> filterResaleCerts(const std::vector<AdminResaleCert>& certs,
                                                      const QHash<qint64, const StateRef*>& states, const QString& query);
// Status by state code: expired, else active; the last certificate of a state decides.
QHash<QString, UsStateStatus> resaleCertMapStatuses(const std::vector<AdminResaleCert>& certs,
                                                    const QHash<qint64, const StateRef*>& states);
QString resaleCertContentType(const QString& fileName);

class ResaleCertDialogBody : public QWidget {
    Q_OBJECT
public:
    ResaleCertDialogBody(AdminCompaniesService service, AdminCompany company, QList<StateRef> states,
                         QWidget* parent = nullptr);

    void reload();
    void showAdd();
    void showList();
    bool showingAdd() const;
    const std::vector<AdminResaleCert>& certificates() const { return m_certs; }
    UsStateMap* map() const { return m_map; }
    TextController* search() const { return m_search; }
    // Tiles shown now, by certificate id.
    QWidget* tileOf(const QString& certId) const;
    QLabel* emptyText() const { return m_empty; }

    // The add face.
    QPushButton* stateChip(qint64 stateId) const;
    void setPickedFile(const QByteArray& bytes, const QString& name);
    void setExpiry(const std::optional<QDate>& date);
    QCheckBox* neverExpires() const { return m_never; }
    AdminDialogButton* submitButton() const { return m_submit; }
    bool canSubmit() const;
    void submit();

    void download(const AdminResaleCert& cert);
    void confirmDelete(const AdminResaleCert& cert);
    void setOnClose(std::function<void()> close) { m_close = std::move(close); }

private:
    void rebuildTiles();
    void rebuildChips();
    void refreshSubmit();
    QString stateName(qint64 id) const;

    AdminCompaniesService m_service;
    AdminCompany m_company;
    QList<StateRef> m_states;
    QHash<qint64, const StateRef*> m_stateById;
    std::vector<AdminResaleCert> m_certs;
    int m_generation = 0;
    QStackedWidget* m_faces = nullptr;
    TextController* m_search = nullptr;
    QWidget* m_tiles = nullptr;
    QLabel* m_empty = nullptr;
    UsStateMap* m_map = nullptr;
    QWidget* m_chips = nullptr;
    QList<qint64> m_selected;
    std::optional<std::pair<QByteArray, QString>> m_file;
    std::optional<QDate> m_expiry;
    QLabel* m_fileName = nullptr;
    AdminDatePickerField* m_date = nullptr;
    QCheckBox* m_never = nullptr;
    AdminDialogButton* m_submit = nullptr;
    bool m_submitting = false;
    std::function<void()> m_close;
};

// Shows the dialog for `company` (a click outside closes it).
void openResaleCertDialog(QWidget* context, AdminCompaniesService service, const AdminCompany& company,
                          QList<StateRef> states);

} // namespace ferrolyn
