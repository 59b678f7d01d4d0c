/*
 * Lays a dimmed overlay with a centred card over the view and runs one share at a time from it. A
 * click on an option goes to selectChannel, which resets the e-mail row and both message lines and
 * then copies the link, starts a social share or waits for an address. Social and e-mail shares
 * continue in coroutines that may outlive the dialog, so they work on copies and check a QPointer
 * after each wait. The Send button's state is derived in syncSend from the field and m_sending,
 * and has to be refreshed after either changes. Closing is left to the owner through the onClose
 * callback.
 */
#include "ui/desktop/video_library/video_library_share_dialog.h"

#include "features/video_library/video_library_media.h"
#include "ui/desktop/chrome/chrome_paint.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ferrolyn {

namespace video_library_share_detail {

// The channel is both the suffix of the button's object name and the key selectChannel branches
// on; for social shares it is also the name recorded with the backend.
struct ShareOption {
    const char* label;
    const char* icon;
    const char* channel;
};

// Listed in display order, left to right. selectChannel matches "email" and "copy-link" by name
// and treats every other channel as a social share, so a new entry also needs a URL from
// buildVideoLibrarySocialShareUrl, or its share is recorded and no page opens.
constexpr ShareOption kOptions[] = {
    {"Linkedin", "assets/video_library/linkedin.svg", "linkedIn"},
    {"Facebook", "assets/video_library/FB.svg", "facebook"},
    {"X", "assets/video_library/x_com.svg", "x"},
    {"Whatsapp", "assets/video_library/WhatsApp.svg", "whatsApp"},
    {"Email", "assets/video_library/Email.svg", "email"},
    {"Copy link", "assets/video_library/CopyLink.svg", "copy-link"},
};

// Shared by copyLink and its timer, which recognises its own message by comparing the text.
const QString kCopied = QStringLiteral("Copied Successfully");

class OptionButton : public QPushButton {
public:
    OptionButton(const ShareOption& option, QWidget* parent)
        : QPushButton(QString::fromUtf8(option.label), parent), m_icon(QString::fromLatin1(option.icon))
    {
        // A click toggles the button before clicked is emitted; selectChannel then sets the state
        // again, so clicking the selected option leaves it selected.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        // Room for what paintEvent draws: the icon from 6 to 46 and the label from 50 to 70.
        setMinimumHeight(72);
    }

protected:
    // Replaces the style's drawing completely, so the checked state shows only through the
    // translucent rounded fill.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            p.setBrush(QColor(255, 255, 255, 40));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
        }
        drawSvg(p, m_icon, QRectF((width() - 40) / 2.0, 6, 40, 40));
        p.setPen(Qt::white);
        p.drawText(QRect(0, 50, width(), 20), Qt::AlignCenter, text());
    }

private:
    QString m_icon;
};

} // namespace video_library_share_detail

namespace vls_detail = video_library_share_detail;

// Held in a provider so that the opener can be swapped. Anything but a valid https URL is refused
// with false before it reaches the desktop.
const Provider<VideoLibraryUrlOpener> videoLibraryUrlOpenerProvider("videoLibraryUrlOpener", [](Ref&) {
    return std::make_shared<VideoLibraryUrlOpener>([](const QString& url) {
        const QUrl parsed(url);
        if (!parsed.isValid() || parsed.scheme() != QLatin1String("https"))
            return false;
        return QDesktopServices::openUrl(parsed);
    });
});

VideoLibraryShareDialog::VideoLibraryShareDialog(ProviderContainer& container, VideoLibraryShareTarget target,
                                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_container(&container), m_target(std::move(target)), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("videoLibraryShareDialog"));
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("videoLibraryShareCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and radius off the card's children, while the QLabel
    // rule reaches every label in it; the error and success lines override that colour with sheets
    // of their own.
    m_card->setStyleSheet(QStringLiteral("#videoLibraryShareCard{background:#1E2229;border-radius:16px;}"
                                         "QLabel{color:white;}"));
    m_card->setFixedWidth(532);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(40, 40, 40, 40);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Share this video"), m_card);
    QFont titleFont(QStringLiteral("Syncopate"));
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* close = new QPushButton(QStringLiteral("✕"), m_card);
    close->setObjectName(QStringLiteral("videoLibraryShareClose"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("color:white;"));
    top->addWidget(title, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* options = new QHBoxLayout;
    for (const auto& option : vls_detail::kOptions) {
        auto* button = new vls_detail::OptionButton(option, m_card);
        button->setObjectName(QStringLiteral("share-") + QString::fromLatin1(option.channel));
        const QString channel = QString::fromLatin1(option.channel);
        connect(button, &QPushButton::clicked, this, [this, channel] { selectChannel(channel); });
        options->addWidget(button, 1);
        m_options.push_back(button);
    }
    column->addLayout(options);
    m_emailRow = new QWidget(m_card);
    auto* emailRow = new QHBoxLayout(m_emailRow);
    emailRow->setContentsMargins(0, 0, 0, 0);
    emailRow->setSpacing(12);
    m_email = new QLineEdit(m_emailRow);
    m_email->setObjectName(QStringLiteral("videoLibraryShareEmail"));
    m_email->setPlaceholderText(QStringLiteral("Email Address"));
    m_email->setFixedSize(334, 40);
    m_send = new QPushButton(QStringLiteral("Send"), m_emailRow);
    m_send->setObjectName(QStringLiteral("videoLibraryShareSend"));
    m_send->setFixedSize(57, 40);
    emailRow->addWidget(m_email);
    emailRow->addWidget(m_send);
    // The card leaves 532 - 2 * 40 = 452 px, and the field, gap and button take 334 + 12 + 57 =
    // 403; the stretch absorbs the other 49 so the two stay at the left.
    emailRow->addStretch(1);
    m_emailRow->hide();
    column->addWidget(m_emailRow);
    m_error = new QLabel(m_card);
    m_error->setObjectName(QStringLiteral("videoLibraryShareError"));
    m_error->setStyleSheet(QStringLiteral("color:#FF5A5A;"));
    m_error->hide();
    column->addWidget(m_error);
    m_success = new QLabel(m_card);
    m_success->setObjectName(QStringLiteral("videoLibraryShareSuccess"));
    m_success->setStyleSheet(QStringLiteral("color:#3CD070;"));
    m_success->setAlignment(Qt::AlignCenter);
    m_success->hide();
    column->addWidget(m_success);

    connect(close, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // textEdited fires for the user's edits only, so the clear() calls in selectChannel and
    // sendEmail do not run onEmailChanged.
    connect(m_email, &QLineEdit::textEdited, this, [this](const QString& text) { onEmailChanged(text); });
    // Return obeys the same gate as the button: nothing is sent while the field is blank or a
    // request is running.
    connect(m_email, &QLineEdit::returnPressed, this, [this] {
        if (m_send->isEnabled())
            sendEmail();
    });
    connect(m_send, &QPushButton::clicked, this, [this] { sendEmail(); });
    syncSend();
}

// Relies on the object names given in the constructor; an unknown channel gives null.
QPushButton* VideoLibraryShareDialog::option(const QString& channel) const
{
    return findChild<QPushButton*>(QStringLiteral("share-") + channel);
}

// An empty text hides the line, so setError({}) is the way to clear it.
void VideoLibraryShareDialog::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void VideoLibraryShareDialog::setSuccess(const QString& text)
{
    m_success->setText(text);
    m_success->setVisible(!text.isEmpty());
}

// Checks only for a non-blank field and no running request. A malformed address leaves Send
// enabled, and sendEmail refuses it.
void VideoLibraryShareDialog::syncSend()
{
    const bool enabled = !m_email->text().trimmed().isEmpty() && !m_sending;
    m_send->setEnabled(enabled);
    m_send->setStyleSheet(enabled ? QStringLiteral("background:#3CFF7A;color:#111;font-weight:bold;border-radius:6px;")
                                  : QStringLiteral("background:#2E4A38;color:#777;border-radius:6px;"));
}

void VideoLibraryShareDialog::selectChannel(const QString& channel)
{
    // The buttons are in no exclusive group, so the single selection is kept here.
    for (auto* b : m_options)
        b->setChecked(b->objectName() == QStringLiteral("share-") + channel);
    m_emailRow->setVisible(channel == QLatin1String("email"));
    // Cleared before the channel's action runs, since copyLink sets its success message at once
    // and would lose it otherwise.
    setError({});
    setSuccess({});
    m_email->clear();
    syncSend();
    if (channel == QLatin1String("copy-link"))
        copyLink();
    else if (channel != QLatin1String("email"))
        openSocialShare(channel);
    // Showing or hiding the e-mail row changes the card's height but not the dialog's size, so no
    // resize event would come. The handler ignores its argument, which makes null fine here.
    resizeEvent(nullptr);
}

// Records the share first and opens the page only after the backend has accepted the record.
void VideoLibraryShareDialog::openSocialShare(const QString& channel)
{
    if (!m_container)
        return;
    auto api = m_container->read(videoLibraryApiProvider).api;
    const QPointer<VideoLibraryShareDialog> self(this);
    const VideoLibraryShareTarget target = m_target;
    launch(QStringLiteral("video library social share"), [self, api, channel, target]() -> QCoro::Task<void> {
        try {
            co_await api->saveShareVideoAnalytics(channel, target.videoId, std::nullopt);
        } catch (...) {
            co_return; // not recorded: no page opens
        }
        // Both the dialog and the container may have gone during the wait, so both are checked
        // again.
        if (!self || !self->m_container)
            co_return;
        const auto url = buildVideoLibrarySocialShareUrl(channel, target.shareUrl);
        if (!url)
            co_return;
        const auto& open = self->m_container->read(videoLibraryUrlOpenerProvider);
        if (open)
            open(*url);
    });
}

void VideoLibraryShareDialog::copyLink()
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_target.shareUrl);
    setSuccess(vls_detail::kCopied);
    const QPointer<VideoLibraryShareDialog> self(this);
    // Clears the line only if it still shows the copy message; a later message such as "Sent
    // Successfully" stays.
    QTimer::singleShot(1300, this, [self] {
        if (self && self->m_success->text() == vls_detail::kCopied)
            self->setSuccess({});
    });
}

void VideoLibraryShareDialog::onEmailChanged(const QString& text)
{
    setError({});
    setSuccess({});
    m_sending = false;
    // A field emptied by the user shows no error, while a partly typed address is validated on
    // each edit.
    if (!text.trimmed().isEmpty()) {
        if (const auto message = validateVideoLibraryShareEmail(text))
            setError(*message);
    }
    syncSend();
}

void VideoLibraryShareDialog::sendEmail()
{
    // The trimmed address is the one validated and sent, so surrounding spaces do not matter.
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        setError(QStringLiteral("Please enter email address"));
        return;
    }
    if (const auto message = validateVideoLibraryShareEmail(email)) {
        setError(*message);
        return;
    }
    if (!m_container)
        return;
    // Set before syncSend, which disables Send for the length of the request.
    m_sending = true;
    setError({});
    setSuccess({});
    syncSend();
    auto api = m_container->read(videoLibraryApiProvider).api;
    const QPointer<VideoLibraryShareDialog> self(this);
    const QString videoId = m_target.videoId;
    launch(QStringLiteral("video library e-mail share"), [self, api, videoId, email]() -> QCoro::Task<void> {
        bool ok = true;
        try {
            co_await api->saveShareVideoAnalytics(QStringLiteral("email"), videoId, email);
        } catch (...) {
            ok = false;
        }
        if (!self)
            co_return;
        self->m_sending = false;
        if (ok) {
            self->m_email->clear();
            self->setSuccess(QStringLiteral("Sent Successfully"));
        }
        // After a success the field is empty, so Send stays disabled; after a failure the address
        // is still there and Send can be used again.
        self->syncSend();
    });
}

void VideoLibraryShareDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 170));
}

void VideoLibraryShareDialog::mousePressEvent(QMouseEvent* event)
{
    // Presses that the card's children ignore climb to the dialog too, so the position decides
    // whether the press was outside. Nothing touches the dialog after the callback.
    if (!m_card->geometry().contains(event->position().toPoint()) && m_onClose) {
        m_onClose();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VideoLibraryShareDialog::resizeEvent(QResizeEvent*)
{
    // Sized before it is moved, because centring uses the new width: in a 1400 px wide dialog the
    // 532 px card starts at x = 434.
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, 104);
}

} // namespace ferrolyn
