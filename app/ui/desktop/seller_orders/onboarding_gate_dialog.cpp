#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"

#include "core/common/app_dialog.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/seller_settings/seller_settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include "ui/desktop/seller_orders/claim_dialogs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace onboarding_gate_detail {
const QString kField = QStringLiteral(
    "QLineEdit, QComboBox { background: #24262D; color: white; border: 1px solid #4A4C55; border-radius: 6px;"
    " padding: 0 10px; min-height: 40px; } QLineEdit[error=\"true\"], QComboBox[error=\"true\"] {"
    " border-color: #FF5A5A; }");

QString digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}
} // namespace onboarding_gate_detail

QString formatSellerGatePhone(const QString& text)
{
    const QString d = onboarding_gate_detail::digitsOf(text).left(10);
    if (d.size() <= 3)
        return d;
    if (d.size() <= 6)
        return d.left(3) + QLatin1Char('-') + d.mid(3);
    return d.left(3) + QLatin1Char('-') + d.mid(3, 3) + QLatin1Char('-') + d.mid(6);
}

SellerOnboardingGateDialog::SellerOnboardingGateDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
{
    using namespace onboarding_gate_detail;
    setFixedWidth(757);
    setAccessibleName(QStringLiteral("Seller onboarding reminder. WE NEED A LITTLE MORE INFO..."));
    setStyleSheet(kField + QStringLiteral(" QLabel { color: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 36, 40, 28);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("WE NEED A LITTLE MORE INFO..."), this);
    title->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 800;"));
    column->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("We are missing some information required to process this order. Please "
                                            "fill out the fields below to enable your ability to claim orders."),
                             this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    const SellerSettingsModel settings = container.read(sellerSettingsProvider).state();
    const CompanyAddressValue& a = settings.company.address;
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(24);
    auto edit = [this](const QString& text, const QString& hint, const QString& accessible) {
        auto* e = new QLineEdit(text, this);
        e->setPlaceholderText(hint);
        e->setAccessibleName(accessible);
        return e;
    };
    m_line1 = edit(a.line1, QStringLiteral("Address line 1"), QStringLiteral("Company address line 1"));
    m_line2 = edit(a.line2, QStringLiteral("Address line 2"), QStringLiteral("Company address line 2"));
    m_city = edit(a.city, QStringLiteral("City"), QStringLiteral("City"));
    m_state = new QComboBox(this);
    m_state->setAccessibleName(QStringLiteral("State"));
    m_state->addItem(QString());
    for (const StateRef& s : container.read(refStatesProvider).state())
        m_state->addItem(s.code);
    m_state->setCurrentIndex(std::max(0, m_state->findText(a.stateCode)));
    m_zip = edit(a.zip, QStringLiteral("Zip"), QStringLiteral("Zip"));
    auto* address = new QWidget(this);
    auto* addressColumn = new QVBoxLayout(address);
    addressColumn->setContentsMargins(0, 0, 0, 0);
    addressColumn->setSpacing(8);
    addressColumn->addWidget(m_line1);
    addressColumn->addWidget(m_line2);
    auto* cityRow = new QHBoxLayout;
    cityRow->addWidget(m_city, 2);
    cityRow->addWidget(m_state, 1);
    cityRow->addWidget(m_zip, 1);
    addressColumn->addLayout(cityRow);
    form->addRow(QStringLiteral("Company Address"), address);
    m_phone = edit(formatSellerGatePhone(settings.user.phone), QStringLiteral("Phone number"),
                   QStringLiteral("Your Phone Number"));
    connect(m_phone, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString formatted = formatSellerGatePhone(text);
        if (formatted != text) {
            m_phone->setText(formatted);
            m_phone->setCursorPosition(int(formatted.size()));
        }
    });
    form->addRow(QStringLiteral("Your Phone Number"), m_phone);
    column->addLayout(form);
    m_fields = {{QStringLiteral("line1"), m_line1}, {QStringLiteral("city"), m_city},
                {QStringLiteral("state"), m_state}, {QStringLiteral("zip"), m_zip},
                {QStringLiteral("phone"), m_phone}};

    auto* note = new QLabel(QStringLiteral("All remaining profile details are found in your Settings, accessed by the "
                                           "gear icon in the header."),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #C9CBD2;"));
    column->addWidget(note);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_status = new QLabel(this);
    bottom->addWidget(m_status);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setFixedSize(140, 40);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 20px; color: white; font-weight: 700;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1E6BFF, stop:1 #32CCFF); }"
        " QPushButton:disabled { color: rgba(255,255,255,180); }"));
    connect(m_save, &QPushButton::clicked, this, [this] { launchDetached(QStringLiteral("seller.gate"), save()); });
    bottom->addWidget(m_save);
    column->addLayout(bottom);

    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setAccessibleName(QStringLiteral("Close dialog"));
    m_close->setFixedSize(24, 24);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                          " color: rgba(255,255,255,128); } QPushButton:hover { color: white; }"));
    m_close->move(757 - 24 - 20, 20);
    connect(m_close, &QPushButton::clicked, this, &SellerOnboardingGateDialog::closeRequested);
    adjustSize();
}

QString SellerOnboardingGateDialog::statusText() const { return m_status->text(); }

void SellerOnboardingGateDialog::showErrors()
{
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        QWidget* field = it.value();
        field->setProperty("error", m_errors.contains(it.key()));
        field->setToolTip(m_errors.value(it.key()));
        field->style()->unpolish(field);
        field->style()->polish(field);
    }
}

QCoro::Task<void> SellerOnboardingGateDialog::save()
{
    if (m_saving || !m_container)
        co_return;
    const QString phone = onboarding_gate_detail::digitsOf(m_phone->text());
    const QString stateCode = m_state->currentText().trimmed();
    m_errors.clear();
    const QString required = QStringLiteral("required");
    if (m_line1->text().trimmed().isEmpty())
        m_errors.insert(QStringLiteral("line1"), required);
    if (m_city->text().trimmed().isEmpty())
        m_errors.insert(QStringLiteral("city"), required);
    if (stateCode.isEmpty())
        m_errors.insert(QStringLiteral("state"), required);
    if (m_zip->text().trimmed().isEmpty())
        m_errors.insert(QStringLiteral("zip"), required);
    if (phone.size() < 10)
        m_errors.insert(QStringLiteral("phone"), required);
    showErrors();
    if (!m_errors.isEmpty())
        co_return;

    const SellerSettingsModel stored = m_container->read(sellerSettingsProvider).state();
    CompanyAddressValue address;
    address.line1 = m_line1->text();
    address.line2 = m_line2->text();
    address.city = m_city->text();
    address.zip = m_zip->text();
    address.stateCode = stateCode;
    address.stateId = seller::resolveStateId(stored.company.address, stateCode, m_container->read(refStatesProvider).state());

    m_saving = true;
    m_save->setEnabled(false);
    m_save->setText(QStringLiteral("Saving\u2026"));
    m_status->setStyleSheet(QStringLiteral("color: #32CCFF;"));
    m_status->setText(QStringLiteral("Saving\u2026"));
    const AliveGuard alive = m_lifetime.guard();
    m_container->read(sellerOnboardingGateErrorProvider).set(std::nullopt);
    const bool ok = co_await m_container->read(sellerSettingsProvider).saveOnboardingGate(address, phone);
    if (!alive || !m_container)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    m_save->setText(QStringLiteral("Save"));
    if (!ok) {
        m_status->clear();
        std::vector<AppDialogAction<bool>> actions;
        actions.push_back(AppDialogAction<bool>{QString::fromLatin1("Ok"), true});
        const std::optional<QString> held = m_container->read(sellerOnboardingGateErrorProvider).state();
        const QString message = held ? *held : QString::fromLatin1("Something went wrong. Please try again in sometime");
        co_await showAppDialog<bool>(this, std::move(actions), message, AppDialogStatus::error);
        co_return;
    }
    m_status->setStyleSheet(QStringLiteral("color: #32FF6C;"));
    m_status->setText(QStringLiteral("Saved"));
    QPointer<SellerOnboardingGateDialog> self = this;
    QTimer::singleShot(m_savedPauseMs, this, [self] {
        if (self && self->isVisible())
            emit self->saved();
    });
}

void SellerOnboardingGateDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, 16); }

} // namespace ferrolyn
