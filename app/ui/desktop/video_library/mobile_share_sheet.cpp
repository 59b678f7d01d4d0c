/*
 * Shows a share card along the bottom of a host widget, with a grid of channel icons, and opens it
 * when the session's share target changes. Picking an icon goes through selectChannel, which
 * copies the link, opens a share page, or shows a receiver field whose Send button leads to send.
 * Network steps run as coroutines that hold a QPointer to the sheet and check it again after each
 * wait, since the user may close the sheet meanwhile. Visibility and enabled state are derived in
 * sync from the selected key, the typed text and the sending flag, and place recomputes the card's
 * height after such changes. The close callback runs once, whether the sheet is dismissed or
 * destroyed with its host.
 */
#include "ui/desktop/video_library/mobile_share_sheet.h"

#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_preview.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/video_library/video_library_share_dialog.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ferrolyn {

namespace mobile_share_sheet_detail {

// One icon of the grid. The key serves as selection value, as suffix of the button's object name
// and as channel name in the analytics call, so changing one affects all three.
struct Channel {
    const char* label;
    const char* key;   // empty for More
    const char* icon;  // empty: a glyph
    const char* glyph;
    QRgb colour;
};

// The order here is the order on screen, filled row by row with four to a row.
constexpr Channel kChannels[] = {
    {"LinkedIn", "linkedIn", "assets/video_library/linkedin.svg", "", 0xff0a66c2},
    {"Facebook", "facebook", "assets/video_library/FB.svg", "", 0xff1877f2},
    {"X", "x", "assets/video_library/x_com.svg", "", 0xff000000},
    {"Whatsapp", "whatsApp", "assets/video_library/WhatsApp.svg", "", 0xff25d366},
    {"Email", "email", "assets/video_library/Email.svg", "", 0xff3a3f47},
    {"Message", "sms", "", "\u2709", 0xff34c759},
    {"Copy link", "copy-link", "assets/video_library/CopyLink.svg", "", 0xff3a3f47},
    {"More", "", "", "\u22ef", 0xff3a3f47},
};

// Also the marker copyLink compares against to decide whether the message on screen is still its
// own.
const QString kCopiedText = QStringLiteral("Copied Successfully");
const QString kPreviewNote = QStringLiteral("Preview only: nothing is shared or sent from here.");
// WhatsApp's application link; its web page is tried when the app cannot open it.
const QString kWhatsAppAppLink = QStringLiteral("whatsapp://send?text=");

class ChannelIcon : public QPushButton {
public:
    ChannelIcon(const Channel& channel, QWidget* parent)
        : QPushButton(QString::fromUtf8(channel.label), parent), m_channel(channel)
    {
        // A click toggles the checked state before the clicked signal arrives, so the handlers set
        // the final state themselves.
        setCheckable(true);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(80, 84);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the fixed width of 80 the circle starts at x = (80 - 56) / 2 = 12. The top offset
        // of 2 leaves room for the half of the selection ring that falls outside the circle.
        const QRectF circle((width() - 56) / 2.0, 2, 56, 56);
        if (QLatin1String(m_channel.key) == QLatin1String("whatsApp")) {
            QLinearGradient g(circle.topLeft(), circle.bottomRight());
            g.setColorAt(0, QColor(0xff5bd066));
            g.setColorAt(1, QColor(0xff1da851));
            p.setBrush(g);
        } else {
            p.setBrush(QColor::fromRgba(m_channel.colour));
        }
        p.setPen(isChecked() ? QPen(Qt::white, 2) : Qt::NoPen);
        p.drawEllipse(circle);
        const QRectF icon(circle.center().x() - 14, circle.center().y() - 14, 28, 28);
        // Tests the first character, so an empty path selects the glyph branch.
        if (*m_channel.icon) {
            drawSvg(p, QString::fromLatin1(m_channel.icon), icon);
        } else {
            p.setPen(Qt::white);
            QFont f = font();
            f.setPixelSize(22);
            p.setFont(f);
            p.drawText(icon, Qt::AlignCenter, QString::fromUtf8(m_channel.glyph));
        }
        p.setPen(QColor(230, 230, 230));
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(QRect(0, 62, width(), 20), Qt::AlignCenter, text());
    }

private:
    // A copy of the table entry; its pointers refer to string literals, which last for the whole
    // program.
    Channel m_channel;
};

} // namespace mobile_share_sheet_detail

namespace mss_detail = mobile_share_sheet_detail;

// Builds the card hidden behind no extra step: the sheet is a child of the host, is laid out and
// raised, and shows itself at the end. The callback is run when the sheet goes away.
VideoLibraryMobileShareSheet::VideoLibraryMobileShareSheet(ProviderContainer& container, VideoLibraryShareTarget target,
                                                           QWidget* host, std::function<void()> onClosed)
    : QWidget(host), m_container(&container), m_target(std::move(target)), m_host(host), m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("videoLibraryMobileShareSheet"));
    m_sheet = new QWidget(this);
    m_sheet->setObjectName(QStringLiteral("videoLibraryMobileShareCard"));
    m_sheet->setAttribute(Qt::WA_StyledBackground);
    m_sheet->setStyleSheet(QStringLiteral("#videoLibraryMobileShareCard{background:#1E2229;border-top-left-radius:20px;"
                                          "border-top-right-radius:20px;} QLabel{color:white;}"));
    auto* column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(12);
    auto* handle = new QWidget(m_sheet);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("background:#5A5F68;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Share This Video"), m_sheet);
    QFont titleFont(QStringLiteral("Syncopate"));
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    int index = 0;
    for (const auto& channel : mss_detail::kChannels) {
        auto* icon = new mss_detail::ChannelIcon(channel, m_sheet);
        const QString key = QString::fromLatin1(channel.key);
        icon->setObjectName(QStringLiteral("mobileShare-") + (key.isEmpty() ? QStringLiteral("more") : key));
        // More has no key and never reaches selectChannel. Its handler only undoes the check mark
        // the click has set, so the current selection stays as it was.
        if (!key.isEmpty())
            connect(icon, &QPushButton::clicked, this, [this, key] { selectChannel(key); });
        else
            connect(icon, &QPushButton::clicked, icon, [icon] { icon->setChecked(false); });
        // Index 5, for example, lands in row 5 / 4 = 1 and column 5 % 4 = 1.
        grid->addWidget(icon, index / 4, index % 4, Qt::AlignHCenter);
        m_channels.push_back(icon);
        ++index;
    }
    column->addLayout(grid);
    m_receiverRow = new QWidget(m_sheet);
    auto* row = new QHBoxLayout(m_receiverRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_receiver = new QLineEdit(m_receiverRow);
    m_receiver->setObjectName(QStringLiteral("mobileShareReceiver"));
    m_receiver->setMinimumHeight(40);
    // Lets eventFilter see Enter before the line edit does.
    m_receiver->installEventFilter(this);
    m_send = new QPushButton(QStringLiteral("Send"), m_receiverRow);
    m_send->setObjectName(QStringLiteral("mobileShareSend"));
    m_send->setFixedSize(57, 40);
    row->addWidget(m_receiver, 1);
    row->addWidget(m_send);
    column->addWidget(m_receiverRow);
    m_error = new QLabel(m_sheet);
    m_error->setObjectName(QStringLiteral("mobileShareError"));
    m_error->setStyleSheet(QStringLiteral("color:#FF6B6B;"));
    m_error->setWordWrap(true);
    m_success = new QLabel(m_sheet);
    m_success->setObjectName(QStringLiteral("mobileShareSuccess"));
    m_success->setStyleSheet(QStringLiteral("color:#4ADE80;"));
    m_success->setWordWrap(true);
    column->addWidget(m_error);
    column->addWidget(m_success);
    connect(m_receiver, &QLineEdit::textEdited, this, &VideoLibraryMobileShareSheet::onReceiverChanged);
    connect(m_send, &QPushButton::clicked, this, &VideoLibraryMobileShareSheet::send);
    // The sheet is no part of a host layout, so it follows the host's size by watching its resize
    // events.
    host->installEventFilter(this);
    sync();
    place();
    raise();
    QWidget::show();
}

// Covers the case where the host deletes the sheet without dismiss. After a dismiss the callback
// is already empty and nothing runs twice.
VideoLibraryMobileShareSheet::~VideoLibraryMobileShareSheet()
{
    if (auto done = std::exchange(m_onClosed, nullptr))
        done();
}

void VideoLibraryMobileShareSheet::dismiss()
{
    // Hiding comes first so the sheet vanishes at once, while deleteLater puts off the deletion
    // until control is back in the event loop; dismiss is called from the sheet's own mouse
    // handler.
    hide();
    if (auto done = std::exchange(m_onClosed, nullptr))
        done();
    deleteLater();
}

// Looks an icon up by object name, so "more" finds the More icon although its key is empty. Null
// when no icon matches.
QPushButton* VideoLibraryMobileShareSheet::channel(const QString& key) const
{
    for (auto* c : m_channels)
        if (c->objectName() == QStringLiteral("mobileShare-") + key)
            return c;
    return nullptr;
}

// Preview mode is recognised by a preview navigator in the container. Both network paths ask this
// first and show a note instead of sharing.
bool VideoLibraryMobileShareSheet::inPreview() const
{
    return m_container && videoLibraryPreviewNavigatorOf(*m_container) != nullptr;
}

void VideoLibraryMobileShareSheet::selectChannel(const QString& key)
{
    // Must be set before sync, which reads it to decide whether the receiver row is shown.
    m_selected = key;
    // Makes the icons exclusive, and checks a selected icon again when a second click has just
    // unchecked it.
    for (auto* c : m_channels)
        c->setChecked(c->objectName() == QStringLiteral("mobileShare-") + key);
    setSuccess({});
    setError({});
    // Clearing from code does not emit textEdited, so onReceiverChanged does not run and the sync
    // below has to update the Send button.
    m_receiver->clear();
    if (key == QLatin1String("email"))
        m_receiver->setPlaceholderText(QStringLiteral("Email Address"));
    else if (key == QLatin1String("sms"))
        m_receiver->setPlaceholderText(QStringLiteral("Phone Number"));
    sync();
    if (key == QLatin1String("copy-link"))
        copyLink();
    else if (key != QLatin1String("email") && key != QLatin1String("sms"))
        openSocialShare(key);
}

void VideoLibraryMobileShareSheet::copyLink()
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_target.shareUrl);
    setSuccess(mss_detail::kCopiedText);
    const QPointer<VideoLibraryMobileShareSheet> self(this);
    QTimer::singleShot(1300, this, [self] {
        // Clears the message only if it is still the copy notice; a different success text that
        // replaced it within the 1.3 seconds is left alone.
        if (self && self->m_success->text() == mss_detail::kCopiedText)
            self->setSuccess({});
    });
}

void VideoLibraryMobileShareSheet::openSocialShare(const QString& key)
{
    if (!m_container)
        return;
    if (inPreview()) {
        setError(mss_detail::kPreviewNote);
        return;
    }
    auto api = m_container->read(videoLibraryApiProvider).api;
    const QPointer<VideoLibraryMobileShareSheet> self(this);
    // The coroutine gets its own copies of target, key and api, because the sheet's members may be
    // gone when it resumes.
    const VideoLibraryShareTarget target = m_target;
    launch(QStringLiteral("mobile video social share"), [self, api, key, target]() -> QCoro::Task<void> {
        try {
            co_await api->saveShareVideoAnalytics(key, target.videoId, std::nullopt);
        } catch (...) {
            co_return; // not recorded: no page opens
        }
        // The sheet may have been closed during the wait; then no page opens.
        if (!self || !self->m_container)
            co_return;
        const auto& open = self->m_container->read(videoLibraryUrlOpenerProvider);
        if (!open)
            co_return;
        // The opener's result decides: true ends here, false falls through to the web address
        // built below. Percent-encoding keeps characters such as & and ? of the link inside the
        // text parameter.
        if (key == QLatin1String("whatsApp") &&
            open(mss_detail::kWhatsAppAppLink + QString::fromLatin1(QUrl::toPercentEncoding(target.shareUrl))))
            co_return;
        if (const auto url = buildVideoLibrarySocialShareUrl(key, target.shareUrl))
            open(*url);
    });
}

// Returns the message to show, or nothing when the text is acceptable. Empty text gives no
// message, so clearing the field removes the error; send refuses empty input by itself.
std::optional<QString> VideoLibraryMobileShareSheet::validateReceiver(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (m_selected == QLatin1String("email"))
        return validateVideoLibraryShareEmail(t);
    if (m_selected == QLatin1String("sms")) {
        // Counts only the digits 0 to 9 and ignores other characters. "+1 (555) 01-23" has 8 and
        // passes, "555-012" has 6 and is refused.
        int digits = 0;
        for (const QChar c : t)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                ++digits;
        if (digits < 7)
            return QStringLiteral("Please enter a valid phone number");
    }
    return std::nullopt;
}

void VideoLibraryMobileShareSheet::onReceiverChanged(const QString& text)
{
    setSuccess({});
    setError(validateReceiver(text).value_or(QString()));
    sync();
}

void VideoLibraryMobileShareSheet::send()
{
    const QString receiver = m_receiver->text().trimmed();
    // The sending flag keeps a second request from starting while the first one is waiting.
    if (m_sending || receiver.isEmpty() || !m_container)
        return;
    if (const auto message = validateReceiver(receiver)) {
        setError(*message);
        return;
    }
    if (inPreview()) {
        setSuccess({});
        setError(mss_detail::kPreviewNote);
        return;
    }
    m_sending = true;
    setError({});
    setSuccess({});
    sync();
    auto api = m_container->read(videoLibraryApiProvider).api;
    const QPointer<VideoLibraryMobileShareSheet> self(this);
    // Captured now because the user can pick another channel while the request is running, which
    // would change m_selected.
    const QString channel = m_selected;
    const VideoLibraryShareTarget target = m_target;
    launch(QStringLiteral("mobile video share send"), [self, api, channel, target, receiver]() -> QCoro::Task<void> {
        bool ok = true;
        try {
            co_await api->saveShareVideoAnalytics(channel, target.videoId, receiver);
        } catch (...) {
            ok = false;
        }
        // Only sms has a second step: once the share is recorded, a message link with the number
        // and the encoded address is opened, and its result decides success. For email the
        // recorded call is all that happens here.
        if (ok && channel == QLatin1String("sms") && self && self->m_container) {
            const auto& open = self->m_container->read(videoLibraryUrlOpenerProvider);
            const QString link = QStringLiteral("sms:") + receiver + QStringLiteral("?body=") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(target.shareUrl));
            ok = open && open(link);
        }
        if (!self)
            co_return;
        self->m_sending = false;
        // The field is emptied only on success; otherwise the typed receiver stays for another
        // attempt.
        if (ok) {
            self->m_receiver->clear();
            self->setSuccess(QStringLiteral("Sent Successfully"));
        }
        // Runs after the flag and the text have changed, as both decide whether Send is enabled.
        // After a success the empty field keeps it disabled.
        self->sync();
    });
}

// Sets the message and the field's border together, so the red border appears exactly while there
// is an error text. Empty text hides the label, which changes the card's height and calls for a
// new placement.
void VideoLibraryMobileShareSheet::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_receiver->setStyleSheet(text.isEmpty() ? QStringLiteral("QLineEdit{background:#2A2F37;color:white;border:1px "
                                                              "solid #3A3F47;border-radius:8px;padding:0 10px;}")
                                             : QStringLiteral("QLineEdit{background:#2A2F37;color:white;border:1px "
                                                              "solid #FF6B6B;border-radius:8px;padding:0 10px;}"));
    place();
}

void VideoLibraryMobileShareSheet::setSuccess(const QString& text)
{
    m_success->setText(text);
    m_success->setVisible(!text.isEmpty());
    place();
}

// Call after any change of m_selected, m_sending or the receiver text from code; nothing else
// brings the row and the button in line with them.
void VideoLibraryMobileShareSheet::sync()
{
    const bool receiverShown = m_selected == QLatin1String("email") || m_selected == QLatin1String("sms");
    m_receiverRow->setVisible(receiverShown);
    const bool enabled = !m_receiver->text().trimmed().isEmpty() && !m_sending;
    m_send->setEnabled(enabled);
    m_send->setStyleSheet(enabled ? QStringLiteral("QPushButton{background:#4ADE80;color:black;font-weight:bold;"
                                                   "border-radius:12px;}")
                                  : QStringLiteral("QPushButton{background:rgba(255,255,255,0.08);"
                                                   "color:rgba(255,255,255,0.5);border-radius:12px;}"));
    place();
}

void VideoLibraryMobileShareSheet::place()
{
    if (!m_host)
        return;
    setGeometry(m_host->rect());
    const int w = width();
    // The wrapping labels make the height depend on the width, so the layout is asked for it
    // first; the size hint serves when it gives no positive height.
    const int h = m_sheet->layout()->heightForWidth(w) > 0 ? m_sheet->layout()->heightForWidth(w)
                                                           : m_sheet->sizeHint().height();
    // Anchors the card to the bottom edge: with a host 800 high and a card 300 high it starts at y
    // = 500.
    m_sheet->setGeometry(0, height() - h, w, h);
}

void VideoLibraryMobileShareSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}

void VideoLibraryMobileShareSheet::mousePressEvent(QMouseEvent* event)
{
    // Presses that the card's children ignore are passed up to this widget, so without this test a
    // press on an empty spot of the card would close the sheet.
    if (!m_sheet->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool VideoLibraryMobileShareSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Not consumed: the event goes on to the base class and the host still handles its own resize.
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    if (watched == m_receiver && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_send->isEnabled())
                send();
            // Enter is swallowed even while Send is disabled, so it never reaches the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Becomes a child of the view and is deleted with it. The listener reacts only when the share
// target differs between the two session states, so other session changes open nothing.
VideoLibraryShareTargetWatcher::VideoLibraryShareTargetWatcher(ProviderContainer& container, QWidget* view)
    : QObject(view), m_container(&container), m_view(view)
{
    m_listener = container.read(videoLibrarySessionProvider)
                     .listen([this](const VideoLibrarySession& before, const VideoLibrarySession& after) {
                         if (before.shareTarget != after.shareTarget)
                             onTarget(after.shareTarget);
                     });
}

void VideoLibraryShareTargetWatcher::onTarget(const std::optional<VideoLibraryShareTarget>& target)
{
    // A cleared target opens nothing, a hidden view leaves the target alone, and a sheet that is
    // still there is not joined by a second one.
    if (!target || !m_container || !m_view->isVisible() || m_sheet)
        return;
    // The top-level window is the host, so the sheet covers all of it and not just the view.
    QWidget* host = m_view->window();
    const QPointer<ProviderContainer> container = m_container;
    // The callback captures the container and not this watcher, because the sheet belongs to the
    // window and can outlive the view. The QPointer covers a container destroyed before the sheet.
    m_sheet = new VideoLibraryMobileShareSheet(*m_container, *target, host, [container] {
        if (container)
            container->read(videoLibrarySessionProvider).closeShare();
    });
}

// The caller need not delete the result, as the view owns it.
VideoLibraryShareTargetWatcher* watchVideoLibraryShareTarget(ProviderContainer& container, QWidget* view)
{
    return new VideoLibraryShareTargetWatcher(container, view);
}

} // namespace ferrolyn
