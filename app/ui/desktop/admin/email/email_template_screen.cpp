#include "ui/desktop/admin/email/email_template_screen.h"

#include "ui/desktop/admin/email/email_template_canvas.h"
#include "ui/desktop/admin/email/email_template_legacy_dialog.h"
#include "ui/desktop/admin/email/email_template_snippet_library.h"

#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/email/email_template_html_validator.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/router/screen_registry.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace email_template_screen_detail {

const AppTokens& tokens() { return AppTokens::dark(); }

QPushButton* barButton(const QString& text, const QString& tooltip, QWidget* parent, bool filled = false,
                       const QColor& fill = QColor())
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    if (filled)
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #000; border-radius: 6px; padding: 4px; font-weight: 600; }"
                                        "QPushButton:disabled { background: %2; color: %3; }")
                             .arg(fill.name(), tokens().border.name(), tokens().textMuted.name()));
    return b;
}

QPushButton* segment(const QString& text, const QString& tooltip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tooltip);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; border: 1px solid %1; background: transparent; }"
                                    "QPushButton:checked { background: %2; color: #000; }")
                         .arg(tokens().border.name(), tokens().accent.name()));
    return b;
}

QLabel* label(const QString& text, QWidget* parent, int size = 13, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(bold ? QFont::DemiBold : QFont::Medium);
    l->setFont(f);
    return l;
}

class TemplateTileModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setNames(QStringList names)
    {
        beginResetModel();
        m_names = std::move(names);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_names.value(index.row());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == Qt::ToolTipRole)
            return m_names.value(index.row());
        return {};
    }

private:
    QStringList m_names;
};

// A tile: a rounded card with the name centred, at most three lines.
class TemplateTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);
        const bool hover = option.state & QStyle::State_MouseOver;
        painter->setPen(QPen(hover ? tokens().accent : tokens().border, 1));
        painter->setBrush(tokens().panel);
        painter->drawRoundedRect(card, 8, 8);
        QFont font = option.font;
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(tokens().textPrimary);
        const QRectF textRect = card.adjusted(8, 4, -8, -4);
        const QFontMetricsF metrics(font);
        QString text = index.data().toString();
        // Three lines at most, the last one cut with an ellipsis.
        const qreal limit = textRect.width() * 3 - metrics.averageCharWidth() * 2;
        text = metrics.elidedText(text, Qt::ElideRight, limit);
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {220, 60}; }
};

// The selected block's index, or -1.
int selectedBlockIndex(const EmailTemplateEditorState& s)
{
    for (int i = 0; i < int(s.blocks.size()); ++i)
        if (s.selectedBlockId == s.blocks[size_t(i)].id)
            return i;
    return -1;
}

QLabel* dialogErrorLabel(QWidget* parent)
{
    auto* error = new QLabel(parent);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().danger.name()));
    error->hide();
    return error;
}

QStringList splitAddresses(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
        out << piece.trimmed();
    return out;
}

bool looksLikeEmail(const QString& address)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return shape.match(address).hasMatch();
}

// The send-test dialog: addresses, then the outcome in the same card.
QCoro::Task<void> runSendTestDialog(QWidget* context, EmailTemplateSendTestAction* action, std::shared_ptr<bool> alive)
{
    QPointer<EmailTemplateLegacyDialog> card = new EmailTemplateLegacyDialog(context, QStringLiteral("Send Test Email"), 480);
    card->setObjectName(QStringLiteral("emailSendTestDialog"));
    auto* hint = new QLabel(QStringLiteral("Recipients (separate with commas or semicolons)"), card->card());
    auto* field = new QLineEdit(card->card());
    field->setObjectName(QStringLiteral("emailSendTestRecipients"));
    field->setPlaceholderText(QStringLiteral("name@example.com"));
    QLabel* error = dialogErrorLabel(card->card());
    auto* buttons = new AdminFormDialogButtons(QStringLiteral("Send"), {}, [card] { if (card) card->reject(); }, card->card());
    card->form()->addWidget(hint);
    card->form()->addWidget(field);
    card->form()->addWidget(error);
    card->form()->addWidget(buttons);
    buttons->submitButton()->setObjectName(QStringLiteral("emailSendTestSubmit"));
    std::shared_ptr<std::vector<QString>> chosen = std::make_shared<std::vector<QString>>();
    buttons->submitButton()->setOnPressed([card, field, error, chosen] {
        const QStringList addresses = splitAddresses(field->text());
        QStringList bad;
        for (const QString& a : addresses)
            if (!looksLikeEmail(a))
                bad << a;
        if (addresses.isEmpty() || !bad.isEmpty()) {
            error->setText(addresses.isEmpty() ? QStringLiteral("Enter at least one e-mail address.")
                                               : QStringLiteral("Not an e-mail address: %1").arg(bad.join(QStringLiteral(", "))));
            error->show();
            return;
        }
        chosen->assign(addresses.begin(), addresses.end());
        card->accept();
    });
    card->open();
    field->setFocus();
    co_await qCoro(card.data(), &QDialog::finished);
    const bool accepted = card && card->result() == QDialog::Accepted;
    if (card)
        card->deleteLater();
    if (!accepted || chosen->empty())
        co_return;
    const std::weak_ptr<bool> weak = alive;
    co_await action->send(*chosen);
    if (weak.expired())
        co_return;
    const std::optional<EmailTemplateSendTestResult> result = action->state().result;
    action->clear();
    if (!result || !context)
        co_return;
    AdminActionResult shown;
    if (const auto* sent = std::get_if<EmailTemplateSendTestSent>(&*result)) {
        shown.ok = true;
        shown.title = QStringLiteral("Test Email Sent");
        shown.message = sent->message;
    } else {
        shown.title = QStringLiteral("Could Not Send");
        shown.message = std::get<EmailTemplateSendTestFailure>(*result).message;
    }
    co_await showAdminMessage(context, shown);
}

QCoro::Task<void> runSettingsDialog(QWidget* context, EmailTemplateEditorController* editor)
{
    const EmailBlockSettings current = editor->state().blockSettings;
    QPointer<EmailTemplateLegacyDialog> card = new EmailTemplateLegacyDialog(context, QStringLiteral("Email Settings"), 500);
    card->setObjectName(QStringLiteral("emailSettingsDialog"));
    auto* form = new QFormLayout;
    auto* background = new QLineEdit(current.emailBackgroundColor, card->card());
    background->setObjectName(QStringLiteral("emailSettingsBackground"));
    auto* content = new QLineEdit(current.contentBackgroundColor, card->card());
    content->setObjectName(QStringLiteral("emailSettingsContent"));
    auto* font = new QComboBox(card->card());
    font->setObjectName(QStringLiteral("emailSettingsFont"));
    for (EmailTemplateFontFamily f : {EmailTemplateFontFamily::arial, EmailTemplateFontFamily::georgia, EmailTemplateFontFamily::verdana})
        font->addItem(emailTemplateFontName(f), int(f));
    font->setCurrentIndex(int(current.fontFamily));
    auto* width = new QSpinBox(card->card());
    width->setObjectName(QStringLiteral("emailSettingsWidth"));
    width->setRange(320, 1200);
    width->setValue(current.maxWidth);
    form->addRow(QStringLiteral("Email background"), background);
    form->addRow(QStringLiteral("Content background"), content);
    form->addRow(QStringLiteral("Font"), font);
    form->addRow(QStringLiteral("Max width (px)"), width);
    card->form()->addLayout(form);
    QLabel* error = dialogErrorLabel(card->card());
    card->form()->addWidget(error);
    auto* buttons = new AdminFormDialogButtons(QStringLiteral("Apply"), {}, [card] { if (card) card->reject(); }, card->card());
    buttons->submitButton()->setObjectName(QStringLiteral("emailSettingsApply"));
    card->form()->addWidget(buttons);
    buttons->submitButton()->setOnPressed([card, background, content, error] {
        // Colours go into style attributes: only plain colour values are taken.
        static const QRegularExpression colour(QStringLiteral("^(#[0-9a-fA-F]{3,8}|[a-zA-Z]{3,20})$"));
        if (!colour.match(background->text().trimmed()).hasMatch() || !colour.match(content->text().trimmed()).hasMatch()) {
            error->setText(QStringLiteral("Enter colours as #rrggbb or a colour name."));
            error->show();
            return;
        }
        card->accept();
    });
    card->open();
    co_await qCoro(card.data(), &QDialog::finished);
    if (!card)
        co_return;
    if (card->result() == QDialog::Accepted) {
        const QString bg = background->text().trimmed();
        const QString cb = content->text().trimmed();
        const auto family = EmailTemplateFontFamily(font->currentData().toInt());
        const int max = width->value();
        editor->setBlockSettings([bg, cb, family, max](const EmailBlockSettings& s) {
            EmailBlockSettings next = s;
            next.emailBackgroundColor = bg;
            next.contentBackgroundColor = cb;
            next.fontFamily = family;
            next.maxWidth = max;
            return next;
        });
    }
    card->deleteLater();
}

QCoro::Task<void> runImportDialog(QWidget* context, EmailTemplateEditorController* editor)
{
    QPointer<EmailTemplateLegacyDialog> card = new EmailTemplateLegacyDialog(context, QStringLiteral("Import Template"), 600);
    card->setObjectName(QStringLiteral("emailImportDialog"));
    auto* name = new QLineEdit(card->card());
    name->setObjectName(QStringLiteral("emailImportName"));
    name->setPlaceholderText(QStringLiteral("Template name"));
    auto* text = new QPlainTextEdit(card->card());
    text->setObjectName(QStringLiteral("emailImportText"));
    text->setPlaceholderText(QStringLiteral("Paste HTML here, or choose a .html, .htm or .liquid file"));
    text->setMinimumHeight(240);
    auto* choose = new QPushButton(QStringLiteral("Choose File…"), card->card());
    choose->setObjectName(QStringLiteral("emailImportChoose"));
    QLabel* error = dialogErrorLabel(card->card());
    card->form()->addWidget(name);
    card->form()->addWidget(text, 1);
    card->form()->addWidget(choose, 0, Qt::AlignLeft);
    card->form()->addWidget(error);
    auto* buttons = new AdminFormDialogButtons(QStringLiteral("Import"), {}, [card] { if (card) card->reject(); }, card->card());
    buttons->submitButton()->setObjectName(QStringLiteral("emailImportSubmit"));
    card->form()->addWidget(buttons);
    QObject::connect(choose, &QPushButton::clicked, card, [card, name, text, error] {
        launch(QStringLiteral("[EmailTemplateService] import file"), [card, name, text, error]() -> QCoro::Task<void> {
            const QStringList extensions = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("liquid")};
            const std::optional<PickedFile> file = co_await FileDialogs::pickFile(extensions);
            if (!card || !file)
                co_return;
            QByteArray bytes;
            bool failed = false;
            try {
                bytes = co_await file->readAsBytes();
            } catch (const std::exception&) {
                failed = true;
            }
            if (!card)
                co_return;
            if (failed || bytes.size() > 2 * 1024 * 1024) {
                const QString problem = failed ? QString(QStringLiteral("Could not read the file."))
                                               : QString(QStringLiteral("The file is larger than 2 MB."));
                error->setText(problem);
                error->show();
                co_return;
            }
            text->setPlainText(QString::fromUtf8(bytes));
            if (name->text().trimmed().isEmpty())
                name->setText(QFileInfo(file->name()).completeBaseName());
        });
    });
    buttons->submitButton()->setOnPressed([card, text, error] {
        if (text->toPlainText().trimmed().isEmpty()) {
            error->setText(QStringLiteral("Paste HTML or choose a file first."));
            error->show();
            return;
        }
        card->accept();
    });
    card->open();
    co_await qCoro(card.data(), &QDialog::finished);
    if (!card)
        co_return;
    if (card->result() == QDialog::Accepted) {
        const QString templateName = name->text().trimmed().isEmpty() ? QStringLiteral("Imported Template") : name->text().trimmed();
        editor->importHtml(text->toPlainText(), templateName);
    }
    card->deleteLater();
}

} // namespace email_template_screen_detail

using namespace email_template_screen_detail;

std::vector<int> filterEmailTemplates(const std::vector<EmailTemplate>& templates, const QString& query)
{
    std::vector<int> out;
    out.reserve(templates.size());
    const QString q = query.toLower();
    for (int i = 0; i < int(templates.size()); ++i) {
        const EmailTemplate& t = templates[size_t(i)];
        if (q.isEmpty() || t.displayEvent.contains(q, Qt::CaseInsensitive)
            || t.event.value_or(QString()).contains(q, Qt::CaseInsensitive))
            out.push_back(i);
    }
    return out;
}

QString emailTemplateExportFileName(const QString& templateName)
{
    static const QRegularExpression bad(QStringLiteral("[/\\\\:*?\"<>|]"));
    QString name = templateName.trimmed();
    name.remove(bad);
    name = name.trimmed();
    return (name.isEmpty() ? QStringLiteral("template") : name) + QStringLiteral(".html");
}

void reseedLineEdit(QLineEdit* field, const QString& value)
{
    if (field->text() != value)
        field->setText(value);
}

void reseedPlainText(QPlainTextEdit* field, const QString& value)
{
    if (field->toPlainText() != value)
        field->setPlainText(value);
}

// Highlighter.

EmailHtmlHighlighter::EmailHtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void EmailHtmlHighlighter::highlightBlock(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("</?[a-zA-Z][a-zA-Z0-9:-]*|/?>"));
    static const QRegularExpression attribute(QStringLiteral("\\s([a-zA-Z_:][a-zA-Z0-9_:.-]*)="));
    static const QRegularExpression string(QStringLiteral("\"[^\"]*\"|'[^']*'"));
    static const QRegularExpression templateTag(QStringLiteral("\\{\\{[^}]*\\}\\}|\\{%[^%]*%\\}"));
    QTextCharFormat tagFormat;
    tagFormat.setForeground(QColor(0x56, 0x9c, 0xd6));
    QTextCharFormat attrFormat;
    attrFormat.setForeground(QColor(0x9c, 0xdc, 0xfe));
    QTextCharFormat stringFormat;
    stringFormat.setForeground(QColor(0xce, 0x91, 0x78));
    QTextCharFormat templateFormat;
    templateFormat.setForeground(QColor(0xdc, 0xdc, 0xaa));
    templateFormat.setFontWeight(QFont::Bold);
    QTextCharFormat commentFormat;
    commentFormat.setForeground(QColor(0x6a, 0x99, 0x55));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), tagFormat);
    }
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), attrFormat);
    }
    for (auto it = string.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), stringFormat);
    }
    for (auto it = templateTag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), templateFormat);
    }
    // Comments run across lines: state 1 is "inside a comment".
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QLatin1String("<!--")));
    setCurrentBlockState(0);
    while (start >= 0) {
        const int end = int(text.indexOf(QLatin1String("-->"), start));
        const int length = end < 0 ? int(text.size()) - start : end - start + 3;
        if (end < 0)
            setCurrentBlockState(1);
        setFormat(start, length, commentFormat);
        start = int(text.indexOf(QLatin1String("<!--"), start + length));
    }
}

// Source editor.

EmailTemplateSourceEditor::EmailTemplateSourceEditor(EmailTemplateEditorController& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("emailTemplateSourceEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    m_text = new QPlainTextEdit(split);
    m_text->setObjectName(QStringLiteral("emailSourceText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_text->setFont(mono);
    new EmailHtmlHighlighter(m_text->document());
    m_issues = new QListWidget(split);
    m_issues->setObjectName(QStringLiteral("emailSourceIssues"));
    m_issues->setMaximumHeight(140);
    split->addWidget(m_text);
    split->addWidget(m_issues);
    split->setStretchFactor(0, 1);
    layout->addWidget(split);
    m_validate = new QTimer(this);
    m_validate->setSingleShot(true);
    m_validate->setInterval(200);
    connect(m_validate, &QTimer::timeout, this, &EmailTemplateSourceEditor::validateNow);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        if (text != m_editor.state().sourceHtml)
            m_editor.setSourceHtml(text);
        m_validate->start();
    });
    connect(m_issues, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QTextBlock block = m_text->document()->findBlockByNumber(item->data(Qt::UserRole).toInt());
        QTextCursor cursor(block);
        m_text->setTextCursor(cursor);
        m_text->setFocus();
    });
    m_listen = m_editor.listen([this](const EmailTemplateEditorState&, const EmailTemplateEditorState&) { syncFromState(); });
    syncFromState();
    validateNow();
}

void EmailTemplateSourceEditor::syncFromState() { reseedPlainText(m_text, m_editor.state().sourceHtml); }

void EmailTemplateSourceEditor::validateNow()
{
    m_validate->stop();
    const std::vector<EmailTemplateHtmlIssue> issues = analyzeEmailTemplateHtml(m_text->toPlainText());
    m_issues->clear();
    QList<QTextEdit::ExtraSelection> marks;
    for (const EmailTemplateHtmlIssue& issue : issues) {
        auto* item = new QListWidgetItem(QStringLiteral("Line %1: %2").arg(issue.line + 1).arg(issue.message), m_issues);
        item->setData(Qt::UserRole, issue.line);
        item->setForeground(tokens().danger);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_text->document()->findBlockByNumber(issue.line));
        mark.format.setBackground(QColor(255, 80, 80, 50));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
    }
    m_issues->setVisible(!issues.empty());
    m_text->setExtraSelections(marks);
    m_editor.setHtmlErrorCount(int(issues.size()));
}

// Preview pane.

EmailTemplatePreviewPane::EmailTemplatePreviewPane(EmailTemplateEditorController& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("emailTemplatePreviewPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_desktop = new QToolButton(this);
    m_desktop->setText(QStringLiteral("Desktop"));
    m_desktop->setCheckable(true);
    m_mobile = new QToolButton(this);
    m_mobile->setText(QStringLiteral("Mobile"));
    m_mobile->setCheckable(true);
    row->addWidget(m_desktop);
    row->addWidget(m_mobile);
    row->addStretch(1);
    layout->addLayout(row);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QWidget(holder);
    m_frame->setObjectName(QStringLiteral("emailPreviewFrame"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_surface = new EmailTemplatePreviewSurface(m_frame);
    frameLayout->addWidget(m_surface);
    holderLayout->addStretch(1);
    holderLayout->addWidget(m_frame);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    connect(m_desktop, &QToolButton::clicked, this, [this] { m_editor.setDeviceSize(EmailTemplateDeviceSize::desktop); });
    connect(m_mobile, &QToolButton::clicked, this, [this] { m_editor.setDeviceSize(EmailTemplateDeviceSize::mobile); });
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    connect(m_debounce, &QTimer::timeout, this, &EmailTemplatePreviewPane::refreshNow);
    m_listen = m_editor.listen([this](const EmailTemplateEditorState&, const EmailTemplateEditorState&) {
        if (isVisible())
            m_debounce->start();
    });
    refreshNow();
}

void EmailTemplatePreviewPane::refreshNow()
{
    m_debounce->stop();
    const EmailTemplateEditorState& s = m_editor.state();
    const bool mobile = s.deviceSize == EmailTemplateDeviceSize::mobile;
    m_desktop->setChecked(!mobile);
    m_mobile->setChecked(mobile);
    m_frame->setFixedWidth(mobile ? 375 : std::max(640, s.blockSettings.maxWidth + 40));
    m_surface->setEmailHtml(s.effectiveHtml(true));
}

// Screen.

EmailTemplateScreen::EmailTemplateScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("emailTemplateScreen"));
    m_editor = container.watch(emailTemplateEditorProvider);
    m_saveAction = container.watch(emailTemplateSaveActionProvider);
    m_sendAction = container.watch(emailTemplateSendTestActionProvider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    m_content = new QStackedWidget(this);
    m_picker = buildPicker();
    m_blockEditor = buildBlockEditor();
    m_source = new EmailTemplateSourceEditor(*m_editor, this);
    m_sourcePage = new QWidget(this);
    auto* sourceRow = new QHBoxLayout(m_sourcePage);
    sourceRow->setContentsMargins(12, 12, 12, 12);
    // Snippets land at the end of the source, wherever the caret is; one undo step.
    m_snippets = new EmailTemplateSnippetLibrary([this](const QString& code) {
        QTextCursor end(m_source->textEdit()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\n") + code);
    }, m_sourcePage);
    sourceRow->addWidget(m_snippets);
    sourceRow->addWidget(m_source, 1);
    m_sourceSide = new QVBoxLayout;
    auto* sourceSide = new QWidget(m_sourcePage);
    sourceSide->setFixedWidth(300);
    sourceSide->setLayout(m_sourceSide);
    m_sourceSide->addStretch(1);
    sourceRow->addWidget(sourceSide);
    m_preview = new EmailTemplatePreviewPane(*m_editor, this);
    m_htmlView = new QPlainTextEdit(this);
    m_htmlView->setObjectName(QStringLiteral("emailHtmlView"));
    m_htmlView->setReadOnly(true);
    m_htmlView->setLineWrapMode(QPlainTextEdit::NoWrap);
    new EmailHtmlHighlighter(m_htmlView->document());
    for (QWidget* w : {m_picker, m_blockEditor, m_sourcePage, static_cast<QWidget*>(m_preview),
                       static_cast<QWidget*>(m_htmlView)})
        m_content->addWidget(w);
    layout->addWidget(m_content, 1);
    m_editorListen = m_editor->listen([this](const EmailTemplateEditorState&, const EmailTemplateEditorState&) { rebuild(); });
    m_saveListen = m_saveAction->listen([this](const auto&, const auto& next) {
        if (next.result)
            QTimer::singleShot(0, this, [this] { showSaveResult(); });
        rebuild();
    });
    rebuild();
}

EmailTemplateScreen::~EmailTemplateScreen() { *m_alive = false; }

QWidget* EmailTemplateScreen::buildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("emailTemplateTopBar"));
    bar->setFixedHeight(50);
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(12, 0, 12, 0);
    m_barModes = new QStackedWidget(bar);
    outer->addWidget(m_barModes);

    auto* empty = new QWidget(m_barModes);
    auto* emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    auto* tagline = label(QStringLiteral("Create professional email templates compatible with all major email clients"), empty, 12);
    tagline->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().textMuted.name()));
    emptyRow->addStretch(1);
    emptyRow->addWidget(tagline);
    emptyRow->addStretch(1);
    auto* import = barButton(QStringLiteral("Import"), QStringLiteral("Import"), empty, true, tokens().accent);
    import->setObjectName(QStringLiteral("emailImportButton"));
    emptyRow->addWidget(import);
    connect(import, &QPushButton::clicked, this, [this] {
        launchDetached(QStringLiteral("[EmailTemplateService] import"), runImportDialog(this, &*m_editor));
    });
    m_barModes->addWidget(empty);

    auto* full = new QWidget(m_barModes);
    auto* row = new QHBoxLayout(full);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* back = barButton(QStringLiteral("← Templates"), QStringLiteral("Back to the template list"), full);
    back->setObjectName(QStringLiteral("emailTemplatesLink"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { launchDetached(QStringLiteral("[EmailTemplateService] back"), backToTemplates()); });
    row->addWidget(back);
    row->addWidget(label(QStringLiteral("Template:"), full));
    m_name = new QLineEdit(full);
    m_name->setObjectName(QStringLiteral("emailTemplateName"));
    m_name->setMinimumWidth(110);
    m_name->setMaximumWidth(260);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_editor->setTemplateName(text); });
    row->addWidget(m_name, 2);
    m_blockMode = segment(QStringLiteral("Block Mode"), QStringLiteral("Visual drag-and-drop editor"), full);
    m_blockMode->setObjectName(QStringLiteral("emailBlockMode"));
    m_sourceMode = segment(QStringLiteral("Source Mode"), QStringLiteral("HTML code editor"), full);
    m_sourceMode->setObjectName(QStringLiteral("emailSourceMode"));
    connect(m_blockMode, &QPushButton::clicked, this, [this] {
        launchDetached(QStringLiteral("[EmailTemplateService] mode"), switchEditorMode(EmailTemplateEditorMode::block));
    });
    connect(m_sourceMode, &QPushButton::clicked, this, [this] {
        launchDetached(QStringLiteral("[EmailTemplateService] mode"), switchEditorMode(EmailTemplateEditorMode::source));
    });
    row->addWidget(m_blockMode);
    row->addWidget(m_sourceMode);
    row->addWidget(label(QStringLiteral("Subject:"), full));
    m_subject = new QLineEdit(full);
    m_subject->setObjectName(QStringLiteral("emailTemplateSubject"));
    m_subject->setMinimumWidth(130);
    m_subject->setMaximumWidth(320);
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString& text) { m_editor->setSubjectLine(text); });
    row->addWidget(m_subject, 3);
    row->addStretch(0);
    m_viewEdit = segment(QStringLiteral("Edit"), QString(), full);
    m_viewPreview = segment(QStringLiteral("Preview"), QString(), full);
    m_viewHtml = segment(QStringLiteral("HTML"), QString(), full);
    m_viewEdit->setObjectName(QStringLiteral("emailViewEdit"));
    m_viewPreview->setObjectName(QStringLiteral("emailViewPreview"));
    m_viewHtml->setObjectName(QStringLiteral("emailViewHtml"));
    connect(m_viewEdit, &QPushButton::clicked, this, [this] { m_editor->setViewMode(EmailTemplateViewMode::edit); });
    connect(m_viewPreview, &QPushButton::clicked, this, [this] { m_editor->setViewMode(EmailTemplateViewMode::preview); });
    connect(m_viewHtml, &QPushButton::clicked, this, [this] { m_editor->setViewMode(EmailTemplateViewMode::html); });
    row->addWidget(m_viewEdit);
    row->addWidget(m_viewPreview);
    row->addWidget(m_viewHtml);
    m_settings = barButton(QStringLiteral("Settings"), QStringLiteral("Settings"), full);
    m_settings->setObjectName(QStringLiteral("emailSettingsButton"));
    connect(m_settings, &QPushButton::clicked, this, [this] {
        launchDetached(QStringLiteral("[EmailTemplateService] settings"), runSettingsDialog(this, &*m_editor));
    });
    m_duplicate = barButton(QStringLiteral("Duplicate"), QStringLiteral("Duplicate"), full);
    m_duplicate->setObjectName(QStringLiteral("emailDuplicateButton"));
    connect(m_duplicate, &QPushButton::clicked, this, [this] { m_editor->duplicate(); });
    m_save = barButton(QStringLiteral("Save"), QStringLiteral("Save"), full, true, tokens().success);
    m_save->setObjectName(QStringLiteral("emailSaveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { launchDetached(QStringLiteral("[EmailTemplateService] save"), confirmAndSave()); });
    m_send = barButton(QStringLiteral("Send"), QStringLiteral("Send Email"), full, true, tokens().accent);
    m_send->setObjectName(QStringLiteral("emailSendButton"));
    connect(m_send, &QPushButton::clicked, this, [this] {
        launchDetached(QStringLiteral("[EmailTemplateService] send test"), runSendTestDialog(this, &*m_sendAction, m_alive));
    });
    m_export = barButton(QStringLiteral("Export"), QStringLiteral("Export"), full, true, tokens().accent);
    m_export->setObjectName(QStringLiteral("emailExportButton"));
    connect(m_export, &QPushButton::clicked, this, [this] { launchDetached(QStringLiteral("[EmailTemplateService] export"), exportTemplate()); });
    m_errorBadge = new QLabel(QStringLiteral("⚠ HTML error(s) found"), full);
    m_errorBadge->setObjectName(QStringLiteral("emailErrorBadge"));
    m_errorBadge->setStyleSheet(QStringLiteral("color: %1; background: rgba(255,80,80,0.12); border: 1px solid %1; border-radius: 6px; padding: 4px 8px;")
                                    .arg(tokens().danger.name()));
    // Icon buttons, 36 x 36, named by their tooltips.
    const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {
        {m_settings, QStyle::SP_FileDialogDetailedView}, {m_duplicate, QStyle::SP_FileDialogNewFolder},
        {m_save, QStyle::SP_DialogSaveButton},           {m_send, QStyle::SP_ArrowForward},
        {m_export, QStyle::SP_ArrowDown}};
    for (const auto& [button, pixmap] : icons) {
        button->setAccessibleName(button->text());
        button->setText(QString());
        button->setIcon(style()->standardIcon(pixmap));
        button->setFixedSize(36, 36);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_settings), static_cast<QWidget*>(m_duplicate), static_cast<QWidget*>(m_save),
                       static_cast<QWidget*>(m_send), static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_errorBadge)})
        row->addWidget(w);
    m_barModes->addWidget(full);
    return bar;
}

QWidget* EmailTemplateScreen::buildPicker()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("emailTemplatePicker"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(label(QStringLiteral("Quick Start"), page, 20, true));
    auto* cards = new QHBoxLayout;
    auto card = [&](const QString& title, const QString& subtitle, const QColor& from, const QString& name, auto onClick) {
        auto* b = new QPushButton(title + u'\n' + subtitle, page);
        b->setObjectName(name);
        b->setMinimumHeight(84);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 15px; font-weight: 600; border-radius: 10px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                             .arg(from.name(), from.darker(135).name()));
        connect(b, &QPushButton::clicked, this, onClick);
        cards->addWidget(b, 1);
    };
    card(QStringLiteral("Start with Block Mode"), QStringLiteral("Visual drag-and-drop editor"), tokens().accent,
         QStringLiteral("emailStartBlock"), [this] { m_editor->createBlankBlockTemplate(); });
    card(QStringLiteral("Start with Source Mode"), QStringLiteral("HTML code editor"), tokens().success,
         QStringLiteral("emailStartSource"), [this] { m_editor->createBlankSourceTemplate(); });
    layout->addLayout(cards);
    m_existingHeading = label(QStringLiteral("Existing Templates"), page, 18, true);
    layout->addWidget(m_existingHeading);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("emailTemplateSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search templates..."));
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildPickerTiles(); });
    layout->addWidget(m_search);
    m_tilesMessage = new QLabel(page);
    m_tilesMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_tilesMessage, 1);
    m_tiles = new QListView(page);
    m_tiles->setObjectName(QStringLiteral("emailTemplateTiles"));
    m_tiles->setViewMode(QListView::IconMode);
    m_tiles->setResizeMode(QListView::Adjust);
    m_tiles->setUniformItemSizes(true);
    m_tiles->setGridSize(QSize(228, 68));
    m_tiles->setSpacing(4);
    m_tiles->setWordWrap(true);
    m_tiles->setMovement(QListView::Static);
    m_tiles->setSelectionMode(QAbstractItemView::NoSelection);
    m_tiles->setModel(new TemplateTileModel(m_tiles));
    m_tiles->setItemDelegate(new TemplateTileDelegate(m_tiles));
    m_tiles->setMouseTracking(true);
    m_tiles->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(m_tiles, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < int(m_shownTemplates.size()))
            m_editor->loadTemplate(m_shownTemplates[size_t(index.row())]);
    });
    layout->addWidget(m_tiles, 1);
    return page;
}

QWidget* EmailTemplateScreen::buildBlockEditor()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("emailBlockEditor"));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    m_palette = new EmailTemplateBlockPalette(page);
    layout->addWidget(m_palette);

    auto* middle = new QVBoxLayout;
    m_canvas = new EmailTemplateCanvas(*m_editor, page);
    middle->addWidget(m_canvas, 1);
    auto* moves = new QHBoxLayout;
    auto* up = new QPushButton(QStringLiteral("Move Up"), page);
    auto* down = new QPushButton(QStringLiteral("Move Down"), page);
    auto* remove = new QPushButton(QStringLiteral("Delete"), page);
    up->setObjectName(QStringLiteral("emailBlockUp"));
    down->setObjectName(QStringLiteral("emailBlockDown"));
    remove->setObjectName(QStringLiteral("emailBlockDelete"));
    connect(up, &QPushButton::clicked, this, [this] {
        const int row = selectedBlockIndex(m_editor->state());
        m_editor->moveBlock(row, row - 1);
    });
    connect(down, &QPushButton::clicked, this, [this] {
        const int row = selectedBlockIndex(m_editor->state());
        m_editor->moveBlock(row, row + 1);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_editor->state().selectedBlockId)
            m_editor->removeBlock(*m_editor->state().selectedBlockId);
    });
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addWidget(remove);
    moves->addStretch(1);
    middle->addLayout(moves);
    layout->addLayout(middle, 1);

    auto* side = new QScrollArea(page);
    side->setFixedWidth(300);
    side->setWidgetResizable(true);
    auto* sideBody = new QWidget(side);
    auto* sideLayout = new QVBoxLayout(sideBody);
    m_properties = new QWidget(sideBody);
    m_properties->setObjectName(QStringLiteral("emailBlockProperties"));
    m_propertiesLayout = new QVBoxLayout(m_properties);
    m_propertiesLayout->setContentsMargins(0, 0, 0, 0);
    m_variables = new QWidget(sideBody);
    m_variables->setObjectName(QStringLiteral("emailVariablesPanel"));
    m_variablesLayout = new QVBoxLayout(m_variables);
    m_variablesLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_properties);
    sideLayout->addWidget(m_variables);
    m_blockSide = sideLayout;
    sideLayout->addStretch(1);
    side->setWidget(sideBody);
    layout->addWidget(side);
    return page;
}

void EmailTemplateScreen::rebuild()
{
    const EmailTemplateEditorState& s = m_editor->state();
    if (!s.hasContent()) {
        // The sample data typed for a template goes with it.
        delete m_collections;
        m_collections = nullptr;
        m_collectionFields.clear();
        m_barModes->setCurrentIndex(0);
        if (!m_list) {
            m_list = m_container.watch(emailTemplateListProvider);
            m_listListen = m_list->listen([this](const auto&, const auto&) { rebuildPickerTiles(); });
        }
        m_content->setCurrentWidget(m_picker);
        rebuildPickerTiles();
        return;
    }
    if (m_list) {
        m_listListen = {};
        m_list.reset();
        m_search->clear();
    }
    m_barModes->setCurrentIndex(1);
    reseedLineEdit(m_name, s.templateName);
    reseedLineEdit(m_subject, s.subjectLine);
    const bool block = s.editorMode == EmailTemplateEditorMode::block;
    m_blockMode->setChecked(block);
    m_sourceMode->setChecked(!block);
    m_viewEdit->setChecked(s.viewMode == EmailTemplateViewMode::edit);
    m_viewPreview->setChecked(s.viewMode == EmailTemplateViewMode::preview);
    m_viewHtml->setChecked(s.viewMode == EmailTemplateViewMode::html);
    m_settings->setVisible(block);
    m_duplicate->setVisible(!s.isImported);
    const bool blocked = !block && s.htmlErrorCount > 0;
    const bool saving = m_saveAction->state().busy;
    m_save->setEnabled(s.isDirty && !blocked && !saving);
    m_save->setToolTip(blocked ? QStringLiteral("Fix HTML error(s) before saving")
                       : s.isDirty && saving ? QStringLiteral("Saving...")
                       : s.isDirty ? QStringLiteral("Save")
                                   : QStringLiteral("No changes to save"));
    m_send->setEnabled(!blocked);
    m_send->setToolTip(blocked ? QStringLiteral("Fix HTML error(s) before sending") : QStringLiteral("Send Email"));
    m_errorBadge->setVisible(blocked);
    switch (s.viewMode) {
    case EmailTemplateViewMode::html:
        reseedPlainText(m_htmlView, s.effectiveHtml(false));
        m_content->setCurrentWidget(m_htmlView);
        return;
    case EmailTemplateViewMode::preview:
        m_content->setCurrentWidget(m_preview);
        m_preview->refreshNow();
        return;
    case EmailTemplateViewMode::edit:
        break;
    }
    // One variables panel, beside whichever editor shows.
    QVBoxLayout* side = block ? m_blockSide : m_sourceSide;
    if (side->indexOf(m_variables) < 0)
        side->insertWidget(block ? 1 : 0, m_variables);
    rebuildVariables();
    if (block) {
        m_content->setCurrentWidget(m_blockEditor);
        rebuildCanvas();
        rebuildProperties();
    } else {
        m_content->setCurrentWidget(m_sourcePage);
    }
}

void EmailTemplateScreen::rebuildPickerTiles()
{
    if (!m_list)
        return;
    const EmailTemplateListState& list = m_list->state();
    auto* model = static_cast<TemplateTileModel*>(m_tiles->model());
    m_existingHeading->setText(list.loading || list.error ? QStringLiteral("Existing Templates")
                                                          : QStringLiteral("Existing Templates (%1)").arg(list.templates.size()));
    m_shownTemplates.clear();
    if (list.loading || list.error) {
        m_tilesMessage->setText(list.loading ? QStringLiteral("Loading…") : QStringLiteral("Could not load templates."));
        m_tilesMessage->show();
        m_tiles->hide();
        model->setNames({});
        return;
    }
    QStringList names;
    for (int index : filterEmailTemplates(list.templates, m_search->text())) {
        const EmailTemplate& t = list.templates[size_t(index)];
        m_shownTemplates.push_back(t);
        names << (t.displayEvent.isEmpty() ? QStringLiteral("Untitled Template") : t.displayEvent);
    }
    model->setNames(names);
    m_tilesMessage->setText(QStringLiteral("No data"));
    m_tilesMessage->setVisible(names.isEmpty());
    m_tiles->setVisible(!names.isEmpty());
}

void EmailTemplateScreen::rebuildCanvas()
{
    m_canvas->syncFromState();
}

void EmailTemplateScreen::rebuildProperties()
{
    const EmailTemplateEditorState& s = m_editor->state();
    const EmailTemplateBlock* block = nullptr;
    for (const EmailTemplateBlock& b : s.blocks)
        if (s.selectedBlockId == b.id)
            block = &b;
    const QString key = block ? block->id + u'/' + QString::number(int(block->type)) : QString();
    if (key == m_propertiesFor && m_propertiesLayout->count() > 0) {
        // Same block: only fields whose value changed elsewhere are re-seeded.
        if (block) {
            if (auto* content = m_properties->findChild<QPlainTextEdit*>(QStringLiteral("emailPropContent")))
                reseedPlainText(content, block->content);
        }
        return;
    }
    m_propertiesFor = key;
    while (QLayoutItem* item = m_propertiesLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_propertiesLayout->addWidget(label(QStringLiteral("Properties"), m_properties, 14, true));
    if (!block) {
        m_propertiesLayout->addWidget(new QLabel(QStringLiteral("Select a block to edit it."), m_properties));
        return;
    }
    const QString id = block->id;
    EmailTemplateEditorController* editor = &*m_editor;
    auto* form = new QFormLayout;
    auto* holder = new QWidget(m_properties);
    holder->setLayout(form);
    if (block->type != EmailTemplateBlockType::spacer && block->type != EmailTemplateBlockType::divider) {
        auto* content = new QPlainTextEdit(block->content, holder);
        content->setObjectName(QStringLiteral("emailPropContent"));
        content->setFixedHeight(block->type == EmailTemplateBlockType::html ? 160 : 80);
        connect(content, &QPlainTextEdit::textChanged, holder, [editor, id, content] {
            const QString text = content->toPlainText();
            editor->updateBlock(id, [text](const EmailTemplateBlock& b) {
                EmailTemplateBlock next = b;
                next.content = text;
                return next;
            });
        });
        form->addRow(block->type == EmailTemplateBlockType::image ? QStringLiteral("Image URL") : QStringLiteral("Content"), content);
    }
    auto attributeField = [&](const QString& name, const QString& labelText) {
        auto* field = new QLineEdit(block->attribute(name).value_or(QString()), holder);
        field->setObjectName(QStringLiteral("emailProp_") + name);
        connect(field, &QLineEdit::textEdited, holder, [editor, id, name](const QString& text) {
            editor->updateBlock(id, [name, text](const EmailTemplateBlock& b) {
                EmailTemplateBlock next = b;
                next.setAttribute(name, text);
                return next;
            });
        });
        form->addRow(labelText, field);
    };
    if (block->type == EmailTemplateBlockType::button)
        attributeField(QStringLiteral("href"), QStringLiteral("Link"));
    if (block->type == EmailTemplateBlockType::image)
        attributeField(QStringLiteral("alt"), QStringLiteral("Alt text"));
    using Member = std::optional<QString> EmailTemplateBlockStyles::*;
    const std::vector<std::pair<QString, Member>> styles = {
        {QStringLiteral("Text colour"), &EmailTemplateBlockStyles::color},
        {QStringLiteral("Background"), &EmailTemplateBlockStyles::backgroundColor},
        {QStringLiteral("Font size"), &EmailTemplateBlockStyles::fontSize},
        {QStringLiteral("Align"), &EmailTemplateBlockStyles::textAlign},
        {QStringLiteral("Padding"), &EmailTemplateBlockStyles::padding},
        {QStringLiteral("Height"), &EmailTemplateBlockStyles::height},
        {QStringLiteral("Border"), &EmailTemplateBlockStyles::border},
    };
    int n = 0;
    for (const auto& [labelText, member] : styles) {
        auto* field = new QLineEdit((block->styles.*member).value_or(QString()), holder);
        field->setObjectName(QStringLiteral("emailPropStyle%1").arg(n++));
        field->setPlaceholderText(QStringLiteral("default"));
        const Member m = member;
        connect(field, &QLineEdit::textEdited, holder, [editor, id, m](const QString& text) {
            editor->updateBlock(id, [m, text](const EmailTemplateBlock& b) {
                EmailTemplateBlock next = b;
                next.styles.*m = text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
                return next;
            });
        });
        form->addRow(labelText, field);
    }
    m_propertiesLayout->addWidget(holder);
}

void EmailTemplateScreen::rebuildVariables()
{
    const EmailTemplateEditorState& s = m_editor->state();
    QStringList names;
    for (const EmailTemplateVariable& v : s.variables)
        names << v.name;
    if (m_variables->property("names").toStringList() == names && m_variablesLayout->count() > 0) {
        for (const EmailTemplateVariable& v : s.variables)
            if (auto* field = m_variables->findChild<QLineEdit*>(QStringLiteral("emailVar_") + v.name))
                reseedLineEdit(field, v.defaultValue);
        rebuildCollections();
        return;
    }
    rebuildCollections();
    m_variables->setProperty("names", names);
    while (QLayoutItem* item = m_variablesLayout->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != m_collections)
            w->deleteLater();
        delete item;
    }
    m_variablesLayout->addWidget(label(QStringLiteral("Variables"), m_variables, 14, true));
    EmailTemplateEditorController* editor = &*m_editor;
    auto* holder = new QWidget(m_variables);
    auto* form = new QFormLayout(holder);
    for (const EmailTemplateVariable& v : s.variables) {
        auto* field = new QLineEdit(v.defaultValue, holder);
        field->setObjectName(QStringLiteral("emailVar_") + v.name);
        field->setPlaceholderText(QStringLiteral("preview value"));
        const QString name = v.name;
        connect(field, &QLineEdit::textEdited, holder, [editor, name](const QString& text) { editor->updateVariableDefault(name, text); });
        form->addRow(QStringLiteral("{{ %1 }}").arg(v.name), field);
    }
    auto* add = new QLineEdit(holder);
    add->setObjectName(QStringLiteral("emailVarAdd"));
    add->setPlaceholderText(QStringLiteral("Add variable and press Enter"));
    connect(add, &QLineEdit::returnPressed, holder, [editor, add] { editor->addVariable(add->text()); });
    form->addRow(add);
    m_variablesLayout->addWidget(holder);
    m_variablesLayout->addWidget(m_collections);
}

QPlainTextEdit* EmailTemplateScreen::collectionField(const QString& name) const
{
    for (const auto& [key, field] : m_collectionFields)
        if (key == name)
            return field;
    return nullptr;
}

void EmailTemplateScreen::rebuildCollections()
{
    if (!m_collections) {
        m_collections = new QWidget(m_variables);
        m_collections->setObjectName(QStringLiteral("emailCollectionsPanel"));
        m_collectionsLayout = new QVBoxLayout(m_collections);
        m_collectionsLayout->setContentsMargins(0, 8, 0, 0);
        m_collectionsLayout->addWidget(label(QStringLiteral("Collections"), m_collections, 14, true));
        m_collectionsEmpty = new QWidget(m_collections);
        auto* emptyColumn = new QVBoxLayout(m_collectionsEmpty);
        emptyColumn->setContentsMargins(0, 0, 0, 0);
        auto* none = label(QStringLiteral("No collections detected"), m_collectionsEmpty, 13);
        auto* hint = label(QStringLiteral("Liquid loops like {% for item in items %} will be automatically detected"),
                           m_collectionsEmpty, 12);
        for (QLabel* l : {none, hint}) {
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignCenter);
            l->setWordWrap(true);
            l->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().textMuted.name()));
            emptyColumn->addWidget(l);
        }
        m_collectionsLayout->addWidget(m_collectionsEmpty);
        m_variablesLayout->addWidget(m_collections);
    }
    const EmailTemplateEditorState& s = m_editor->state();
    for (const auto& [name, items] : s.collections) {
        if (collectionField(name))
            continue;
        // The text comes from the template once; from then on it is what the admin typed.
        auto* title = label(QStringLiteral("Collection: ") + name, m_collections, 13, true);
        title->setTextFormat(Qt::PlainText);
        auto* field = new QPlainTextEdit(m_collections);
        field->setObjectName(QStringLiteral("emailCollection_") + name);
        field->setPlainText(QString::fromStdString(Json(items).dump(2)));
        field->setFixedHeight(field->fontMetrics().lineSpacing() * 8 + 12);
        field->installEventFilter(this);
        field->setProperty("emailCollection", name);
        auto* used = label(QStringLiteral("Used in: {% for item in ") + name + QStringLiteral(" %}"), m_collections, 11);
        used->setTextFormat(Qt::PlainText);
        used->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().textMuted.name()));
        m_collectionsLayout->addWidget(title);
        m_collectionsLayout->addWidget(field);
        m_collectionsLayout->addWidget(used);
        m_collectionFields.emplace_back(name, field);
    }
    m_collectionsEmpty->setVisible(m_collectionFields.empty());
}

void EmailTemplateScreen::commitCollection(const QString& name)
{
    QPlainTextEdit* field = collectionField(name);
    if (!field)
        return;
    // Anything but a JSON list leaves the sample data as it was.
    const Json parsed = Json::parse(field->toPlainText().toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return;
    std::vector<Json> items(parsed.begin(), parsed.end());
    const std::vector<Json>* current = findEmailTemplateCollection(m_editor->state().collections, name);
    if (!current || *current != items)
        m_editor->updateCollectionJson(name, items);
}

bool EmailTemplateScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const QVariant name = watched->property("emailCollection");
        if (name.isValid())
            commitCollection(name.toString());
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> EmailTemplateScreen::backToTemplates()
{
    if (m_editor->state().isDirty) {
        QPointer<EmailTemplateScreen> self(this);
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Discard"), true}, {QStringLiteral("Keep Editing"), false}};
        const std::optional<bool> discard = co_await showAdminDialog<bool>(
            this, std::move(answers), QStringLiteral("This template has unsaved changes. Discard them and go back to the templates?"));
        if (!self || discard != std::optional<bool>(true))
            co_return;
    }
    m_editor->resetState();
}

QCoro::Task<void> EmailTemplateScreen::confirmAndSave()
{
    QPointer<EmailTemplateScreen> self(this);
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> yes = co_await showAdminDialog<bool>(this, std::move(answers), QStringLiteral("Are you sure you want to save?"));
    if (!self || yes != std::optional<bool>(true))
        co_return;
    co_await m_saveAction->save();
}

void EmailTemplateScreen::showSaveResult()
{
    const std::optional<EmailTemplateSaveResult> result = m_saveAction->state().result;
    if (!result)
        return;
    m_saveAction->clear();
    const bool saved = std::holds_alternative<EmailTemplateSaved>(*result);
    AdminActionResult shown{saved, saved ? QStringLiteral("Template Saved") : QStringLiteral("Could Not Save"),
                            saved ? QStringLiteral("Template saved successfully")
                                  : std::get<EmailTemplateSaveFailure>(*result).message};
    QPointer<EmailTemplateScreen> self(this);
    launch(QStringLiteral("[EmailTemplateService] save result"), [self, shown, saved]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await showAdminMessage(self, shown);
        if (self && saved)
            self->m_editor->resetState();
    });
}

QCoro::Task<void> EmailTemplateScreen::exportTemplate()
{
    const EmailTemplateEditorState& s = m_editor->state();
    const QByteArray bytes = s.effectiveHtml(false).toUtf8();
    const QString name = emailTemplateExportFileName(s.templateName);
    co_await FileDialogs::saveFile(bytes, name);
}

QCoro::Task<void> EmailTemplateScreen::switchEditorMode(EmailTemplateEditorMode mode)
{
    const EmailTemplateEditorState& s = m_editor->state();
    if (mode == EmailTemplateEditorMode::block && s.editorMode == EmailTemplateEditorMode::source && !s.sourceHtml.isEmpty()) {
        // Parsing into blocks drops markup the blocks cannot hold: ask which the admin wants.
        QPointer<EmailTemplateScreen> self(this);
        std::vector<AdminDialogAnswer<EmailSourceToBlocks>> answers{
            {QStringLiteral("Keep as One HTML Block"), EmailSourceToBlocks::keepWhole},
            {QStringLiteral("Convert to Blocks"), EmailSourceToBlocks::parse}};
        const std::optional<EmailSourceToBlocks> choice = co_await showAdminDialog<EmailSourceToBlocks>(
            this, std::move(answers),
            QStringLiteral("Converting HTML to blocks keeps only headings, paragraphs, buttons and images; other markup "
                           "is lost. Keep the HTML whole as one block instead?"),
            QStringLiteral("Switch to Block Mode"));
        if (!self || !choice)
            co_return;
        m_editor->setEditorMode(mode, *choice);
        co_return;
    }
    m_editor->setEditorMode(mode);
}

void registerEmailTemplateScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-email-template"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        QPointer<AppRouter> router = &context.router;
        return new AdminShell(container, match.path, new EmailTemplateScreen(container), [router](const QString& location) {
            if (router)
                router->go(location);
        });
    });
}

} // namespace ferrolyn
