/*
 * Builds the form that creates a tenant, collects it and sends it to the service. A string key
 * ties the parts together: the builders register a text controller, an input and a message label
 * under it, data() reads values back by the same key, and validation messages find their label
 * through it. Picked files are held as bytes in m_files, apart from the text. submit() takes a
 * snapshot, validates it, and only then provisions in a coroutine that watches for the form being
 * destroyed. On success the done callback closes the dialog; on failure the form stays filled for
 * another try.
 */
#include "ui/desktop/admin/companies/tenant_form_dialog.h"

#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace tenant_form_detail_ui {

QLabel* noteLabel(const QString& text, QWidget* parent)
{
    const AppTokens& t = AppTokens::dark();
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel{color:%1;border:1px solid %2;border-radius:6px;padding:8px;font-size:12px;}")
                         .arg(t.textMuted.name(), t.textMuted.darker(160).name()));
    return l;
}

// Gives the widgets equal stretch so they share the width evenly. Top alignment keeps the inputs
// level when an error message makes one field taller than its neighbour. Adding a widget to the
// layout also moves it under w, so fields may be created with another parent first.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> fields)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    for (QWidget* f : fields)
        h->addWidget(f, 1, Qt::AlignTop);
    return w;
}

// The first matching test wins, and images is looked at only for an empty list. A list of html and
// htm gives the HTML wording, csv alone would give "Choose a .csv file", and an empty list with
// images set gives the PNG or JPG wording.
QString placeholderFor(const QStringList& extensions, bool images)
{
    if (!extensions.isEmpty()) {
        if (extensions.contains(QLatin1String("svg")))
            return QStringLiteral("Choose an SVG file");
        if (extensions.contains(QLatin1String("pdf")))
            return QStringLiteral("Choose a PDF");
        if (extensions.contains(QLatin1String("html")))
            return QStringLiteral("Choose an HTML file");
        return QStringLiteral("Choose a .") + extensions.first() + QStringLiteral(" file");
    }
    return images ? QStringLiteral("Choose a PNG or JPG") : QStringLiteral("Choose a file");
}

} // namespace tenant_form_detail_ui

using namespace tenant_form_detail_ui;

// The members are filled before build() runs, which matters because the banner is written from
// m_environment. No input on the form edits that value.
TenantFormBody::TenantFormBody(AdminCompaniesService service, QString environment, QString sealingKey, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)), m_environment(std::move(environment)), m_sealingKey(std::move(sealingKey))
{
    setObjectName(QStringLiteral("tenantFormBody"));
    build();
}

// Makes 40 characters, each picked with the operating system's random source. The bound of 62 is
// the alphabet's length (26 + 26 + 10), so the index runs from 0 to 61; changing the alphabet
// means changing the bound with it.
QString TenantFormBody::randomKey()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString out;
    for (int i = 0; i < 40; ++i)
        out += alphabet[int(QRandomGenerator::system()->bounded(62u))];
    return out;
}

// Builds caption, help mark, input and message label as one widget, and registers controller,
// input and label under key. The key must be unique, as a second use would replace the first in
// the maps, and must be spelled the way data() and the validation spell it. The optional flag only
// adds text to the caption; whether a value is required is decided by validate().
QWidget* TenantFormBody::field(const QString& label, const QString& key, const QString& hint, const QString& help,
                               bool optional, bool obscure)
{
    const AppTokens& t = AppTokens::dark();
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* head = new QWidget(w);
    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label + (optional ? QStringLiteral(" (optional)") : QString()), head);
    caption->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    auto* info = new QLabel(QStringLiteral("?"), head);
    info->setStyleSheet(QStringLiteral("color:%1;border:1px solid %1;border-radius:7px;padding:0 4px;font-size:10px;").arg(t.textMuted.name()));
    info->setToolTip(help);
    info->setToolTipDuration(12000);
    // Without this a screen reader would have only the question mark to announce.
    info->setAccessibleName(QStringLiteral("About ") + label);
    h->addWidget(caption);
    h->addWidget(info);
    h->addStretch(1);
    v->addWidget(head);
    auto* controller = new TextController(w);
    m_text.insert(key, controller);
    FormInputOptions options;
    options.hint = hint;
    options.obscure = obscure;
    auto* input = new FormInputField(controller, new FocusHandle(w), options, w);
    input->setObjectName(QStringLiteral("tenantField:") + key);
    m_inputs.insert(key, input);
    v->addWidget(input);
    auto* message = new QLabel(w);
    message->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(t.danger.name()));
    // Stays hidden until showMessages() has text for this key, so a field without an error takes
    // up no extra room.
    message->hide();
    m_messageLabels.insert(key, message);
    v->addWidget(message);
    return w;
}

// Starts from an ordinary field and turns it into a display for the picked file's name, with a
// button that does the choosing. The controller is moved, not copied, so for emailLogo the name is
// found under file:emailLogo and the plain key has no text entry. The bytes go into m_files under
// the plain key.
QWidget* TenantFormBody::fileField(const QString& label, const QString& key, const QString& help,
                                   const QStringList& extensions, bool images, bool optional)
{
    QWidget* w = field(label, key, placeholderFor(extensions, images), help, optional);
    // The shown name lives under "file:" + key; a tap anywhere picks a file.
    m_text.insert(QStringLiteral("file:") + key, m_text.take(key));
    auto* choose = new QToolButton(w);
    choose->setObjectName(QStringLiteral("tenantChoose:") + key);
    choose->setText(QStringLiteral("\u2B06 Choose"));
    choose->setAutoRaise(true);
    w->layout()->addWidget(choose);
    connect(choose, &QToolButton::clicked, this, [this, key, extensions, images] { pick(key, extensions, images); });
    // Typing is blocked because a typed name would have no bytes behind it; setFile() still
    // changes the text through the controller.
    m_inputs.value(key)->setEnabled(false);
    return w;
}

// Wraps a group of fields under a header that folds it. The title doubles as the key in
// m_sectionBodies and m_open and as part of the header's object name, so two sections must not
// share one.
QWidget* TenantFormBody::section(const QString& title, const std::function<void(QVBoxLayout*)>& fill, bool open)
{
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 8, 0, 8);
    auto* header = new QToolButton(w);
    header->setObjectName(QStringLiteral("tenantSection:") + title);
    header->setText(title);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    header->setAutoRaise(true);
    header->setStyleSheet(QStringLiteral("font-weight:600;"));
    v->addWidget(header);
    auto* body = new QWidget(w);
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(0, 4, 0, 0);
    bv->setSpacing(10);
    // Runs at once even for a section that starts closed, so its fields are registered before
    // data(), setFile() or showMessages() can look them up.
    fill(bv);
    // Folding only hides the body; values typed in it are kept and still submitted.
    body->setVisible(open);
    v->addWidget(body);
    m_sectionBodies.insert(title, body);
    m_open.insert(title, open);
    connect(header, &QToolButton::clicked, this, [this, title, header] {
        Q_UNUSED(header);
        // The header flips the recorded state, not the widget's visibility, which would also read
        // false while a parent is hidden.
        setSectionOpen(title, !m_open.value(title));
    });
    return w;
}

// Keeps the flag, the body and the arrow in step, for clicks on the header and for calls from code
// alike. A title that matches no section changes nothing on screen.
void TenantFormBody::setSectionOpen(const QString& title, bool open)
{
    m_open.insert(title, open);
    if (QWidget* body = m_sectionBodies.value(title))
        body->setVisible(open);
    if (auto* header = findChild<QToolButton*>(QStringLiteral("tenantSection:") + title))
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

// Creates the whole form once, and the order of the calls is the order on screen: banner,
// sections, server error, buttons. The callbacks passed to section() run immediately, so nothing
// is left to be built when the constructor returns.
void TenantFormBody::build()
{
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The label holds rich text, so the environment name is escaped before it goes in.
    // Upper-casing comes first, since it would otherwise also alter the letters inside the escape
    // sequences.
    auto* banner = new QLabel(QStringLiteral("This tenant will be created in <b style=\"color:%1\">%2</b> — the environment this admin app is connected to. "
                                             "It is not a choice, and it is what every generated app link will carry as e=.")
                                  .arg(t.warning.name(), m_environment.toUpper().toHtmlEscaped()),
                              this);
    banner->setObjectName(QStringLiteral("tenantEnvBanner"));
    banner->setWordWrap(true);
    layout->addWidget(banner);
    layout->addWidget(noteLabel(QStringLiteral("Provisions a real tenant and creates a real Supabase Auth account for the admin user below. "
                                               "There is no delete endpoint — removing a tenant is a manual script."), this));

    layout->addWidget(section(QStringLiteral("Basics"), [this](QVBoxLayout* s) {
        s->addWidget(row(this, {field(QStringLiteral("Slug"), QStringLiteral("slug"), QStringLiteral("contoso-supply"),
                                      QStringLiteral("The tenant's permanent identifier. Becomes its database schema (t_<slug>) and its storage folder, so it cannot be changed afterwards. Also goes into every generated app link as t=<slug>. Lowercase kebab-case, max 63 chars; mardex and template are reserved."), false),
                                field(QStringLiteral("Display name"), QStringLiteral("name"), QStringLiteral("Contoso Supply"),
                                      QStringLiteral("The tenant's human-readable name, up to 255 characters. Shown in the app and in the tenants list."), false)}));
    }, true));

    // Two kinds of picker are set up here: the PDF logo names svg as its extension, while the
    // other logos pass an empty list with images set to true, which also selects the PNG or JPG
    // placeholder.
    layout->addWidget(section(QStringLiteral("Branding"), [this](QVBoxLayout* s) {
        s->addWidget(row(this, {field(QStringLiteral("Network company"), QStringLiteral("networkCompany"), QStringLiteral("Contoso Supply"),
                                      QStringLiteral("The company name email templates render as {{networkCompany}}."), false),
                                field(QStringLiteral("Support email"), QStringLiteral("supportEmail"), QStringLiteral("support@contoso-supply.com"),
                                      QStringLiteral("The support address this tenant's own users are shown."), false)}));
        s->addWidget(field(QStringLiteral("Footer address"), QStringLiteral("footerAddress"), QStringLiteral("100 Main St, Springfield, IL 62701"),
                           QStringLiteral("Postal address printed in email footers. Leave blank to omit it."), true));
        s->addWidget(row(this, {fileField(QStringLiteral("PDF logo (SVG) — required"), QStringLiteral("pdfLogoSvg"),
                                          QStringLiteral("Used by the PDF renderer for order and claim PDFs. No fallback if missing. Must be SVG."), {QStringLiteral("svg")}, false, false),
                                fileField(QStringLiteral("Email logo (PNG) — required"), QStringLiteral("emailLogo"),
                                          QStringLiteral("The main <img> in every outbound email template. Also the fallback for the admin and footer logos below."), {}, true, false)}));
        s->addWidget(row(this, {fileField(QStringLiteral("Widget logo (PNG) — required"), QStringLiteral("widgetLogo"),
                                          QStringLiteral("Uploaded to tenant-assets/<slug>/app/logo.png, which is the object the app header reads at runtime — the path is derived from the client id, not recorded in app-config. Sent as the widget ICON too: the server requires one and this form deliberately asks for a single upload."), {}, true, false),
                                fileField(QStringLiteral("Admin email logo (PNG) — required"), QStringLiteral("adminLogo"),
                                          QStringLiteral("Admin-only email templates. Required from 2026-09-04: it used to fall back to the Email logo server-side, which every tenant relied on, so the artwork is now asked for explicitly."), {}, true, false)}));
        s->addWidget(fileField(QStringLiteral("Footer email logo (PNG)"), QStringLiteral("footerLogo"),
                               QStringLiteral("The email footer image. Left blank it reuses the Email logo."), {}, true, true));
    }));

    // The four values travel as plain text through data(). This section does not check that a
    // group is filled or blank; it only explains the rule to the user.
    layout->addWidget(section(QStringLiteral("App config"), [this](QVBoxLayout* s) {
        s->addWidget(noteLabel(QStringLiteral("CASS and TrueVault are both optional as whole groups, and a group is only sent if you fill in at least one of its two fields. Leaving both blank is a complete tenant — 2 of the 5 real tenants run with neither."), this));
        s->addWidget(row(this, {field(QStringLiteral("CASS client key"), QStringLiteral("cassClientKey"), QStringLiteral("70813359"),
                                      QStringLiteral("app_config.cass.client_key. The 3 real tenants that use CASS all share this same sandbox value."), true),
                                field(QStringLiteral("CASS save-master-data URL"), QStringLiteral("cassSaveMasterUrl"),
                                      QStringLiteral("https://cass-test.example.com/api/v1/masterData/SaveMasterData"),
                                      QStringLiteral("app_config.cass.cass_save_master_service."), true)}));
        s->addWidget(row(this, {field(QStringLiteral("TrueVault buyer vault id"), QStringLiteral("tvBuyer"), QStringLiteral("Blank unless a vault already exists"),
                                      QStringLiteral("app_config.truevault.buyer_vault_id. Must already exist on TrueVault's own dashboard — this API never creates one."), true),
                                field(QStringLiteral("TrueVault seller vault id"), QStringLiteral("tvSeller"), QStringLiteral("Blank unless a vault already exists"),
                                      QStringLiteral("app_config.truevault.seller_vault_id. Same caveat."), true)}));
    }));

    layout->addWidget(section(QStringLiteral("Documents"), [this](QVBoxLayout* s) {
        // Each list serves twice: placeholderFor() chooses the hint wording from it, and pick()
        // hands it to the file picker.
        const QStringList html{QStringLiteral("html"), QStringLiteral("htm")};
        const QStringList pdf{QStringLiteral("pdf")};
        s->addWidget(noteLabel(QStringLiteral("All four Terms & Conditions files are required. Without them this tenant's users cannot complete signup at all — the widget needs T&C to render first."), this));
        s->addWidget(row(this, {fileField(QStringLiteral("Buyer Terms & Conditions (PDF)"), QStringLiteral("buyerTncPdf"),
                                          QStringLiteral("The buyer terms as a downloadable PDF. Stored at a fixed path, so the file name here does not matter."), pdf, false, false),
                                fileField(QStringLiteral("Buyer Terms & Conditions (HTML)"), QStringLiteral("buyerTncHtml"),
                                          QStringLiteral("The same buyer document as HTML — this is the version the widget renders at signup."), html, false, false)}));
        s->addWidget(row(this, {fileField(QStringLiteral("Seller Terms & Conditions (PDF)"), QStringLiteral("sellerTncPdf"),
                                          QStringLiteral("The seller terms as a downloadable PDF."), pdf, false, false),
                                fileField(QStringLiteral("Seller Terms & Conditions (HTML)"), QStringLiteral("sellerTncHtml"),
                                          QStringLiteral("The same seller document as HTML, rendered at signup."), html, false, false)}));
        s->addWidget(row(this, {field(QStringLiteral("Terms & Conditions version"), QStringLiteral("tncVersion"), QStringLiteral("v1"),
                                      QStringLiteral("Labels both T&C records. Real tenants use v1, v2, v3 — a plain counter, not semantic versioning. Blank means v1."), true),
                                fileField(QStringLiteral("Sales-tax exemption cert (PDF)"), QStringLiteral("taxCertPdf"),
                                          QStringLiteral("Stored under its own file name, not renamed. Skip it if there is none. Note it does NOT set the RESALE_CERTIFICATE_FILES setting — that is a separate follow-up edit."), pdf, false, true)}));
        // The certificate's file name is a value of its own with no input box, so field() does not
        // register it. Its message label is added to the map by hand under taxCertFileName, which
        // lets showMessages() treat it like the others.
        auto* certName = new QLabel(this);
        certName->setObjectName(QStringLiteral("tenantTaxCertName"));
        m_messageLabels.insert(QStringLiteral("taxCertFileName"), certName);
        certName->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(AppTokens::dark().danger.name()));
        certName->hide();
        s->addWidget(certName);
        // A controller with no widget attached. setFile() writes the picked certificate's name
        // into it and data() reads it, and setFile() counts on finding it here.
        m_text.insert(QStringLiteral("taxCertFileName"), new TextController(this));
        s->addWidget(noteLabel(QStringLiteral("Not asked for here: a per-tenant W-9. Every tenant uses the same Mardex-issued W-9, copied server-side — it is never uploaded on this form."), this));
    }));

    layout->addWidget(section(QStringLiteral("Admin user"), [this](QVBoxLayout* s) {
        s->addWidget(noteLabel(QStringLiteral("This tenant's own bootstrap operator. Without it nobody can approve its first signup."), this));
        s->addWidget(row(this, {field(QStringLiteral("Email"), QStringLiteral("adminUserEmail"), QStringLiteral("operator@contoso-supply.com"),
                                      QStringLiteral("A real Supabase Auth account is created for this address. Auth accounts are global across every tenant, so one already in use anywhere is rejected with a 409."), false),
                                field(QStringLiteral("Password"), QStringLiteral("adminUserPassword"), QStringLiteral("At least 8 characters"),
                                      QStringLiteral("Set directly on the new Auth account. Never echoed back, so hand it to the operator before you submit."), false, true)}));
        auto* role = new QWidget(this);
        auto* rv = new QVBoxLayout(role);
        rv->setContentsMargins(0, 0, 0, 0);
        auto* roleCaption = new QLabel(QStringLiteral("Role"), role);
        roleCaption->setToolTip(QStringLiteral("Both roles administer this tenant; super_admin is the higher of the two."));
        rv->addWidget(roleCaption);
        AdminDropdownOptions options;
        options.value = m_role;
        options.options = {QStringLiteral("admin"), QStringLiteral("super_admin")};
        options.hint = QStringLiteral("admin");
        // The field reports a pick; the form keeps the value and shows it.
        auto holder = std::make_shared<QPointer<AdminDropdownField>>();
        // The callback goes into the options before the dropdown exists, because the options are a
        // constructor argument. The shared holder bridges that gap: it is filled right after
        // construction, and as it holds a QPointer it reads null if the dropdown has been
        // destroyed.
        options.onChanged = [this, holder](const QString& picked) {
            setRole(picked);
            if (*holder)
                (*holder)->setValue(picked);
        };
        auto* dropdown = new AdminDropdownField(options, role);
        *holder = dropdown;
        dropdown->setObjectName(QStringLiteral("tenantRole"));
        rv->addWidget(dropdown);
        auto* roleMessage = new QLabel(role);
        roleMessage->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(AppTokens::dark().danger.name()));
        roleMessage->hide();
        // Registered by hand so that a message for adminUserRole has somewhere to appear.
        m_messageLabels.insert(QStringLiteral("adminUserRole"), roleMessage);
        rv->addWidget(roleMessage);
        s->addWidget(row(this, {field(QStringLiteral("First name"), QStringLiteral("adminUserFirstName"), QStringLiteral("Jordan"),
                                      QStringLiteral("The operator's name on their user record."), false),
                                field(QStringLiteral("Last name"), QStringLiteral("adminUserLastName"), QStringLiteral("Operator"),
                                      QStringLiteral("The operator's surname on their user record."), false),
                                role}));
    }));

    layout->addWidget(section(QStringLiteral("Access & recipients"), [this](QVBoxLayout* s) {
        QWidget* key = field(QStringLiteral("New tenant's SECURITY_SECRET_KEY"), QStringLiteral("securitySecretKey"),
                             QStringLiteral("Paste your own, or click Random"),
                             QStringLiteral("Signs every one of this tenant's API requests — the client hashes it into the security header. Operator-supplied, never generated server-side; Random here is only a convenience. Store it somewhere safe."), false);
        // Replaces whatever is in the key field, including a pasted value, with a fresh
        // 40-character one. The controller is fetched by key at click time.
        auto* random = new AdminDialogButton(QStringLiteral("Random"), false, [this] { m_text.value(QStringLiteral("securitySecretKey"))->setText(randomKey()); }, this);
        random->setObjectName(QStringLiteral("tenantRandomKey"));
        auto* keyRow = new QWidget(this);
        auto* kh = new QHBoxLayout(keyRow);
        kh->setContentsMargins(0, 0, 0, 0);
        kh->setSpacing(8);
        kh->addWidget(key, 1);
        // Bottom alignment puts the button level with the input instead of with the caption above
        // it.
        kh->addWidget(random, 0, Qt::AlignBottom);
        s->addWidget(keyRow);
        s->addWidget(row(this, {field(QStringLiteral("Admin recipient emails"), QStringLiteral("adminEmails"), QStringLiteral("ops@contoso-supply.com, finance@contoso-supply.com"),
                                      QStringLiteral("Who receives this tenant's admin notification emails. Comma-separated, at least one. Never cloned from another tenant."), false),
                                field(QStringLiteral("Email event recipient"), QStringLiteral("emailEventRecipient"), QStringLiteral("events@contoso-supply.com"),
                                      QStringLiteral("The CC/BCC recipient applied to every email event this tenant gets. Never cloned from another tenant — that was a real address-leak bug, fixed 2026-08-18."), false)}));
        s->addWidget(field(QStringLiteral("Checkout states"), QStringLiteral("checkoutStates"), QStringLiteral("IL, TX"),
                           QStringLiteral("Comma-separated 2-letter codes this tenant may check out in. Blank = every state allowed, which is the normal choice. An unrecognised code is rejected by the server."), true));
    }));

    // Both numbers stay text, so a blank reaches TenantFormData as a blank, distinct from a typed
    // 0.
    layout->addWidget(section(QStringLiteral("Spread defaults"), [this](QVBoxLayout* s) {
        s->addWidget(noteLabel(QStringLiteral("Optional. Leave everything blank for the neutral default — 0% discount, off, no seller-spread override. Omitting never inherits another tenant's choice."), this));
        s->addWidget(row(this, {field(QStringLiteral("Discount percentage"), QStringLiteral("spreadDiscountPercentage"), QStringLiteral("0"),
                                      QStringLiteral("This tenant's default discount. A NEGATIVE value is a markup, not a discount — ferrolyn really does default to -5, i.e. a 5% markup. Blank means 0."), true),
                                field(QStringLiteral("Seller spread rate"), QStringLiteral("spreadSellerSpreadRate"), QStringLiteral("1"),
                                      QStringLiteral("A rate, not a percentage. 1 is a no-op. Blank leaves the seller spread unoverridden."), true)}));
        auto* check = new QCheckBox(QStringLiteral("Discount enabled (IS_DISCOUNT)"), this);
        check->setObjectName(QStringLiteral("tenantDiscount"));
        // A checkbox has no text controller, so its state is mirrored in m_discount for data() to
        // read.
        connect(check, &QCheckBox::toggled, this, [this](bool on) { m_discount = on; });
        s->addWidget(check);
    }));

    layout->addWidget(section(QStringLiteral("App settings"), [this](QVBoxLayout* s) {
        s->addWidget(noteLabel(QStringLiteral("The tenant's emails and pricing render blanks until these are set. The two domains below generate 8 of the 14 keys for you, using this app's own app-link format — you do not type those URLs one by one."), this));
        s->addWidget(row(this, {field(QStringLiteral("Applinks domain"), QStringLiteral("applinksDomain"), QStringLiteral("https://links.ferrolyn.com"),
                                      QStringLiteral("The velk-applinks redirector base. Generates 7 link settings as <domain>/?a=<code>&r=<child>&e=<env>&t=<slug>. Use the domain that matches the environment shown at the top of this form — that pairing is not checked for you."), false),
                                field(QStringLiteral("Downloads link"), QStringLiteral("downloadsLink"), QStringLiteral("https://get.ferrolyn.com"),
                                      QStringLiteral("Becomes APP_LINK verbatim. A different host from the applinks domain, which is why it is its own field."), false)}));
        s->addWidget(row(this, {field(QStringLiteral("APP_UNSUBSCRIBE_LINK"), QStringLiteral("appUnsubscribeLink"), QStringLiteral("https://contoso-supply.com/unsubscribe"),
                                      QStringLiteral("Where the unsubscribe link in outbound emails points. Not derivable from the redirector format, so it is typed."), false),
                                field(QStringLiteral("PAYMENT_METHOD"), QStringLiteral("paymentMethod"), QStringLiteral("ACH Credit"),
                                      QStringLiteral("The payment method shown in the payment instructions on invoice documents."), false)}));
        s->addWidget(row(this, {field(QStringLiteral("PAYMENT_INSTRUCTIONS_SELLER_NAME"), QStringLiteral("paymentInstructionsSellerName"), QStringLiteral("Contoso Supply LLC"),
                                      QStringLiteral("The company name in the payment-instructions bank block on invoice and split-invoice documents."), false),
                                field(QStringLiteral("REMIT_TO"), QStringLiteral("remitTo"), QStringLiteral("Contoso Supply LLC"),
                                      QStringLiteral("The remit-to line on account statements."), false)}));
        s->addWidget(row(this, {field(QStringLiteral("FOUR_DIGIT_AFTER_PRICE_DECIMAL"), QStringLiteral("fourDigitAfterPriceDecimal"), QStringLiteral("LB,CWT"),
                                      QStringLiteral("Which price units display 4 decimals instead of 2, comma-separated. The value is truncated, not rounded."), false),
                                field(QStringLiteral("BNPL_PRE_APPROVED_CREDIT_AMOUNT"), QStringLiteral("bnplPreApprovedCreditAmount"), QStringLiteral("20000"),
                                      QStringLiteral("The credit cap auto-approved for BNPL at signup. The backend falls back to 20000 when unset, but the key itself is still required here."), false)}));
        auto* extraCaption = new QLabel(QStringLiteral("Additional settings"), this);
        extraCaption->setToolTip(QStringLiteral("One KEY=value per line, for settings with no field of their own: the 9 CASS_* keys and RESALE_CERTIFICATE_FILES. Not pre-filled — add a line only if this tenant needs that key. Anything cloned automatically is rejected, and so is a key that already has a field above."));
        s->addWidget(extraCaption);
        // This editor is outside the m_text map, so data() reads it directly through m_extra. The
        // lines are passed on as typed; splitting them into keys and values is not done in this
        // form.
        m_extra = new QPlainTextEdit(this);
        m_extra->setObjectName(QStringLiteral("tenantExtraSettings"));
        m_extra->setPlaceholderText(QStringLiteral("CASS_CLIENT_KEY=70813359\nRESALE_CERTIFICATE_FILES=contoso-supply-resale-cert"));
        m_extra->setFixedHeight(120);
        s->addWidget(m_extra);
        auto* extraMessage = new QLabel(this);
        extraMessage->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(AppTokens::dark().danger.name()));
        extraMessage->hide();
        m_messageLabels.insert(QStringLiteral("extraAppSettings"), extraMessage);
        s->addWidget(extraMessage);
        s->addWidget(noteLabel(QStringLiteral("RESALE_CERTIFICATE_FILES is NOT set by uploading a tax cert under Documents — if you want it, add it here, matching the certificate's own file name minus .pdf."), this));
    }));

    // For failures that belong to no single field. It sits outside m_messageLabels, so
    // showMessages() leaves it alone and submit() shows and hides it.
    m_serverError = new QLabel(this);
    m_serverError->setObjectName(QStringLiteral("tenantServerError"));
    m_serverError->setWordWrap(true);
    m_serverError->setStyleSheet(QStringLiteral("QLabel{color:%1;border:1px solid %1;border-radius:6px;padding:8px;}").arg(t.danger.name()));
    m_serverError->hide();
    layout->addWidget(m_serverError);
    // The cancel callback is left empty here and filled in by setOnCancel(), once the dialog that
    // it should close exists.
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Create Tenant"), [this] { submit(); }, {}, this);
    layout->addWidget(m_buttons);
}

void TenantFormBody::setOnCancel(std::function<void()> cancel)
{
    m_buttons->cancelButton()->setOnPressed(std::move(cancel));
}

// Stores the value that data() sends and nothing more; the dropdown's display is updated in the
// callback that build() gives it.
void TenantFormBody::setRole(const QString& role)
{
    m_role = role;
}

// Records a picked file under its plain key and updates what the user sees of it: the name, the
// button text and the error. A second call for the same key replaces the earlier bytes.
void TenantFormBody::setFile(const QString& key, const QByteArray& bytes, const QString& name)
{
    m_files.insert(key, bytes);
    if (TextController* shown = m_text.value(QStringLiteral("file:") + key))
        shown->setText(name);
    // Only the tax certificate sends its file name along, so the name is copied into the extra
    // controller that data() reads as taxCertFileName.
    if (key == QLatin1String("taxCertPdf"))
        m_text.value(QStringLiteral("taxCertFileName"))->setText(name);
    if (auto* choose = findChild<QToolButton*>(QStringLiteral("tenantChoose:") + key))
        choose->setText(QStringLiteral("\u2713 Change"));
    // Choosing a file clears that field's message only.
    OrderedTextMap kept;
    // Copies the messages except the one for this key. If slug and emailLogo both have errors,
    // choosing an email logo removes that one and leaves the slug error until the next submit.
    for (const auto& [k, v] : m_messages.entries()) {
        if (k != key)
            kept.set(k, v);
    }
    m_messages = kept;
    showMessages();
}

// Picks and reads a file without blocking the form. The arguments are captured by value, as the
// call may have returned long before the user decides, and the form is reached through a QPointer
// that is null if it was destroyed meanwhile.
void TenantFormBody::pick(const QString& key, const QStringList& extensions, bool images)
{
    QPointer<TenantFormBody> self(this);
    launch(QStringLiteral("[ADMIN] tenant file"), [self, key, extensions, images]() -> QCoro::Task<void> {
        const std::optional<PickedFile> file = co_await FileDialogs::pickFile(extensions, images);
        // With no file picked, the earlier choice for this key stays in place.
        if (!file || !self)
            co_return;
        const QByteArray bytes = co_await file->readAsBytes();
        // Tested again because reading the bytes is a second wait.
        if (self)
            self->setFile(key, bytes, file->name());
    });
}

// Takes a snapshot of the form as typed, with no trimming or checking; validate() and toRequest()
// work on the result. A new field has to be registered in build() and read here under the same
// key.
TenantFormData TenantFormBody::data() const
{
    TenantFormData d;
    // A key with no controller yields an empty string, so a misspelled key looks like a blank
    // field instead of failing. The names in the calls below must match those given to field().
    const auto text = [this](const char* key) {
        const TextController* c = m_text.value(QLatin1String(key));
        return c ? c->text() : QString();
    };
    // Tells a file that was not chosen, nullopt, from one that was chosen but is empty, which
    // gives an empty byte array.
    const auto file = [this](const char* key) -> std::optional<QByteArray> {
        const auto it = m_files.constFind(QLatin1String(key));
        return it == m_files.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    };
    d.slug = text("slug");
    d.name = text("name");
    d.appEnv = m_environment;
    d.cassClientKey = text("cassClientKey");
    d.cassSaveMasterUrl = text("cassSaveMasterUrl");
    d.tvBuyer = text("tvBuyer");
    d.tvSeller = text("tvSeller");
    d.networkCompany = text("networkCompany");
    d.supportEmail = text("supportEmail");
    d.footerAddress = text("footerAddress");
    d.pdfLogoSvg = file("pdfLogoSvg");
    d.emailLogo = file("emailLogo");
    d.widgetLogo = file("widgetLogo");
    d.adminLogo = file("adminLogo");
    d.footerLogo = file("footerLogo");
    d.taxCertPdf = file("taxCertPdf");
    // Filled by setFile(), so it is blank unless a certificate was picked.
    d.taxCertFileName = text("taxCertFileName");
    d.buyerTncPdf = file("buyerTncPdf");
    d.buyerTncHtml = file("buyerTncHtml");
    d.sellerTncPdf = file("sellerTncPdf");
    d.sellerTncHtml = file("sellerTncHtml");
    d.tncVersion = text("tncVersion");
    d.adminUserEmail = text("adminUserEmail");
    d.adminUserPassword = text("adminUserPassword");
    d.adminUserFirstName = text("adminUserFirstName");
    d.adminUserLastName = text("adminUserLastName");
    d.adminUserRole = m_role;
    d.securitySecretKey = text("securitySecretKey");
    d.adminEmails = text("adminEmails");
    d.emailEventRecipient = text("emailEventRecipient");
    d.checkoutStates = text("checkoutStates");
    d.applinksDomain = text("applinksDomain");
    d.downloadsLink = text("downloadsLink");
    d.appUnsubscribeLink = text("appUnsubscribeLink");
    d.paymentMethod = text("paymentMethod");
    d.paymentInstructionsSellerName = text("paymentInstructionsSellerName");
    d.remitTo = text("remitTo");
    d.fourDigitAfterPriceDecimal = text("fourDigitAfterPriceDecimal");
    d.bnplPreApprovedCreditAmount = text("bnplPreApprovedCreditAmount");
    d.extraAppSettings = m_extra->toPlainText();
    d.spreadDiscountPercentage = text("spreadDiscountPercentage");
    d.spreadSellerSpreadRate = text("spreadSellerSpreadRate");
    d.spreadIsDiscount = m_discount;
    return d;
}

// A key without a message gives an empty string, which showMessages() reads as nothing to show.
QString TenantFormBody::messageOf(const QString& key) const
{
    return m_messages.value(key).value_or(QString());
}

// Goes through the labels instead of the messages, so labels whose error is gone are cleared and
// hidden in the same pass. It follows that a key needs a registered label for its message to
// appear. A label in a folded section becomes visible once that section is opened.
void TenantFormBody::showMessages()
{
    for (auto it = m_messageLabels.constBegin(); it != m_messageLabels.constEnd(); ++it) {
        const QString message = messageOf(it.key());
        it.value()->setText(message);
        it.value()->setVisible(!message.isEmpty());
    }
}

// Validation runs first, and a single message is enough to stop before any request. Otherwise the
// form is marked busy, the request is sent, and the reply takes one of three ways: success calls
// m_done, a TenantProvisionVozov5Failure opens a message, and other failures fill the error box.
void TenantFormBody::submit()
{
    // A click while a request is running is ignored, so one form does not provision twice at once.
    if (m_submitting)
        return;
    // The same snapshot is validated and turned into the request, so edits made while waiting
    // cannot slip in unchecked.
    const TenantFormData d = data();
    const OrderedTextMap messages = d.validate();
    // Removes the error of an earlier attempt, even when validation then fails.
    m_serverError->hide();
    if (!messages.isEmpty()) {
        m_messages = messages;
        showMessages();
        return;
    }
    m_messages = OrderedTextMap{};
    showMessages();
    m_submitting = true;
    m_buttons->setBusy(true, QStringLiteral("Creating…"));
    // The form may be closed while the service works, so what the coroutine needs is copied and
    // the form itself is held weakly. If the form is gone when the reply arrives, the result is
    // dropped at the null test.
    QPointer<TenantFormBody> self(this);
    const AdminCompaniesService service = m_service;
    const TenantProvisionRequest request = d.toRequest();
    const QString sealingKey = m_sealingKey;
    launch(QStringLiteral("[ADMIN] tenant provisioning"), [self, service, request, sealingKey]() -> QCoro::Task<void> {
        std::optional<TenantProvisionOutcome> outcome;
        QString failure;
        try {
            outcome = co_await service.provisionTenant(request, sealingKey);
        } catch (...) {
            // Safe to submit again: the backend answers a repeat of the slug with the tenant it made.
            failure = adminFailureMessage(std::current_exception());
        }
        if (!self)
            co_return;
        if (outcome) {
            // On success the busy state is left on, as the callback from openAddTenantDialog()
            // finishes the dialog. Nothing touches self after m_done, because that call may lead
            // to its destruction.
            if (const auto* ok = std::get_if<TenantProvisionSuccess>(&*outcome)) {
                if (self->m_done)
                    self->m_done(ok->result);
                co_return;
            }
        }
        // From here on the attempt has failed, so the form is unlocked with its contents intact
        // and the user can submit again.
        self->m_submitting = false;
        self->m_buttons->setBusy(false, QStringLiteral("Create Tenant"));
        // outcome is tested first because it is empty after an exception, and such failures go to
        // the error box below.
        if (outcome && std::holds_alternative<TenantProvisionVozov5Failure>(*outcome)) {
            const AdminActionResult shownMessage{false, QStringLiteral("Tenant not created"),
                                                              QStringLiteral("Could not prepare this tenant's security file, so nothing was created. Please try again — if it keeps failing, send this to an engineer.\n\n")
                                                                  + std::get<TenantProvisionVozov5Failure>(*outcome).message};
            co_await showAdminMessage(self, shownMessage);
            co_return;
        }
        // Success and the other failure type have already returned, so an outcome that is present
        // is read as TenantProvisionError here. Without an outcome the text comes from the caught
        // exception.
        self->m_serverError->setText(outcome ? std::get<TenantProvisionError>(*outcome).message : failure);
        self->m_serverError->show();
    });
}

// Returns the dialog so the caller can reach it, but WA_DeleteOnClose destroys it on closing; a
// caller that stores the pointer should use a QPointer.
AdminFormDialog* openAddTenantDialog(QWidget* context, AdminCompaniesService service, QString environment,
                                     QString sealingKey, std::function<void(const TenantProvisionResult&)> done)
{
    auto* body = new TenantFormBody(std::move(service), std::move(environment), std::move(sealingKey));
    auto* dialog = new AdminFormDialog(context, QStringLiteral("Add Tenant"), 960, body, false);
    dialog->setObjectName(QStringLiteral("tenantFormDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AdminFormDialog> dialogPtr(dialog);
    // The body knows nothing of the dialog around it; the two callbacks set here are what link its
    // cancel button and its result to closing.
    body->setOnCancel([dialogPtr] {
        if (dialogPtr)
            dialogPtr->finishWith(false);
    });
    // The dialog is finished before done runs, so the caller's follow-up does not happen behind an
    // open form. An empty done is allowed.
    body->setOnDone([dialogPtr, done](const TenantProvisionResult& result) {
        if (dialogPtr)
            dialogPtr->finishWith(true);
        if (done)
            done(result);
    });
    dialog->open();
    return dialog;
}

} // namespace ferrolyn
