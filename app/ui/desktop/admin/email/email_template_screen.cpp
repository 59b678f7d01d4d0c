/*
 * Runs the admin's e-mail template editor: a template picker, a block editor, a source editor with
 * validation, a preview and a read-only HTML view, stacked in one screen. The editor controller
 * holds the shared state: widgets write edits into it, it notifies its listeners, and rebuild()
 * carries the state back into the widgets, setting a text only where it differs. The send-test,
 * settings and import dialogs are coroutines that wait for the user, so they check that their card
 * still exists before touching it again. Saving reports back through a listener on the save
 * action, not through the call that started it.
 */
#include "ui/desktop/admin/email/email_template_screen.h"

#include "ui/desktop/admin/email/email_template_canvas.h"
#include "ui/desktop/admin/email/email_template_legacy_dialog.h"
#include "ui/desktop/admin/email/email_template_snippet_library.h"

#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/email/email_template_html_validator.h"
#include "features/admin/email/email_template_variables.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/primitives/snack_bar.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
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
#include <QPaintEvent>
#include <QPainterPath>
#include <QRegion>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrolyn {

namespace email_template_screen_detail {

const AppTokens& tokens() { return AppTokens::dark(); }

// The fill colour counts only when the button is marked as filled; otherwise the button keeps the
// application's style. A filled button needs its disabled look spelled out as well, because the
// sheet's fixed background would otherwise stay on a disabled Save or Send.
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

// A checkable button for the mode and view choices. The buttons share no exclusive group;
// rebuild() sets the checked flag of each from the editor state, so the state decides which one
// looks pressed.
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

// The text format stays at Qt's automatic detection, so a caller that puts a template's own words
// into the label sets Qt::PlainText afterwards, as the collection titles do.
QLabel* label(const QString& text, QWidget* parent, int size = 13, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setWeight(bold ? QFont::DemiBold : QFont::Medium);
    l->setFont(f);
    return l;
}

// Holds the tile captions and nothing else. A row number is also the index into the screen's
// m_shownTemplates, so both lists have to be filled together and in the same order, as
// rebuildPickerTiles() does.
class TemplateTileModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Replaces the whole list inside a model reset, so the view forgets its old indexes. Changing
    // m_names outside the begin and end calls would leave the view with rows that no longer exist.
    void setNames(QStringList names)
    {
        beginResetModel();
        m_names = std::move(names);
        endResetModel();
    }
    // A flat list has rows only under the invalid root index; answering with the count for a valid
    // parent would make each tile look like a branch of a tree.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // QStringList::value() gives an empty string for a row out of range, so a stale index
        // draws an empty tile and does not read past the list.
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
        // The card is inset by 4 on each side and the text by another 8 and 4: a tile of 220 by 60
        // gives a card of 212 by 52 and a text area of 196 by 44.
        const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);
        // The hover flag reaches the delegate because the list view has mouse tracking switched on
        // in buildPicker().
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
        // elidedText() measures a single line, so the name is cut to about three line widths
        // before it is wrapped: for a text width of 196 and an average character of 7 the limit is
        // 588 - 14 = 574. The two characters held back allow for the space that wrapping at words
        // leaves unused.
        text = metrics.elidedText(text, Qt::ElideRight, limit);
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
        painter->restore();
    }
    // One fixed size for each tile, which the view's uniform item sizes depend on. The grid cell
    // of 228 by 68 set in buildPicker() leaves 8 spare in both directions.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {220, 60}; }
};

// The selected block's index, or -1.
int selectedBlockIndex(const EmailTemplateEditorState& s)
{
    // An unset selectedBlockId equals no id, so with nothing selected the loop runs through and
    // the result is -1. The index holds only for the state passed in; a later move or removal
    // changes it.
    for (int i = 0; i < int(s.blocks.size()); ++i)
        if (s.selectedBlockId == s.blocks[size_t(i)].id)
            return i;
    return -1;
}

// Starts hidden, so it takes no room in the form until there is something to say. Callers set the
// text first and then show the label, and the dialog refits itself to the added line.
QLabel* dialogErrorLabel(QWidget* parent)
{
    auto* error = new QLabel(parent);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().danger.name()));
    error->hide();
    return error;
}

} // namespace email_template_screen_detail

// The recipients of a send-test text: the comma-separated pieces, trimmed,
// empty pieces dropped, sorted into valid and invalid addresses in order.
EmailSendTestRecipients readSendTestRecipients(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    EmailSendTestRecipients out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        out.error = QStringLiteral("Please enter at least one email address.");
        return out;
    }
    QStringList invalid;
    for (const QString& raw : trimmed.split(QLatin1Char(','))) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        if (shape.match(piece).hasMatch())
            out.valid.push_back(piece);
        else
            invalid << piece;
    }
    // Bad addresses are reported first. The other message is reached by a text such as ", ,",
    // which is not blank as a whole but holds no piece that could be an address.
    if (!invalid.isEmpty())
        out.error = QStringLiteral("Invalid email%1: %2").arg(invalid.size() > 1 ? QStringLiteral("s") : QString(),
                                                              invalid.join(QStringLiteral(", ")));
    else if (out.valid.empty())
        out.error = QStringLiteral("Please enter at least one valid email address.");
    // All or nothing: one bad address empties the valid list too, so a caller that sends to
    // out.valid can never reach half of what was typed.
    if (out.error)
        out.valid.clear();
    return out;
}

namespace email_template_screen_detail {

QIcon assetIcon(const QString& asset, int size)
{
    // Drawn at double resolution: a size of 16 makes a pixmap of 32 by 32 real pixels, while the
    // ratio of 2 lets the painter go on working in 16 by 16 units. The ratio has to be set before
    // the painter is opened.
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawSvg(p, asset, QRectF(0, 0, size, size));
    // Painting ends before the pixmap is handed to the icon, so the icon takes the finished
    // picture and no painter is still open on it.
    p.end();
    return QIcon(pixmap);
}

// One line of the send-test summary: a muted caption and the value, cut with an ellipsis.
QWidget* summaryRow(const QString& caption, const QString& value, const QString& name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* key = new QLabel(caption, row);
    key->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().textMuted.name()));
    auto* text = new QLabel(row);
    text->setObjectName(name);
    text->setTextFormat(Qt::PlainText);
    // Cut at a fixed 360 pixels, measured with the label's font at this moment, so a long subject
    // does not widen the dialog. The tooltip set next carries the value in full.
    text->setText(text->fontMetrics().elidedText(value, Qt::ElideRight, 360));
    text->setToolTip(value);
    layout->addWidget(key);
    layout->addWidget(text, 1);
    return row;
}

// The send-test dialog: recipients, the template and subject it sends, then
// the action's result; the dialog closes once that message is closed.
QCoro::Task<void> runSendTestDialog(QWidget* context, EmailTemplateEditorController* editor, EmailTemplateSendTestAction* action,
                                    std::shared_ptr<bool> alive)
{
    // Held through a QPointer because the card may be destroyed while the coroutine or one of the
    // handlers below is waiting; the pointer then reads as null and the code after the wait stops.
    QPointer<EmailTemplateLegacyDialog> card = new EmailTemplateLegacyDialog(context, QStringLiteral("Send Test Email"), 480);
    card->setObjectName(QStringLiteral("emailSendTestDialog"));
    QWidget* body = card->card();
    auto* caption = new QLabel(QStringLiteral("Recipient(s)"), body);
    auto* field = new QLineEdit(body);
    field->setObjectName(QStringLiteral("emailSendTestRecipients"));
    field->setPlaceholderText(QStringLiteral("e.g. jane@example.com, john@example.com"));
    auto* help = new QLabel(QStringLiteral("Separate multiple email addresses with commas"), body);
    help->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(tokens().textMuted.name()));
    auto* errorRow = new QWidget(body);
    errorRow->setObjectName(QStringLiteral("emailSendTestError"));
    auto* errorLayout = new QHBoxLayout(errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    auto* errorIcon = new QLabel(errorRow);
    errorIcon->setPixmap(errorRow->style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    QLabel* error = dialogErrorLabel(errorRow);
    error->setObjectName(QStringLiteral("emailSendTestErrorText"));
    // The helper returns a hidden label. Here the row around it is hidden instead, so the icon and
    // the text appear and disappear together.
    error->show();
    errorLayout->addWidget(errorIcon);
    errorLayout->addWidget(error, 1);
    errorRow->hide();
    const EmailTemplateEditorState& s = editor->state();
    // The subject is run through the template's variables as they stand when the dialog opens; the
    // summary does not follow later changes. If nothing is left of it, the summary says "(no
    // subject)".
    const QString subject = processEmailTemplateVariablesInString(s.subjectLine, s.variables);
    auto* summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("emailSendTestSummary"));
    summary->setStyleSheet(QStringLiteral("#emailSendTestSummary { background: %1; border-radius: 6px; }").arg(tokens().inputFill.name()));
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(12, 10, 12, 10);
    summaryLayout->addWidget(summaryRow(QStringLiteral("Template:"), s.templateName, QStringLiteral("emailSendTestTemplate"), summary));
    summaryLayout->addWidget(summaryRow(QStringLiteral("Subject:"), subject.isEmpty() ? QStringLiteral("(no subject)") : subject,
                                        QStringLiteral("emailSendTestSubject"), summary));
    // An empty holder that breaks a circle: the buttons want their press handler when they are
    // created, but the handler needs refresh, and refresh needs the buttons. The real function is
    // stored in the holder further down, and a press before that does nothing.
    auto press = std::make_shared<std::function<void()>>();
    auto* buttons = new AdminFormDialogButtons(QStringLiteral("Send Email"), [press] { if (*press) (*press)(); },
                                               [card] { if (card) card->reject(); }, body);
    AdminDialogButton* submit = buttons->submitButton();
    submit->setObjectName(QStringLiteral("emailSendTestSubmit"));
    submit->setIcon(assetIcon(QStringLiteral("assets/common_assets/EmailIcon.svg"), 16));
    card->form()->addWidget(caption);
    card->form()->addWidget(field);
    card->form()->addWidget(help);
    card->form()->addWidget(errorRow);
    card->form()->addWidget(summary);
    card->form()->addWidget(buttons);
    // Shared, because each lambda copies what it captures. With a plain bool, send and refresh
    // would each look at a flag of their own and the guard against a second send would not hold.
    auto sending = std::make_shared<bool>(false);
    // Shows or clears the message and the red border together. No message empties the field's
    // style sheet, which gives it back its ordinary look.
    const auto setError = [field, error, errorRow](const std::optional<QString>& message) {
        error->setText(message.value_or(QString()));
        errorRow->setVisible(message.has_value());
        field->setStyleSheet(message ? QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(tokens().danger.name()) : QString());
    };
    // The flag passed to setBusy() is raised in two cases: while a send runs, with the caption
    // "Sending...", and while the field is blank, with the normal caption, so that nothing can be
    // submitted without text.
    const auto refresh = [buttons, field, sending] {
        if (*sending)
            buttons->setBusy(true, QStringLiteral("Sending..."));
        else
            buttons->setBusy(field->text().trimmed().isEmpty(), QStringLiteral("Send Email"));
    };
    const std::weak_ptr<bool> weak = alive;
    QPointer<QWidget> where = context;
    const auto send = [card, field, action, sending, setError, refresh, weak, where] {
        // One send at a time: a second press or Enter while one runs is ignored.
        if (*sending)
            return;
        // The text is read again at the moment of sending. On an error the message is shown and
        // the function ends before the sending flag is raised, so the admin can correct the field
        // and press again.
        const EmailSendTestRecipients recipients = readSendTestRecipients(field->text());
        setError(recipients.error);
        if (recipients.error)
            return;
        *sending = true;
        refresh();
        launch(QStringLiteral("[EmailTemplateService] send test"), [card, action, sending, refresh, weak, where,
                                                                    to = recipients.valid]() -> QCoro::Task<void> {
            co_await action->send(to);
            if (weak.expired())
                co_return;
            // The result is copied out before clear() is called on the action, since both concern
            // the same state and the message below still needs it.
            const std::optional<EmailTemplateSendTestResult> result = action->state().result;
            action->clear();
            if (!card)
                co_return;
            *sending = false;
            // The button is released before the message appears, and in the same way for success
            // and failure. The flag has to be lowered first, because refresh() reads it.
            refresh();
            if (!result || !where)
                co_return;
            AdminActionResult shown;
            // A result is either a sent report or a failure, so once get_if finds no sent report
            // the std::get below cannot miss.
            if (const auto* sent = std::get_if<EmailTemplateSendTestSent>(&*result)) {
                shown.ok = true;
                shown.title = QStringLiteral("Test Email Sent");
                shown.message = sent->message;
            } else {
                shown.title = QStringLiteral("Could Not Send");
                shown.message = std::get<EmailTemplateSendTestFailure>(*result).message;
            }
            co_await showAdminMessage(card.data(), shown);
            // However the message was closed, the send-test dialog closes after it.
            if (card)
                card->accept();
        });
    };
    // Typing withdraws the last complaint and updates the button. textEdited fires for the user's
    // input only, so a text set by code would not clear an error.
    QObject::connect(field, &QLineEdit::textEdited, card, [setError, refresh] {
        setError(std::nullopt);
        refresh();
    });
    QObject::connect(field, &QLineEdit::returnPressed, card, send);
    *press = send;
    // Run once by hand so that the dialog opens with its button disabled, the recipient field
    // still being empty.
    refresh();
    // Enter belongs to the field: no button of the card is its default.
    for (QPushButton* b : card->findChildren<QPushButton*>()) {
        // A QDialog lets Enter press an auto-default button. The field's returnPressed already
        // calls send, so such a button would make one key press act twice.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    card->open();
    field->setFocus();
    // open() returns at once, so the coroutine parks here while the handlers above do the work,
    // and goes on when the dialog is finished. The card is then removed through deleteLater(),
    // because a handler of one of its own widgets may still be running.
    co_await qCoro(card.data(), &QDialog::finished);
    if (card)
        card->deleteLater();
}

QCoro::Task<void> runSettingsDialog(QWidget* context, EmailTemplateEditorController* editor)
{
    // A copy, not a reference: it only seeds the fields, and the state behind it may change while
    // the dialog is open.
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
    // Uses the enum value as the list position, so the fonts in the loop above must stay in the
    // order of their enumerators, starting from zero. The way back does not depend on this, as it
    // reads the value stored with the item.
    font->setCurrentIndex(int(current.fontFamily));
    auto* width = new QSpinBox(card->card());
    width->setObjectName(QStringLiteral("emailSettingsWidth"));
    // The range is set before the value, and the spin box clamps to it: a stored width of 200 is
    // shown as 320, and Apply then writes 320 back.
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
    // The handler is attached after the buttons are built and decides by itself whether the dialog
    // closes. A colour that fails the check leaves the card open with what was typed still in the
    // fields.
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
    // The fields can still be read here, since the finished card is hidden but not yet deleted.
    // Closing or cancelling gives another result and leaves the settings alone.
    if (card->result() == QDialog::Accepted) {
        const QString bg = background->text().trimmed();
        const QString cb = content->text().trimmed();
        const auto family = EmailTemplateFontFamily(font->currentData().toInt());
        const int max = width->value();
        // The change is given as a function from the current settings to the next ones. It starts
        // from the settings held at that moment, so a value this dialog does not show keeps
        // whatever it has then.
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
        // Picking and reading a file both take waiting, so the click starts a coroutine of its own
        // and the import dialog stays usable meanwhile.
        launch(QStringLiteral("[EmailTemplateService] import file"), [card, name, text, error]() -> QCoro::Task<void> {
            const QStringList extensions = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("liquid")};
            const std::optional<PickedFile> file = co_await FileDialogs::pickFile(extensions);
            // Ends quietly when the picker was cancelled or the import dialog was closed while the
            // picker was open.
            if (!card || !file)
                co_return;
            QByteArray bytes;
            bool failed = false;
            // The handler only notes the failure. The message waits until the card has been
            // checked, because the error label belongs to the card and may be gone after the read.
            try {
                bytes = co_await file->readAsBytes();
            } catch (const std::exception&) {
                failed = true;
            }
            if (!card)
                co_return;
            // The limit is 2 * 1024 * 1024 = 2097152 bytes; a file of exactly that size is still
            // taken. The size is checked after reading, and neither a failure nor an oversized
            // file touches the text already in the field.
            if (failed || bytes.size() > 2 * 1024 * 1024) {
                const QString problem = failed ? QString(QStringLiteral("Could not read the file."))
                                               : QString(QStringLiteral("The file is larger than 2 MB."));
                error->setText(problem);
                error->show();
                co_return;
            }
            // The bytes are taken as UTF-8; sequences that are not valid in it become replacement
            // characters, and no error is raised.
            text->setPlainText(QString::fromUtf8(bytes));
            // A name already typed is kept. Otherwise the file name without its last extension is
            // used: welcome.html gives welcome, and order.paid.html gives order.paid.
            if (name->text().trimmed().isEmpty())
                name->setText(QFileInfo(file->name()).completeBaseName());
        });
    });
    // White space alone does not count as HTML. As in the settings dialog, the check sits in the
    // press handler, so the card is accepted only with something to import.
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
        // A blank name becomes "Imported Template", so the controller is never handed an empty one
        // from here. The HTML itself is passed on untrimmed.
        const QString templateName = name->text().trimmed().isEmpty() ? QStringLiteral("Imported Template") : name->text().trimmed();
        editor->importHtml(text->toPlainText(), templateName);
    }
    card->deleteLater();
}

} // namespace email_template_screen_detail

using namespace email_template_screen_detail;

// Returns positions in the given list, in their original order, so the caller can reach the full
// templates without a search. An empty query keeps them all; otherwise the text must occur in the
// display name or in the event name, whatever the case. A template without an event is judged by
// its display name alone. Spaces in the query count, since it is not trimmed.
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

// setText() moves the caret to the end, so it is called only for a different value. While the
// admin types, the new text goes to the controller and comes straight back through rebuild(); the
// comparison turns that return trip into nothing.
void reseedLineEdit(QLineEdit* field, const QString& value)
{
    if (field->text() != value)
        field->setText(value);
}

// setPlainText() drops the caret and the undo history and emits textChanged. Skipping an equal
// text keeps them, and it also ends the loop from textChanged through the controller and its
// listener back to this field.
void reseedPlainText(QPlainTextEdit* field, const QString& value)
{
    if (field->toPlainText() != value)
        field->setPlainText(value);
}

// Highlighter.

EmailHtmlHighlighter::EmailHtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Colours one line at a time, and a later setFormat() replaces an earlier one on the same
// characters, so the order of the passes is their priority. In <a href="{{url}}"> the quoted value
// is first coloured as a string, and then {{url}} is painted over it as a template tag; comments
// come last and cover all of these.
void EmailHtmlHighlighter::highlightBlock(const QString& text)
{
    // The patterns are static, so they are compiled once and not again for each line that is
    // repainted.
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
        // Only the captured name is coloured. The white space the pattern needs before it and the
        // equals sign after it keep their own format.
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
    // The state is reset first and raised only by a comment left open on this line. The
    // highlighter goes on to the next line when the state changes, which is how opening or closing
    // a comment recolours the lines below it.
    setCurrentBlockState(0);
    while (start >= 0) {
        const int end = int(text.indexOf(QLatin1String("-->"), start));
        // In "a <!-- b --> c" the comment starts at 2 and its end mark at 9, so the length is 9 -
        // 2 + 3 = 10 and the search goes on at 12. Without an end mark the rest of the line is
        // taken; the next search then starts at the end of the text, finds nothing and ends the
        // loop.
        const int length = end < 0 ? int(text.size()) - start : end - start + 3;
        if (end < 0)
            setCurrentBlockState(1);
        setFormat(start, length, commentFormat);
        start = int(text.indexOf(QLatin1String("<!--"), start + length));
    }
}

// Source text with its gutter.

namespace email_template_screen_detail {

// A strip that only passes its paint events on. The drawing sits in the text edit because the
// block geometry it needs is protected in QPlainTextEdit.
class SourceGutter : public QWidget {
public:
    explicit SourceGutter(EmailSourceTextEdit* text) : QWidget(text), m_text(text) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        m_text->paintGutter(p, event->rect());
    }

private:
    EmailSourceTextEdit* m_text;
};

} // namespace email_template_screen_detail

EmailSourceTextEdit::EmailSourceTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    m_gutter = new SourceGutter(this);
    m_gutter->setObjectName(QStringLiteral("emailSourceGutter"));
    // Reserves the room on the left in which the gutter lies. The top margin stays zero, so a y
    // coordinate means the same in the gutter as in the text viewport, and paintGutter() relies on
    // that.
    setViewportMargins(kGutterWidth + kGutterMargin, 0, 0, 0);
    // A scroll moves the pixels already drawn by dy; any other request repaints just the strip
    // beside the changed text. Without this link the numbers would stand still while the text
    // moves.
    connect(this, &QPlainTextEdit::updateRequest, m_gutter, [this](const QRect& rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    // Adding or removing a line shifts the numbers below it, so the whole gutter is redrawn.
    connect(this, &QPlainTextEdit::blockCountChanged, m_gutter, [this] { m_gutter->update(); });
}

// Takes line numbers counted from zero, as QTextBlock counts them. Validation runs after each
// pause in typing, and the comparison spares a repaint when it finds the same lines again.
void EmailSourceTextEdit::setIssueLines(QList<int> lines)
{
    if (lines == m_issueLines)
        return;
    m_issueLines = std::move(lines);
    m_gutter->update();
}

void EmailSourceTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect inner = contentsRect();
    // No layout manages the gutter, so it is placed by hand on each resize, inside the frame as
    // contentsRect() gives it.
    m_gutter->setGeometry(inner.left(), inner.top(), kGutterWidth, inner.height());
}

void EmailSourceTextEdit::paintGutter(QPainter& p, const QRect& area)
{
    const AppTokens& t = tokens();
    p.fillRect(area, t.surface);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    // Starts at the first visible block and walks down until a line begins below the area to be
    // painted, so the cost depends on what is on screen and not on the length of the source.
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= area.bottom()) {
        const qreal height = blockBoundingRect(block).height();
        // Lines above the dirty area are not drawn, but their height is still added to top below;
        // leaving that out would place the following numbers too high.
        if (block.isVisible() && top + height >= area.top()) {
            const int line = block.blockNumber();
            // The row is 8 narrower than the gutter, which keeps the right-aligned number off the
            // text. The marker of a line with an issue is a dot around x = 10 with radius 4, so it
            // covers 6 to 14 on the left.
            const QRectF row(0, top, kGutterWidth - 8, lineHeight);
            if (m_issueLines.contains(line)) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.danger);
                p.drawEllipse(QPointF(10, top + lineHeight / 2.0), 4, 4);
            }
            p.setPen(m_issueLines.contains(line) ? t.danger : t.textMuted);
            p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
        }
        block = block.next();
        top += height;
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
    m_text = new EmailSourceTextEdit(split);
    m_text->setObjectName(QStringLiteral("emailSourceText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_text->setFont(mono);
    // Needs no variable, since the highlighter is owned by the document it is given and goes away
    // with it.
    new EmailHtmlHighlighter(m_text->document());
    m_issues = new QListWidget(split);
    m_issues->setObjectName(QStringLiteral("emailSourceIssues"));
    m_issues->setMaximumHeight(140);
    split->addWidget(m_text);
    split->addWidget(m_issues);
    split->setStretchFactor(0, 1);
    layout->addWidget(split);
    m_validate = new QTimer(this);
    // Each change restarts the single-shot timer, so validation runs 500 ms after the last one and
    // not for each key.
    m_validate->setSingleShot(true);
    m_validate->setInterval(500);
    connect(m_validate, &QTimer::timeout, this, &EmailTemplateSourceEditor::validateNow);
    // A text that came from the state equals sourceHtml and is not written back; only a real edit
    // is. The timer starts in both cases, because a source loaded from elsewhere needs checking
    // just as much.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        if (text != m_editor.state().sourceHtml)
            m_editor.setSourceHtml(text);
        m_validate->start();
    });
    connect(m_issues, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The item carries the line counted from zero, while its caption shows that number plus
        // one. The caret goes to the start of the line, and the focus moves so that typing can go
        // on there.
        const QTextBlock block = m_text->document()->findBlockByNumber(item->data(Qt::UserRole).toInt());
        QTextCursor cursor(block);
        m_text->setTextCursor(cursor);
        m_text->setFocus();
    });
    m_listen = m_editor.listen([this](const EmailTemplateEditorState&, const EmailTemplateEditorState&) { syncFromState(); });
    // The first fill and check are done at once, so the issue list and the controller's error
    // count are right before the first edit. validateNow() also stops the timer that filling the
    // text has just started.
    syncFromState();
    validateNow();
}

void EmailTemplateSourceEditor::syncFromState() { reseedPlainText(m_text, m_editor.state().sourceHtml); }

void EmailTemplateSourceEditor::validateNow()
{
    // A direct call makes a pending timed one pointless, so it is cancelled and the same text is
    // not analysed twice.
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
        // The cursor marks only a position, without a selection; the full-width property is what
        // stretches the background over the whole line.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
    }
    m_issues->setVisible(!issues.empty());
    m_text->setExtraSelections(marks);
    // Two issues on one line give two rows in the list below but a single marker in the gutter, so
    // the lines are collected without repeats.
    QList<int> lines;
    for (const EmailTemplateHtmlIssue& issue : issues)
        if (!lines.contains(issue.line))
            lines << issue.line;
    m_text->setIssueLines(lines);
    // Counts issues, not lines. rebuild() disables saving and sending in source mode while this
    // number is above zero, so it must also be reported when it falls back to zero.
    m_editor.setHtmlErrorCount(int(issues.size()));
}

// Preview pane.

namespace email_template_screen_detail {

QPainterPath roundedPath(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A soft shadow under a rounded shape: a few widening, fading outlines.
void paintSoftShadow(QPainter& p, const QRectF& shape, qreal radius, int spread)
{
    // Draws the widest outline first and lets the narrower ones pile up on it, so the shade is
    // darkest next to the shape. The alpha of a layer is 40 / spread + 2 in whole numbers: 8 for a
    // spread of 6, and 5 for 12. Each layer is moved down by 2, as if lit from above.
    p.setPen(Qt::NoPen);
    for (int i = spread; i > 0; --i) {
        p.setBrush(QColor(0, 0, 0, 40 / spread + 2));
        p.drawPath(roundedPath(shape.adjusted(-i, -i + 2, i, i + 2), radius + i));
    }
}

// A widget whose children show only inside its rounded outline.
class RoundedClip : public QWidget {
public:
    RoundedClip(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A mask cuts child widgets as well, which painting rounded corners here would not do. It
        // belongs to one size, so it is made anew on each resize.
        setMask(QRegion(roundedPath(QRectF(rect()), m_radius).toFillPolygon().toPolygon()));
    }

private:
    qreal m_radius;
};

// The desktop card: the background with corner radius 8 on a soft shadow.
class DesktopCard : public QWidget {
public:
    // The part of the widget's own area kept free for the shadow. The preview pane uses the same
    // constant for the inner margins, so the mail begins where the painted card does, and takes it
    // off the outer inset.
    static constexpr int kShadow = 6;
    using QWidget::QWidget;
    void setFill(const QColor& fill)
    {
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        paintSoftShadow(p, shape, 8, kShadow);
        p.setBrush(m_fill);
        p.drawPath(roundedPath(shape, 8));
    }

private:
    QColor m_fill = Qt::white;
};

// The phone: a near-black body with an 8-wide rim and corner radius 44 on a
// drop shadow; the screen inside the rim; the notch over the screen's top.
class PhoneFrame : public QWidget {
public:
    static constexpr int kShadow = 12;
    explicit PhoneFrame(QWidget* parent) : QWidget(parent)
    {
        // The body is the screen of 375 by 812 plus a rim of 8 on each side, which gives 391 by
        // 828. With 12 for the shadow all round, the widget is 415 by 852. These sizes are fixed
        // and do not follow the interface scale.
        setFixedSize(391 + 2 * kShadow, 828 + 2 * kShadow);
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("emailPhoneFrame"));
        m_body->setGeometry(kShadow, kShadow, 391, 828);
        m_body->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The screen's corner radius is the body's 44 less the rim of 8, so both curves share a
        // centre and the rim keeps its width around the corners.
        m_screen = new RoundedClip(36, m_body);
        m_screen->setObjectName(QStringLiteral("emailPreviewFrame"));
        m_screen->setGeometry(8, 8, 375, 812);
        m_screen->setAutoFillBackground(true);
        (new QVBoxLayout(m_screen))->setContentsMargins(0, 0, 0, 0);
        m_notch = new QWidget(m_body);
        m_notch->setObjectName(QStringLiteral("emailPhoneNotch"));
        // Centred across the body: (391 - 160) / 2 is 115 in whole numbers. The top of 8 puts it
        // flush with the upper edge of the screen.
        m_notch->setGeometry((391 - 160) / 2, 8, 160, 28);
        // The notch has square corners at the top, where it meets the rim, and curves 18 wide at
        // the bottom.
        QPainterPath notch;
        notch.moveTo(0, 0);
        notch.lineTo(160, 0);
        notch.lineTo(160, 28 - 18);
        notch.quadTo(160, 28, 160 - 18, 28);
        notch.lineTo(18, 28);
        notch.quadTo(0, 28, 0, 28 - 18);
        notch.closeSubpath();
        m_notch->setMask(QRegion(notch.toFillPolygon().toPolygon()));
        m_notch->setAutoFillBackground(true);
        QPalette dark = m_notch->palette();
        dark.setColor(QPalette::Window, QColor(0x1A, 0x1A, 0x1A));
        m_notch->setPalette(dark);
        // Keeps the notch above the screen. The mail surface is later placed inside the screen
        // widget, so it stays beneath the notch as well.
        m_notch->raise();
    }
    QWidget* screen() const { return m_screen; }
    QWidget* body() const { return m_body; }
    void setFill(const QColor& fill)
    {
        // The screen fills its own background from the Window role, so changing the palette is
        // enough to recolour it.
        QPalette pal = m_screen->palette();
        pal.setColor(QPalette::Window, fill);
        m_screen->setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The body widget draws nothing itself; its rectangle is painted here, on the outer
        // widget, because the shadow has to reach beyond the body's edges. Both rectangles must
        // keep the same numbers.
        const QRectF body(kShadow, kShadow, 391, 828);
        paintSoftShadow(p, body, 44, kShadow);
        p.setBrush(QColor(0x1A, 0x1A, 0x1A));
        p.drawPath(roundedPath(body, 44));
    }

private:
    QWidget* m_body;
    RoundedClip* m_screen;
    QWidget* m_notch;
};

// The device button's picture: a monitor on its stand, or a phone.
QIcon deviceIcon(bool mobile, const QColor& colour)
{
    // The picture is designed on a grid of 18 by 18 units and held in 36 by 36 pixels, like the
    // asset icons.
    QPixmap pixmap(QSize(18, 18) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    if (mobile) {
        p.drawRoundedRect(QRectF(5, 1.5, 8, 15), 1.8, 1.8);
        p.drawLine(QPointF(8, 14), QPointF(10, 14));
    } else {
        p.drawRoundedRect(QRectF(1.5, 2.5, 15, 10), 1.5, 1.5);
        p.drawLine(QPointF(9, 12.5), QPointF(9, 15.5));
        p.drawLine(QPointF(5.5, 15.5), QPointF(12.5, 15.5));
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace email_template_screen_detail

QColor emailPreviewBackground(const EmailBlockSettings& settings)
{
    // A colour text the parser cannot read gives white, the paper colour the preview surface
    // starts with.
    return parseEmailTemplateCssColor(settings.emailBackgroundColor).value_or(QColor(Qt::white));
}

EmailTemplatePreviewPane::EmailTemplatePreviewPane(EmailTemplateEditorController& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("emailTemplatePreviewPane"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tokens().background);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("emailPreviewDeviceBar"));
    m_bar->setStyleSheet(QStringLiteral("#emailPreviewDeviceBar { background: %1; border-bottom: 1px solid %2; }")
                             .arg(tokens().surface.name(), tokens().border.name()));
    auto* row = new QHBoxLayout(m_bar);
    row->addStretch(1);
    m_desktop = new QToolButton(m_bar);
    m_desktop->setObjectName(QStringLiteral("emailPreviewDesktop"));
    m_desktop->setToolTip(QStringLiteral("Desktop view"));
    m_mobile = new QToolButton(m_bar);
    m_mobile->setObjectName(QStringLiteral("emailPreviewMobile"));
    m_mobile->setToolTip(QStringLiteral("Mobile view"));
    for (QToolButton* b : {m_desktop, m_mobile}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addWidget(m_bar);
    m_views = new QStackedWidget(this);
    // Desktop: the card fills the space left inside the inset; its shadow
    // is painted in the card's own margin.
    m_desktopPage = new QWidget(m_views);
    auto* desktopLayout = new QVBoxLayout(m_desktopPage);
    auto* card = new DesktopCard(m_desktopPage);
    card->setObjectName(QStringLiteral("emailPreviewDesktopCard"));
    // Kept as a plain QWidget pointer, like the phone below, and cast back where the fill is set.
    // The cast holds because this constructor is what creates the card.
    m_card = card;
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(DesktopCard::kShadow, DesktopCard::kShadow, DesktopCard::kShadow, DesktopCard::kShadow);
    m_cardClip = new RoundedClip(8, card);
    (new QVBoxLayout(m_cardClip))->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_cardClip);
    desktopLayout->addWidget(card);
    // Mobile: the phone centred at the top of a box that scrolls down; the
    // phone's shadow takes the top of the inset.
    m_phonePage = new QWidget(m_views);
    auto* phoneLayout = new QVBoxLayout(m_phonePage);
    m_phoneScroll = new QScrollArea(m_phonePage);
    phoneLayout->addWidget(m_phoneScroll);
    m_phoneScroll->setObjectName(QStringLiteral("emailPreviewPhoneScroll"));
    m_phoneScroll->setFrameShape(QFrame::NoFrame);
    m_phoneScroll->setWidgetResizable(true);
    m_phoneScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_phoneScroll->viewport()->setAutoFillBackground(false);
    auto* phoneHolder = new QWidget;
    phoneHolder->setAutoFillBackground(false);
    auto* phoneRow = new QHBoxLayout(phoneHolder);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    auto* phone = new PhoneFrame(phoneHolder);
    m_phone = phone;
    phoneRow->addStretch(1);
    phoneRow->addWidget(phone, 0, Qt::AlignTop);
    phoneRow->addStretch(1);
    m_phoneScroll->setWidget(phoneHolder);
    m_views->addWidget(m_desktopPage);
    m_views->addWidget(m_phonePage);
    layout->addWidget(m_views, 1);
    // One surface serves both devices. It starts in the desktop card, and refreshNow() moves it
    // into the phone's screen and back, so the mail is not held in two documents.
    m_surface = new EmailTemplatePreviewSurface(m_cardClip);
    m_surface->setFrameShape(QFrame::NoFrame);
    m_cardClip->layout()->addWidget(m_surface);
    // The buttons only write the device into the state; the redraw comes from the state's
    // listeners, so a device set by other code looks the same.
    connect(m_desktop, &QToolButton::clicked, this, [this] { m_editor.setDeviceSize(EmailTemplateDeviceSize::desktop); });
    connect(m_mobile, &QToolButton::clicked, this, [this] { m_editor.setDeviceSize(EmailTemplateDeviceSize::mobile); });
    // The binding has to exist before the first applyScale(), which reads its pixel factor; the
    // binding calls the same function later on.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    connect(m_debounce, &QTimer::timeout, this, &EmailTemplatePreviewPane::refreshNow);
    m_listen = m_editor.listen([this](const EmailTemplateEditorState&, const EmailTemplateEditorState&) {
        // A hidden preview ignores changes. Nothing is lost by that, since rebuild() calls
        // refreshNow() when it brings the preview to the front.
        if (isVisible())
            m_debounce->start();
    });
    refreshNow();
}

void EmailTemplatePreviewPane::applyScale()
{
    const auto px = [this](double units) { return m_scale->px(units); };
    m_bar->layout()->setContentsMargins(px(8), px(8), px(8), px(8));
    m_bar->layout()->setSpacing(px(6));
    for (QToolButton* b : {m_desktop, m_mobile}) {
        b->setIconSize(QSize(px(18), px(18)));
        b->setFixedSize(px(36), px(32));
    }
    const int inset = px(20);
    // The shadow counts as part of the inset: at scale 1 the margin is 20 - 6 = 14, so the visible
    // edge of the card lies 20 from the page's edge.
    m_desktopPage->layout()->setContentsMargins(inset - DesktopCard::kShadow, inset - DesktopCard::kShadow,
                                                inset - DesktopCard::kShadow, inset - DesktopCard::kShadow);
    // At scale 1 the top margin is 20 - 12 = 8. At a small scale the inset may be less than the
    // phone's fixed shadow, and the lower bound of zero keeps the margin from going negative.
    m_phonePage->layout()->setContentsMargins(inset, std::max(0, inset - PhoneFrame::kShadow), inset, inset);
}

QWidget* EmailTemplatePreviewPane::previewBox() const
{
    // Page 1 of the stack is the phone and page 0 the desktop card; refreshNow() uses the same
    // numbers.
    return m_views->currentIndex() == 1 ? static_cast<QWidget*>(m_phoneScroll) : m_cardClip;
}

QWidget* EmailTemplatePreviewPane::phoneScreen() const
{
    return static_cast<PhoneFrame*>(m_phone)->screen();
}

QWidget* EmailTemplatePreviewPane::phoneFrame() const
{
    return static_cast<PhoneFrame*>(m_phone)->body();
}

void EmailTemplatePreviewPane::refreshNow()
{
    // Drops a pending timed refresh, as this call already shows the latest state.
    m_debounce->stop();
    const EmailTemplateEditorState& s = m_editor.state();
    const bool mobile = s.deviceSize == EmailTemplateDeviceSize::mobile;
    const AppTokens& t = tokens();
    for (QToolButton* b : {m_desktop, m_mobile}) {
        // True for the button that matches the device: for the desktop button both sides are false
        // in desktop mode, for the mobile button both are true in mobile mode.
        const bool on = (b == m_mobile) == mobile;
        b->setChecked(on);
        b->setIcon(deviceIcon(b == m_mobile, on ? QColor(Qt::white) : t.textPrimary));
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; }")
                             .arg(on ? t.accent.name() : t.panel.name(), on ? t.accent.name() : t.border.name()));
    }
    m_background = emailPreviewBackground(s.blockSettings);
    static_cast<DesktopCard*>(m_card)->setFill(m_background);
    static_cast<PhoneFrame*>(m_phone)->setFill(m_background);
    QWidget* host = mobile ? phoneScreen() : m_cardClip;
    // Moves the surface only when the device has changed. It leaves the old layout first, and
    // adding it to the new one changes its parent; Qt hides a widget that gets a new parent, so it
    // must be shown again.
    if (m_surface->parentWidget() != host) {
        if (QLayout* from = m_surface->parentWidget()->layout())
            from->removeWidget(m_surface);
        host->layout()->addWidget(m_surface);
        m_surface->show();
    }
    // Gives the browser the template's background, so a mail that sets no colour of its own sits
    // on the same colour as the card or phone around it.
    QPalette mail = m_surface->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        mail.setColor(group, QPalette::Base, m_background);
        mail.setColor(group, QPalette::Window, m_background);
    }
    m_surface->setPalette(mail);
    m_views->setCurrentIndex(mobile ? 1 : 0);
    // Comes last, when the surface is in its place. Unchanged HTML is skipped by setEmailHtml(),
    // so a mere change of device does not parse the mail again.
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
        // A cursor made on the document is separate from the one the admin sees, so the caret
        // stays where it is. The insertion fires textChanged and reaches the controller like typed
        // text.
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
    // The stretch is the only entry for now; rebuild() puts the variables panel in front of it
    // while the source editor shows.
    m_sourceSide->addStretch(1);
    sourceRow->addWidget(sourceSide);
    m_preview = new EmailTemplatePreviewPane(*m_editor, this);
    // The HTML view: a bar with "Copy" over the stored HTML, selectable.
    m_htmlPage = new QWidget(this);
    m_htmlPage->setObjectName(QStringLiteral("emailHtmlPage"));
    auto* htmlColumn = new QVBoxLayout(m_htmlPage);
    htmlColumn->setContentsMargins(0, 0, 0, 0);
    htmlColumn->setSpacing(0);
    auto* htmlBar = new QFrame(m_htmlPage);
    htmlBar->setObjectName(QStringLiteral("emailHtmlBar"));
    htmlBar->setStyleSheet(QStringLiteral("#emailHtmlBar { border-bottom: 1px solid %1; }").arg(tokens().border.name()));
    auto* htmlBarRow = new QHBoxLayout(htmlBar);
    htmlBarRow->setContentsMargins(12, 8, 12, 8);
    htmlBarRow->addStretch(1);
    m_htmlCopy = new QPushButton(QStringLiteral("Copy"), htmlBar);
    m_htmlCopy->setObjectName(QStringLiteral("emailHtmlCopy"));
    m_htmlCopy->setCursor(Qt::PointingHandCursor);
    m_htmlCopy->setIcon(assetIcon(QStringLiteral("assets/video_library/CopyLink.svg"), 14));
    m_htmlCopy->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; padding: 4px 10px; background: transparent; }")
                                  .arg(tokens().border.name()));
    htmlBarRow->addWidget(m_htmlCopy);
    htmlColumn->addWidget(htmlBar);
    m_htmlView = new QPlainTextEdit(m_htmlPage);
    m_htmlView->setObjectName(QStringLiteral("emailHtmlView"));
    m_htmlView->setReadOnly(true);
    // Set after setReadOnly(), which chooses interaction flags of its own; in the other order the
    // keyboard selection asked for here could be lost.
    m_htmlView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_htmlView->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(13);
        m_htmlView->setFont(mono);
    }
    new EmailHtmlHighlighter(m_htmlView->document());
    htmlColumn->addWidget(m_htmlView, 1);
    connect(m_htmlCopy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_htmlView->toPlainText());
        if (m_htmlPage->isVisible())
            SnackBar::show(m_htmlPage, QStringLiteral("Copied to clipboard"));
    });
    for (QWidget* w : {m_picker, m_blockEditor, m_sourcePage, static_cast<QWidget*>(m_preview), m_htmlPage})
        m_content->addWidget(w);
    layout->addWidget(m_content, 1);
    // Listening starts only now, because rebuild() touches all the pages made above, and building
    // the source editor has already written an error count into the controller. The call at the
    // end then brings the finished widgets in line with the state.
    m_editorListen = m_editor->listen([this](const EmailTemplateEditorState&, const EmailTemplateEditorState&) { rebuild(); });
    // The result is handled in the next turn of the event loop, because showSaveResult() clears
    // the action's state and should not do so from inside that state's own notification. With this
    // screen as the timer's context, nothing runs if the screen is destroyed first.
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
    // Page 0 is the bar beside the picker, with Import, and page 1 the full bar for an open
    // template. rebuild() selects them by these numbers, so they must be added in this order.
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
    // textEdited reports the admin's typing only, so the name that rebuild() puts into the field
    // is not sent back to the controller. The subject field works the same way.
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
        launchDetached(QStringLiteral("[EmailTemplateService] send test"), runSendTestDialog(this, &*m_editor, &*m_sendAction, m_alive));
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
        // The caption is kept as the accessible name before it is cleared from the face of the
        // button, so the order of these two lines matters. After that the icon is what shows, and
        // the tooltip tells a mouse user what the button does.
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
    // Builds one start card and adds it to the row. The handler's type is left open so that each
    // call can pass its own lambda, and the gradient's end colour is derived from its start.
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
    // Unlike the other fields this one listens to textChanged, so a text set or cleared by code
    // filters the tiles too.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildPickerTiles(); });
    layout->addWidget(m_search);
    // The message and the tile list take turns in the same space: rebuildPickerTiles() shows one
    // of them and hides the other.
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
    // Tiles are not selected; a click opens the template at once, so a lasting selection would
    // mean nothing.
    m_tiles->setSelectionMode(QAbstractItemView::NoSelection);
    m_tiles->setModel(new TemplateTileModel(m_tiles));
    m_tiles->setItemDelegate(new TemplateTileDelegate(m_tiles));
    m_tiles->setMouseTracking(true);
    m_tiles->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The row is looked up in m_shownTemplates, the filtered copy, and not in the full list, where
    // the same number may belong to another template. Loading changes the editor state, which
    // makes rebuild() leave the picker.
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
    // The row is looked up at the moment of the press, because the selection and the order may
    // have changed since the button was made. With row 2 selected it asks for a move from 2 to 1.
    connect(up, &QPushButton::clicked, this, [this] {
        const int row = selectedBlockIndex(m_editor->state());
        m_editor->moveBlock(row, row - 1);
    });
    connect(down, &QPushButton::clicked, this, [this] {
        const int row = selectedBlockIndex(m_editor->state());
        m_editor->moveBlock(row, row + 1);
    });
    // Removal goes by id and not by row, and without a selection the button does nothing.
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
    // The two inner layouts are kept in members because their content is replaced later: the
    // properties when another block is selected, the variables when the list of names changes.
    m_propertiesLayout = new QVBoxLayout(m_properties);
    m_propertiesLayout->setContentsMargins(0, 0, 0, 0);
    m_variables = new QWidget(sideBody);
    m_variables->setObjectName(QStringLiteral("emailVariablesPanel"));
    m_variablesLayout = new QVBoxLayout(m_variables);
    m_variablesLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_properties);
    sideLayout->addWidget(m_variables);
    // Remembered so that rebuild() can bring the variables panel back here after the source editor
    // has had it. Position 1 is between the properties and the stretch.
    m_blockSide = sideLayout;
    sideLayout->addStretch(1);
    side->setWidget(sideBody);
    layout->addWidget(side);
    return page;
}

void EmailTemplateScreen::rebuild()
{
    // Brings the whole screen in line with the editor state and runs on each change of it, typing
    // included. That is why fields are reseeded only where they differ and panels are rebuilt only
    // when their structure changes. It also runs on changes of the save action, whose busy flag it
    // reads.
    const EmailTemplateEditorState& s = m_editor->state();
    if (!s.hasContent()) {
        // The sample data typed for a template goes with it.
        delete m_collections;
        // The text fields were children of the deleted panel, so the list that points at them is
        // emptied as well. rebuildCollections() makes a new panel when the next template is
        // edited.
        m_collections = nullptr;
        m_collectionFields.clear();
        m_barModes->setCurrentIndex(0);
        // The template list is watched only while the picker shows. Coming back from a template
        // takes a new watch, and later passes through here keep the one they have.
        if (!m_list) {
            m_list = m_container.watch(emailTemplateListProvider);
            m_listListen = m_list->listen([this](const auto&, const auto&) { rebuildPickerTiles(); });
        }
        m_content->setCurrentWidget(m_picker);
        rebuildPickerTiles();
        return;
    }
    // The list is let go before the search is cleared. Clearing fires textChanged, and
    // rebuildPickerTiles() then finds no list and returns, so the tiles are not worked through
    // once more on the way out.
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
    // HTML issues hold back saving and sending in source mode only; in block mode the count is
    // ignored, even if it was left above zero by an earlier look at the source.
    const bool blocked = !block && s.htmlErrorCount > 0;
    const bool saving = m_saveAction->state().busy;
    // Saving needs a change, no blocking issue and no save already running. The tooltip names the
    // first reason that applies, with HTML errors ahead of a running save.
    m_save->setEnabled(s.isDirty && !blocked && !saving);
    m_save->setToolTip(blocked ? QStringLiteral("Fix HTML error(s) before saving")
                       : s.isDirty && saving ? QStringLiteral("Saving...")
                       : s.isDirty ? QStringLiteral("Save")
                                   : QStringLiteral("No changes to save"));
    // Sending does not depend on unsaved changes, so a test can go out before or after saving.
    m_send->setEnabled(!blocked);
    m_send->setToolTip(blocked ? QStringLiteral("Fix HTML error(s) before sending") : QStringLiteral("Send Email"));
    m_errorBadge->setVisible(blocked);
    switch (s.viewMode) {
    case EmailTemplateViewMode::html:
        // The HTML and preview views return early. The panels beside the editors are not kept up
        // to date meanwhile and catch up on the first pass in the edit view.
        reseedPlainText(m_htmlView, s.effectiveHtml(false));
        m_content->setCurrentWidget(m_htmlPage);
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
    // A layout that already holds the panel is left alone. Otherwise inserting it takes it out of
    // the other editor's column: to place 1 below the block properties, or to place 0 above the
    // stretch beside the source.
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
    // Without a watched list the picker is not showing, so there is nothing to fill.
    if (!m_list)
        return;
    const EmailTemplateListState& list = m_list->state();
    auto* model = static_cast<TemplateTileModel*>(m_tiles->model());
    // The number is that of all the stored templates, not of those the search leaves: with 12
    // templates and 3 matches the heading still says 12.
    m_existingHeading->setText(list.loading || list.error ? QStringLiteral("Existing Templates")
                                                          : QStringLiteral("Existing Templates (%1)").arg(list.templates.size()));
    m_shownTemplates.clear();
    // While loading or after an error, the names and the shown templates are both emptied, so a
    // click cannot reach a template from the previous list. Loading is reported ahead of an error.
    if (list.loading || list.error) {
        m_tilesMessage->setText(list.loading ? QStringLiteral("Loading…") : QStringLiteral("Could not load templates."));
        m_tilesMessage->show();
        m_tiles->hide();
        model->setNames({});
        return;
    }
    QStringList names;
    // The caption and the template are added in the same step, which keeps a tile's row equal to
    // its index in m_shownTemplates. A template without a display name still gets a tile, under
    // "Untitled Template".
    for (int index : filterEmailTemplates(list.templates, m_search->text())) {
        const EmailTemplate& t = list.templates[size_t(index)];
        m_shownTemplates.push_back(t);
        names << (t.displayEvent.isEmpty() ? QStringLiteral("Untitled Template") : t.displayEvent);
    }
    model->setNames(names);
    m_tilesMessage->setText(QStringLiteral("No data"));
    // With no tiles the message takes their place, both for an empty list and for a search that
    // matches nothing.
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
    // The key joins the block's id and its type, so selecting another block or a change of type
    // builds a new form, while an edit to the same block does not.
    const QString key = block ? block->id + u'/' + QString::number(int(block->type)) : QString();
    // The count tells a panel that was never filled from one that already says nothing is
    // selected; by the key alone the two look the same on the first pass.
    if (key == m_propertiesFor && m_propertiesLayout->count() > 0) {
        // Same block: only fields whose value changed elsewhere are re-seeded.
        if (block) {
            // The content can also be edited on the canvas, so it is brought up to date here. When
            // the change came from this very field the texts are equal and the caret stays.
            if (auto* content = m_properties->findChild<QPlainTextEdit*>(QStringLiteral("emailPropContent")))
                reseedPlainText(content, block->content);
        }
        return;
    }
    m_propertiesFor = key;
    while (QLayoutItem* item = m_propertiesLayout->takeAt(0)) {
        // Deleted later, because this may run inside a signal of one of these widgets. takeAt()
        // hands over the layout item too, and that is a separate object to delete.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_propertiesLayout->addWidget(label(QStringLiteral("Properties"), m_properties, 14, true));
    if (!block) {
        m_propertiesLayout->addWidget(new QLabel(QStringLiteral("Select a block to edit it."), m_properties));
        return;
    }
    // The handlers keep the id and not the block pointer, which is only good for the state read in
    // this pass. They are connected with holder as context, so they end when the form is replaced.
    const QString id = block->id;
    EmailTemplateEditorController* editor = &*m_editor;
    auto* form = new QFormLayout;
    auto* holder = new QWidget(m_properties);
    holder->setLayout(form);
    // Spacers and dividers have no text to edit. For an image the content is its address, and the
    // row is labelled to match.
    if (block->type != EmailTemplateBlockType::spacer && block->type != EmailTemplateBlockType::divider) {
        auto* content = new QPlainTextEdit(block->content, holder);
        content->setObjectName(QStringLiteral("emailPropContent"));
        content->setFixedHeight(block->type == EmailTemplateBlockType::html ? 160 : 80);
        connect(content, &QPlainTextEdit::textChanged, holder, [editor, id, content] {
            const QString text = content->toPlainText();
            // The block is changed by a function that copies the current one and sets a single
            // member, so edits made elsewhere to the same block are not overwritten by an old
            // copy.
            editor->updateBlock(id, [text](const EmailTemplateBlock& b) {
                EmailTemplateBlock next = b;
                next.content = text;
                return next;
            });
        });
        form->addRow(block->type == EmailTemplateBlockType::image ? QStringLiteral("Image URL") : QStringLiteral("Content"), content);
    }
    // Adds a line for one named attribute. An emptied field stores an empty text under that name,
    // unlike the style fields below, where blank removes the value.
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
    // A table of captions and pointers to members, so that one loop serves all the styles. The
    // position gives the field its object name, from emailPropStyle0 for the text colour to
    // emailPropStyle6 for the border; a row put in the middle would rename those after it.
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
                // A blank field means no value, so the block falls back to its default; otherwise
                // the trimmed text is stored as typed, without a check of its form.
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
    // The names drawn last are kept as a property of the panel. While the same names stand in the
    // same order, only the values are reseeded, so the rows stay and the field being typed in
    // keeps its focus.
    if (m_variables->property("names").toStringList() == names && m_variablesLayout->count() > 0) {
        for (const EmailTemplateVariable& v : s.variables)
            if (auto* field = m_variables->findChild<QLineEdit*>(QStringLiteral("emailVar_") + v.name))
                reseedLineEdit(field, v.defaultValue);
        rebuildCollections();
        return;
    }
    // Called before the clearing below, so that the collections panel exists by the time it is
    // spared there and added again at the end.
    rebuildCollections();
    m_variables->setProperty("names", names);
    while (QLayoutItem* item = m_variablesLayout->takeAt(0)) {
        // The collections panel is taken out of the layout but not deleted, since it holds sample
        // data that may not have been committed yet. The other widgets go later, because a click
        // on a row's own Remove button can lead here.
        if (QWidget* w = item->widget(); w && w != m_collections)
            w->deleteLater();
        delete item;
    }
    m_variablesLayout->addWidget(label(QStringLiteral("Variables"), m_variables, 14, true));
    EmailTemplateEditorController* editor = &*m_editor;
    auto* holder = new QWidget(m_variables);
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    for (const EmailTemplateVariable& v : s.variables) {
        const QString name = v.name;
        auto* row = new QHBoxLayout;
        // The name as the template writes it, never read as markup.
        auto* title = new QLabel(holder);
        title->setObjectName(QStringLiteral("emailVarLabel_") + name);
        title->setTextFormat(Qt::PlainText);
        title->setFont(mono);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(tokens().accent.name()));
        title->setText(QStringLiteral("{{") + name + QStringLiteral("}}"));
        title->setToolTip(title->text());
        title->setMinimumWidth(0);
        // The name does not ask for width, so a long one is cut at its share of the narrow column
        // and does not push the field and the button out; the tooltip has it in full.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* field = new QLineEdit(v.defaultValue, holder);
        field->setObjectName(QStringLiteral("emailVar_") + name);
        field->setPlaceholderText(QStringLiteral("Default value"));
        connect(field, &QLineEdit::textEdited, holder, [editor, name](const QString& text) { editor->updateVariableDefault(name, text); });
        auto* remove = new QToolButton(holder);
        remove->setObjectName(QStringLiteral("emailVarRemove_") + name);
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(assetIcon(QStringLiteral("assets/common_assets/close-icon.svg"), 12));
        connect(remove, &QToolButton::clicked, holder, [editor, name] { editor->removeVariable(name); });
        row->addWidget(title, 2);
        row->addWidget(field, 3);
        row->addWidget(remove);
        rows->addLayout(row);
    }
    auto* addRow = new QHBoxLayout;
    auto* add = new QLineEdit(holder);
    add->setObjectName(QStringLiteral("emailVarAdd"));
    add->setPlaceholderText(QStringLiteral("Variable name"));
    auto* plus = new QToolButton(holder);
    plus->setObjectName(QStringLiteral("emailVarAddButton"));
    plus->setText(QStringLiteral("+"));
    // The text is read and the field emptied before the controller is called, because a new
    // variable changes the list of names and this row, field included, is then replaced.
    const auto addVariable = [editor, add] {
        const QString name = add->text();
        add->clear();
        editor->addVariable(name);
    };
    connect(add, &QLineEdit::returnPressed, holder, addVariable);
    connect(plus, &QToolButton::clicked, holder, addVariable);
    addRow->addWidget(add, 1);
    addRow->addWidget(plus);
    rows->addLayout(addRow);
    m_variablesLayout->addWidget(holder);
    // Put back last, so the collections stay below the variables however often the rows are
    // rebuilt.
    m_variablesLayout->addWidget(m_collections);
}

QPlainTextEdit* EmailTemplateScreen::collectionField(const QString& name) const
{
    // Gives null for a name that has no field; rebuildCollections() takes that as the sign that
    // one must be made.
    for (const auto& [key, field] : m_collectionFields)
        if (key == name)
            return field;
    return nullptr;
}

void EmailTemplateScreen::rebuildCollections()
{
    // Made on first need and kept until the template is closed, so that what the admin typed
    // outlives the rebuilds in between.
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
        // Fields are added here but not taken away one by one: a name that already has one is
        // passed over, and they go together when rebuild() deletes the panel.
        if (collectionField(name))
            continue;
        // The text comes from the template once; from then on it is what the admin typed.
        auto* title = label(QStringLiteral("Collection: ") + name, m_collections, 13, true);
        title->setTextFormat(Qt::PlainText);
        auto* field = new QPlainTextEdit(m_collections);
        field->setObjectName(QStringLiteral("emailCollection_") + name);
        // Written with an indent of two, so the list can be read and edited by hand.
        field->setPlainText(QString::fromStdString(Json(items).dump(2)));
        field->setFixedHeight(field->fontMetrics().lineSpacing() * 8 + 12);
        // Together with the property set next this ties the field to eventFilter(): leaving the
        // field commits its text under that name. It is not committed at each key, as JSON is
        // seldom complete while being typed.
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
    // The parser is told not to throw, so broken text comes back as a discarded value. [{"a":1}]
    // is taken; {"a":1} is valid but no list, and [1, is broken, and for both the typed text stays
    // in the field for correction.
    if (parsed.is_discarded() || !parsed.is_array())
        return;
    std::vector<Json> items(parsed.begin(), parsed.end());
    const std::vector<Json>* current = findEmailTemplateCollection(m_editor->state().collections, name);
    // Compared as parsed values, so leaving the field after a change of spacing alone does not
    // touch the editor state.
    if (!current || *current != items)
        m_editor->updateCollectionJson(name, items);
}

bool EmailTemplateScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // An object without the property gives an invalid value, so a focus change elsewhere is
        // passed over. The event still goes to the base class and the field loses its focus as
        // usual.
        const QVariant name = watched->property("emailCollection");
        if (name.isValid())
            commitCollection(name.toString());
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> EmailTemplateScreen::backToTemplates()
{
    // Without unsaved changes there is no question and the reset follows at once.
    if (m_editor->state().isDirty) {
        QPointer<EmailTemplateScreen> self(this);
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Discard"), true}, {QStringLiteral("Keep Editing"), false}};
        const std::optional<bool> discard = co_await showAdminDialog<bool>(
            this, std::move(answers), QStringLiteral("This template has unsaved changes. Discard them and go back to the templates?"));
        // Closing the dialog without an answer gives an empty optional, which counts as Keep
        // Editing. The screen is checked first, as it may have gone while the question was open.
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
    // Only an explicit Yes saves; No and a dismissed dialog both end here.
    if (!self || yes != std::optional<bool>(true))
        co_return;
    // The outcome is not read here. It reaches the screen through the listener on the save action,
    // which leads to showSaveResult().
    co_await m_saveAction->save();
}

void EmailTemplateScreen::showSaveResult()
{
    const std::optional<EmailTemplateSaveResult> result = m_saveAction->state().result;
    // Several notifications may each have queued a call while one result was present; the first
    // call takes it and the others find nothing and return.
    if (!result)
        return;
    // Cleared before the message is shown, so a rebuild or another notification meanwhile does not
    // announce the same save again. The copy above is what the message uses.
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
        // After a successful save and its message the editor is reset, which is the same step that
        // leads back to the templates. A failed save leaves the template open with its changes.
        if (self && saved)
            self->m_editor->resetState();
    });
}

QCoro::Task<void> EmailTemplateScreen::exportTemplate()
{
    const EmailTemplateEditorState& s = m_editor->state();
    // The bytes and the name are both taken before the wait, so edits made while the file dialog
    // is open do not get into the export. The HTML comes from the same call that fills the HTML
    // view.
    const QByteArray bytes = s.effectiveHtml(false).toUtf8();
    const QString name = emailTemplateExportFileName(s.templateName);
    co_await FileDialogs::saveFile(bytes, name);
}

QCoro::Task<void> EmailTemplateScreen::switchEditorMode(EmailTemplateEditorMode mode)
{
    const EmailTemplateEditorState& s = m_editor->state();
    // The question is asked only on the way from a non-empty source to blocks. The other direction
    // and an empty source switch at once, since no markup is at stake.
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
        // Dismissing the question changes nothing: the mode is set only once one of the two ways
        // has been chosen.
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
        // The screen keeps a reference to this container, so the container has to outlive the page
        // that is built here.
        ProviderContainer& container = *context.container;
        return adminShellPage(match, context, new EmailTemplateScreen(container));
    });
}

} // namespace ferrolyn
