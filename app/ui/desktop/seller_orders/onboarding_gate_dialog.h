#pragma once

// Asks a seller for the company address and phone a claim needs, saves them
// to the seller settings, and then lets the claim go on.

#include "core/async/async.h"
#include "core/providers/provider.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrolyn {

// Digits only: "" / "123" / "123-456" / "123-456-7890" (cut to ten digits).
QString formatSellerGatePhone(const QString& text);

class SellerOnboardingGateDialog : public QWidget {
    Q_OBJECT
public:
    explicit SellerOnboardingGateDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* line1() const { return m_line1; }
    QLineEdit* line2() const { return m_line2; }
    QLineEdit* city() const { return m_city; }
    QComboBox* state() const { return m_state; }
    QLineEdit* zip() const { return m_zip; }
    QLineEdit* phone() const { return m_phone; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }
    // The fields marked "required", by key ("line1", "city", "state", "zip", "phone").
    QStringList errorKeys() const { return m_errors.keys(); }
    QString statusText() const;
    // Seconds between "Saved" and `saved`.
    void setSavedPauseMs(int ms) { m_savedPauseMs = ms; }

signals:
    void closeRequested();
    void saved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> save();
    void showErrors();

    QPointer<ProviderContainer> m_container;
    QLineEdit* m_line1 = nullptr;
    QLineEdit* m_line2 = nullptr;
    QLineEdit* m_city = nullptr;
    QComboBox* m_state = nullptr;
    QLineEdit* m_zip = nullptr;
    QLineEdit* m_phone = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
    QMap<QString, QWidget*> m_fields;
    QMap<QString, QString> m_errors;
    bool m_saving = false;
    int m_savedPauseMs = 2000;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
