#include "ui/desktop/invite_team/invite_team_panel.h"

#include "ui/desktop/common/overlay_panel_toggle.h"
#include "ui/desktop/notifications/notification_widgets_common.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

const QColor kCard(0xFF222329);
const QColor kInviteErrorRed(0xFFFF594A);

const QString kMessageHint = QStringLiteral(
    "Write a message to your friend here to be included in the email. We will include the Download Link for easy "
    "access to the app. We don\u2019t want your friend to think this is a Spam email... ");

QLabel* inviteTextLabel(const QString& text, double size, int weight, QWidget* parent, const QColor& colour = Qt::white)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(qRound(size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

void paintCard(QWidget* w)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), 16, 16);
    p.fillPath(path, kCard);
}

QPushButton* makeCloseButton(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("\u2715"), parent);
    b->setObjectName(QStringLiteral("inviteClose"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setFixedSize(28, 28);
    return b;
}

} // namespace

// ---- form ----

InviteShareWindow::InviteShareWindow(InviteShareWindowInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("inviteShareWindow"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(inviteTextLabel(QStringLiteral("SHARE THIS APPLICATION WITH"), 14, 700, this));
    titles->addWidget(inviteTextLabel(QStringLiteral("YOUR FRIEND OR COWORKER"), 14, 700, this));
    top->addLayout(titles, 1);
    m_close = makeCloseButton(this);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_in.onClose)
            m_in.onClose();
    });
    top->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(top);

    m_tags = new QWidget(this);
    m_tagsLayout = new QVBoxLayout(m_tags);
    m_tagsLayout->setContentsMargins(0, 0, 0, 0);
    m_tagsLayout->setSpacing(4);
    column->addWidget(m_tags);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("inviteRecipientEntry"));
    m_entry->setPlaceholderText(QStringLiteral("Enter send-to email address."));
    m_entry->installEventFilter(this);
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_entryMessage->clear();
        m_entryMessage->hide();
        if (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(';'))) {
            m_entry->setText(text.left(text.size() - 1));
            commitEntry();
        }
    });
    // SEND takes a typed address too, so it is offered while one is typed.
    connect(m_entry, &QLineEdit::textChanged, this, [this] { updateSend(); });
    column->addWidget(m_entry);
    column->addWidget(inviteTextLabel(QStringLiteral("You can enter multiple email addresses."), 12, 400, this,
                                QColor::fromRgba(0xFF9B9EAC)));
    m_entryMessage = inviteTextLabel(QString(), 12, 400, this, kInviteErrorRed);
    m_entryMessage->setObjectName(QStringLiteral("inviteRecipientMessage"));
    m_entryMessage->hide();
    column->addWidget(m_entryMessage);

    auto* toolbar = new QHBoxLayout;
    m_message = new QTextEdit(this);
    m_message->setObjectName(QStringLiteral("inviteMessage"));
    m_message->setAcceptRichText(true);
    m_message->setPlaceholderText(kMessageHint);
    m_message->setMinimumHeight(140);
    auto addFormat = [&](const QString& label, std::function<void(bool)> apply) {
        auto* b = new QToolButton(this);
        b->setText(label);
        b->setCheckable(true);
        connect(b, &QToolButton::toggled, this, [apply](bool on) { apply(on); });
        toolbar->addWidget(b);
    };
    addFormat(QStringLiteral("B"), [this](bool on) { m_message->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    addFormat(QStringLiteral("I"), [this](bool on) { m_message->setFontItalic(on); });
    addFormat(QStringLiteral("U"), [this](bool on) { m_message->setFontUnderline(on); });
    auto* emoji = new QToolButton(this);
    emoji->setObjectName(QStringLiteral("inviteEmoji"));
    emoji->setText(QStringLiteral("\U0001F642"));
    emoji->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(emoji);
    for (const QString& e : {QStringLiteral("\U0001F642"), QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F389"),
                             QStringLiteral("\U0001F64F"), QStringLiteral("\U0001F680"), QStringLiteral("\u2764\uFE0F")}) {
        menu->addAction(e, this, [this, e] { m_message->insertPlainText(e); });
    }
    emoji->setMenu(menu);
    toolbar->addWidget(emoji);
    toolbar->addStretch(1);
    column->addWidget(m_message);
    column->addLayout(toolbar);

    m_error = inviteTextLabel(QString(), 12, 400, this, kInviteErrorRed);
    m_error->setObjectName(QStringLiteral("inviteError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_send = new QPushButton(QStringLiteral("SEND"), this);
    m_send->setObjectName(QStringLiteral("inviteSend"));
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (!m_entry->text().trimmed().isEmpty() && !commitEntry())
            return;
        if (m_recipients.isEmpty() || !m_in.sendingEnabled)
            return;
        if (m_in.onSend)
            m_in.onSend(submission());
    });
    column->addWidget(m_send, 0, Qt::AlignRight);

    setErrorText(m_in.errorText);
    updateSend();
}

ShareSubmission InviteShareWindow::submission() const
{
    ShareSubmission s;
    s.recipients = m_recipients;
    s.messageText = m_message->toPlainText();
    s.messageHtml = s.messageText.trimmed().isEmpty() ? QString() : m_message->toHtml();
    return s;
}

bool InviteShareWindow::commitEntry()
{
    const QString entry = m_entry->text().trimmed();
    if (entry.isEmpty())
        return true;
    if (const auto error = inviteRecipientError(entry, m_recipients, m_in.senderEmail)) {
        m_entryMessage->setText(*error);
        m_entryMessage->show();
        return false;
    }
    m_recipients.push_back(entry);
    m_entry->clear();
    m_entryMessage->clear();
    m_entryMessage->hide();
    rebuildTags();
    updateSend();
    return true;
}

void InviteShareWindow::rebuildTags()
{
    while (auto* item = m_tagsLayout->takeAt(0)) {
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < m_recipients.size(); ++i) {
        auto* pill = new QWidget(m_tags);
        pill->setObjectName(QStringLiteral("inviteRecipientTag"));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(8, 2, 4, 2);
        row->addWidget(inviteTextLabel(m_recipients[i], 14, 400, pill), 1);
        auto* remove = new QToolButton(pill);
        remove->setText(QStringLiteral("\u2715"));
        const QString address = m_recipients[i];
        connect(remove, &QToolButton::clicked, this, [this, address] {
            m_recipients.removeAll(address);
            rebuildTags();
            updateSend();
        });
        row->addWidget(remove);
        m_tagsLayout->addWidget(pill);
    }
}

void InviteShareWindow::updateSend()
{
    const bool anyone = !m_recipients.isEmpty() || !m_entry->text().trimmed().isEmpty();
    m_send->setEnabled(anyone && m_in.sendingEnabled);
}

void InviteShareWindow::setSendingEnabled(bool enabled)
{
    m_in.sendingEnabled = enabled;
    updateSend();
}

void InviteShareWindow::setErrorText(const std::optional<QString>& text)
{
    m_in.errorText = text;
    m_error->setText(text.value_or(QString()));
    m_error->setVisible(text.has_value());
}

QString InviteShareWindow::recipientMessage() const { return m_entryMessage->text(); }
QString InviteShareWindow::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

bool InviteShareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_entry && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            commitEntry();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (m_in.onClose)
                m_in.onClose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InviteShareWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_in.onClose) {
        m_in.onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InviteShareWindow::paintEvent(QPaintEvent*) { paintCard(this); }

// ---- success ----

InviteShareSuccess::InviteShareSuccess(std::function<void()> onClose, std::function<void()> onShareAgain,
                                       QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("inviteShareSuccess"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    m_close = makeCloseButton(this);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    top->addWidget(m_close);
    column->addLayout(top);
    auto* success = inviteTextLabel(QStringLiteral("SUCCESS"), 16, 700, this);
    success->setAlignment(Qt::AlignCenter);
    column->addWidget(success);
    auto* title = inviteTextLabel(QStringLiteral("INVITATION SENT"), 14, 400, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_again = new QPushButton(QStringLiteral("SHARE AGAIN"), this);
    m_again->setObjectName(QStringLiteral("inviteShareAgain"));
    connect(m_again, &QPushButton::clicked, this, [onShareAgain = std::move(onShareAgain)] {
        if (onShareAgain)
            onShareAgain();
    });
    column->addWidget(m_again, 0, Qt::AlignCenter);
}

void InviteShareSuccess::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_onClose) {
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InviteShareSuccess::paintEvent(QPaintEvent*) { paintCard(this); }

// ---- panel ----

InviteTeamPanel::InviteTeamPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container), m_controller(container)
{
    setObjectName(QStringLiteral("inviteTeamPanel"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_controller, &NotifierBase::changed, this, &InviteTeamPanel::sync);
    sync();
}

void InviteTeamPanel::sync()
{
    const auto& state = m_controller.state();
    auto onClose = [this] { m_controller.close(); };
    if (state.sent) {
        if (m_form) {
            m_form->hide();
            m_form->deleteLater();
            m_form = nullptr;
        }
        if (!m_success) {
            m_success = new InviteShareSuccess(onClose, [this] { m_controller.shareAgain(); }, this);
            m_layout->addWidget(m_success);
            m_success->show();
            m_success->setFocus();
        }
    } else {
        if (m_success) {
            m_success->hide();
            m_success->deleteLater();
            m_success = nullptr;
        }
        if (!m_form) {
            InviteShareWindowInputs in;
            in.senderEmail = m_container ? m_container->read(inviteSenderEmailProvider).state() : std::nullopt;
            in.onClose = onClose;
            in.onSend = [this](const ShareSubmission& submission) {
                launchDetached(QStringLiteral("invite team send"), m_controller.send(submission));
            };
            m_form = new InviteShareWindow(std::move(in), this);
            m_layout->addWidget(m_form);
            m_form->show();
            m_form->recipientEntry()->setFocus();
        }
        m_form->setSendingEnabled(!state.sending);
        m_form->setErrorText(state.error);
    }
    Q_EMIT contentChanged();
}

// ---- overlay ----

InviteTeamPanelOverlay::InviteTeamPanelOverlay(ProviderContainer& container, QWidget* child,
                                               InviteTeamPanelPlacement placement, QWidget* parent)
    : QWidget(parent), m_container(&container), m_placement(std::move(placement))
{
    setObjectName(QStringLiteral("inviteTeamPanelOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_scale = new ScaleBinding(this, [this] { place(); });
    auto makePanel = [this]() -> QWidget* {
        auto* panel = new InviteTeamPanel(*m_container, this);
        connect(panel, &InviteTeamPanel::contentChanged, this, &InviteTeamPanelOverlay::place);
        return panel;
    };
    m_toggle = std::make_unique<OverlayPanelToggle>(
        this, OverlayPanelToggle::Parts{QStringLiteral("invitePanelCatcher"), makePanel, [this] { place(); }});
    m_toggle->follow(container, inviteTeamPanelOpenProvider);
}

InviteTeamPanelOverlay::~InviteTeamPanelOverlay() = default;

InviteTeamPanel* InviteTeamPanelOverlay::panel() const { return static_cast<InviteTeamPanel*>(m_toggle->panel()); }

QWidget* InviteTeamPanelOverlay::catcher() const { return m_toggle->catcher(); }

void InviteTeamPanelOverlay::place()
{
    InviteTeamPanel* shown = m_toggle ? panel() : nullptr;
    if (!shown)
        return;
    const double f = m_scale->factor();
    auto value = [](const std::function<double()>& fn, double fallback) { return fn ? fn() : fallback; };
    const int width = scaledPx(value(m_placement.rightWindowContentWidth, 400), f);
    const int inset = scaledPx(value(m_placement.rightWindowContentInset, 16), f);
    const int top = scaledPx(value(m_placement.headerHeight, 0) + 10, f);
    shown->setFixedWidth(width);
    if (shown->layout())
        shown->layout()->activate();
    const int wanted = shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
    const int h = qMin(qMax(wanted, shown->minimumSizeHint().height()), qMax(0, height() - top));
    shown->setGeometry(this->width() - inset - width, top, width, h);
    shown->raise();
}

void InviteTeamPanelOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace ferrolyn
