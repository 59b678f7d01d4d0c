#pragma once

// The columns of the payment screen: one per fixed payee (its amounts, an
// optional blocked-payee banner, the tax picture of the sales-tax column and
// the payment form) and the ad-hoc column with its searchable payee picker.
// The screen owns the decisions; the columns lay out and report edits.

#include "core/config/client_config.h"
#include "features/admin/payments/make_a_payment_service.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QVBoxLayout;

namespace ferrolyn {

class AdminDialogButton;
class AdminTextLabel;
class FocusHandle;
class FormInputField;
class TextController;

// One amount row of a payee column.
struct MakeAPaymentMoneyRow {
    QString label;
    QString value;
    bool negative = false;
    bool striped = false;
    bool bordered = false;
};

// "$ " + the admin money text, "-" without a value.
MakeAPaymentMoneyRow makeAPaymentMoneyRow(const QString& label, std::optional<double> value, bool striped = false,
                                          bool bordered = false);
// A row of text, "-" without one.
MakeAPaymentMoneyRow makeAPaymentTextRow(const QString& label, const std::optional<QString>& value);

// The tax picture of the sales-tax column on the image CDN ("imgix" →
// "base_url" of the client settings); none without that setting.
std::optional<QUrl> makeAPaymentTaxArtUrl(const ClientConfig& client);

// One text field of a column. A note has no line field: its box is `note`.
struct MakeAPaymentField {
    TextController* text = nullptr;
    FocusHandle* focus = nullptr;
    FormInputField* input = nullptr;
    QPlainTextEdit* note = nullptr;
};

// The rows section: paints the tax picture behind its content when it has one.
class MakeAPaymentRowsSection : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setPicture(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class MakeAPaymentPayeeColumn : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString method;
        QString title;
        QColor accent;
        bool withEmail = false;
        bool highlightInvoice = false;
        bool showTaxArt = false;
    };
    explicit MakeAPaymentPayeeColumn(Look look, QWidget* parent = nullptr);

    const QString& method() const { return m_look.method; }
    void setTitle(const QString& title);
    void setRows(const std::vector<MakeAPaymentMoneyRow>& rows);
    // The seller's routing and account rows; none: two blank rows.
    void setBankRows(const std::optional<MakeAPaymentMoneyRow>& routing, const std::optional<MakeAPaymentMoneyRow>& account);
    // The banner over a blocked payee, or none.
    void setBlocked(const std::optional<QString>& message);
    void setNoTaxesDue(bool noTaxesDue);
    void setTaxPicture(const QImage& image);
    void setLocked(bool locked);
    void setBalanceDue(std::optional<double> balance);
    void setBusy(bool busy, bool anyInFlight);
    void resetFields(const QString& descriptor, const QString& email);
    void setEmailError(const std::optional<QString>& error);

    MakeAPaymentField amount, invoice, descriptor, note, email;
    AdminDialogButton* submitButton() const { return m_submit; }
    AdminDialogButton* bannerYes() const { return m_bannerYes; }
    AdminTextLabel* problemLine() const { return m_problem; }
    AdminTextLabel* emailErrorLine() const { return m_emailError; }
    QWidget* taxArea() const { return m_taxArea; }
    AdminTextLabel* noTaxesDueLabel() const { return m_noTaxes; }
    QString rowValue(const QString& label) const;
    // The labels of the form rows, top to bottom.
    QStringList fieldLabels() const;

signals:
    void submitRequested();
    void invoiceEdited(const QString& text);
    void descriptorEdited();
    void overlayConfirmed();

private:
    void refreshButton();
    void fillRows(QVBoxLayout* layout, const std::vector<MakeAPaymentMoneyRow>& rows);

    Look m_look;
    AdminTextLabel* m_title = nullptr;
    MakeAPaymentRowsSection* m_section = nullptr;
    QWidget* m_banner = nullptr;
    AdminTextLabel* m_bannerText = nullptr;
    AdminDialogButton* m_bannerYes = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_taxArea = nullptr;
    AdminTextLabel* m_noTaxes = nullptr;
    QVBoxLayout* m_bankRows = nullptr;
    AdminTextLabel* m_problem = nullptr;
    AdminTextLabel* m_emailError = nullptr;
    AdminDialogButton* m_submit = nullptr;
    QStringList m_fieldLabels;
    std::optional<double> m_balance = 0;
    bool m_blocked = false;
    bool m_locked = false;
    bool m_busy = false;
    bool m_anyInFlight = false;
    bool m_resetting = false;
};

// The ad-hoc payee picker: a search over the payees with the PO's own
// seller under "Current Seller" and the rest under "All Sellers".
class MakeAPaymentPayeePicker : public QWidget {
    Q_OBJECT
public:
    explicit MakeAPaymentPayeePicker(std::function<void(const std::optional<MakeAPaymentAdhocSeller>&)> onChosen,
                                     QWidget* parent = nullptr);
    ~MakeAPaymentPayeePicker() override;

    void setPayees(std::vector<MakeAPaymentAdhocSeller> payees, bool loading);
    // A new choice gives a fresh field holding its label (empty for none).
    void setChosen(const std::optional<MakeAPaymentAdhocSeller>& payee);
    void setHasError(bool hasError);

    FormInputField* input() const { return m_input; }
    TextController* text() const { return m_text; }
    bool popupShown() const;
    // The popup's lines as shown: headings, and each option's two lines joined by "\n".
    QStringList shownLines() const;
    // Takes the shown option at `index` (headings not counted).
    void chooseShown(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited();
    void showMatches();
    void placePopup();

    std::function<void(const std::optional<MakeAPaymentAdhocSeller>&)> m_onChosen;
    std::vector<MakeAPaymentAdhocSeller> m_payees;
    std::vector<MakeAPaymentAdhocSeller> m_shown;
    std::optional<MakeAPaymentAdhocSeller> m_chosen;
    bool m_loading = false;
    bool m_syncing = false;
    TextController* m_text = nullptr;
    FocusHandle* m_focus = nullptr;
    FormInputField* m_input = nullptr;
    QPointer<QListWidget> m_popup;
};

class MakeAPaymentAdhocColumn : public QWidget {
    Q_OBJECT
public:
    explicit MakeAPaymentAdhocColumn(std::function<void(const std::optional<MakeAPaymentAdhocSeller>&)> onChosen,
                                     QWidget* parent = nullptr);

    void setSellerError(const std::optional<QString>& error);
    void setEmailError(const std::optional<QString>& error);
    void setTotalPaidToAdhoc(double total);
    void setDefaultBuyer(bool on);
    bool defaultBuyer() const;

    MakeAPaymentPayeePicker* picker() const { return m_picker; }
    MakeAPaymentField account, routing, amount, invoice, descriptor, note, email;
    AdminDialogButton* submitButton() const { return m_submit; }
    AdminDialogButton* createAccountButton() const { return m_create; }
    QWidget* defaultBuyerRow() const { return m_defaultBuyerRow; }
    AdminTextLabel* emailErrorLine() const { return m_emailError; }
    AdminTextLabel* totalPaidLabel() const { return m_totalPaid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MakeAPaymentPayeePicker* m_picker = nullptr;
    AdminTextLabel* m_sellerError = nullptr;
    AdminTextLabel* m_emailError = nullptr;
    AdminTextLabel* m_totalPaid = nullptr;
    QCheckBox* m_defaultBuyer = nullptr;
    QWidget* m_defaultBuyerRow = nullptr;
    AdminDialogButton* m_submit = nullptr;
    AdminDialogButton* m_create = nullptr;
};

} // namespace ferrolyn
