/*
 * Shows the app dialog as a frameless modal window laid over the opener's window and delivers the
 * chosen action to a coroutine. The view builds its labels and buttons once; applyScale() then
 * sets the sizes that depend on the scale, and layoutSurface() centres the surface whenever the
 * scale or the window size changes. Buttons, timer, dismiss() and window close all go through
 * finish(), while the destructor covers a view that is deleted before that. Both use m_finished so
 * that the result is emitted a single time, and showDesktopDialog() turns it into an optional
 * index.
 */
#include "ui/desktop/common/app_dialog.h"

#include "core/async/async.h"
#include "core/router/popup_route_observer.h"
#include "ui/shared/blur.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// Metrics in base units.
constexpr double kSurfaceRadius = 50;
constexpr double kSurfaceMaxWidth = 504;
constexpr double kPadLeft = 40, kPadRight = 40, kPadTop = 60, kPadBottom = 48;
constexpr double kTitleGap = 16;
constexpr double kMessageGap = 48;
constexpr double kButtonGap = 20;
constexpr double kButtonHeight = 69;
constexpr double kButtonPadding = 20;
constexpr QRgb kSurfaceColor = 0xFF0F0F14;

TextStyle displayStyle(double size, double spacing, int weight, const QString& family = QStringLiteral("Syncopate"))
{
    TextStyle s;
    s.family = family;
    s.pixelSize = size;
    s.weight = weight;
    s.letterSpacing = spacing;
    s.lineHeight = 1.3;
    s.color = Qt::white;
    return s;
}

// Letter spacing is -0.04 of the size: 24 gives -0.96, and 18 gives -0.72 in the styles below.
TextStyle titleStyle() { return displayStyle(24, -0.96, 700); }
TextStyle messageStyle() { return displayStyle(18, -0.72, 700); }
TextStyle buttonBoldStyle() { return displayStyle(18, -0.72, 700); }
TextStyle buttonRegularStyle() { return displayStyle(18, -0.72, 400, QStringLiteral("SyncopateRegular")); }

QString centredHtml(const QString& text)
{
    // Escaping comes before the line breaks are put in; the other way round the break tags would
    // be escaped too and show as text.
    return QStringLiteral("<div align=\"center\" style=\"line-height:130%\">%1</div>")
        .arg(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

QLabel* makeTextLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // Upper-casing happens before centredHtml() escapes the text, since it would otherwise change
    // the escaped entities as well.
    label->setText(centredHtml(text.toUpper()));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The rounded panel behind the dialog's content. It paints only the rounded shape, so the corners
// show the backdrop; applyScale() replaces the unscaled radius.
class Surface : public QWidget {
public:
    using QWidget::QWidget;
    double radius = kSurfaceRadius;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, QColor::fromRgba(kSurfaceColor));
    }
};

} // namespace

// Splits at the first white space of the trimmed label. "  Keep  editing now " gives "KEEP" and
// "EDITING NOW", because the second trim removes the extra space after the split. A single word
// leaves rest empty, and a blank label leaves both parts empty.
DialogButtonLabel splitDialogButtonLabel(const QString& label)
{
    const QString trimmed = label.trimmed();
    qsizetype split = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed.at(i).isSpace()) {
            split = i;
            break;
        }
    }
    if (split < 0)
        return {trimmed.toUpper(), QString()};
    return {trimmed.left(split).toUpper(), trimmed.mid(split + 1).trimmed().toUpper()};
}

QColor dialogButtonColor(AppDialogStatus status, int index)
{
    if (index != 0)
        return QColor::fromRgba(0xFF2B2C32);
    return QColor::fromRgba(status == AppDialogStatus::error ? 0xFFFF5C5C : 0xFF32FF6C);
}

QColor dialogButtonLabelColor(int index) { return index == 0 ? QColor(Qt::black) : QColor(Qt::white); }

AppDialogButton::AppDialogButton(const QString& label, const QColor& background, const QColor& labelColor,
                                 QWidget* parent)
    : QAbstractButton(parent), m_label(splitDialogButtonLabel(label)), m_background(background),
      m_labelColor(labelColor)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The label is painted by hand in two upper-case parts, so assistive tools get the whole text
    // in its own case.
    setAccessibleName(label.trimmed());
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

// The height is fixed here, but the preferred width also follows the scale through sizeHint(), so
// the layout has to be told to ask again.
void AppDialogButton::applyScale()
{
    setFixedHeight(m_scale->px(kButtonHeight));
    updateGeometry();
    update();
}

// As wide as the wider of the two lines plus padding on both sides. layoutSurface() uses this
// width to find the common button width.
QSize AppDialogButton::sizeHint() const
{
    const QFontMetrics bold(m_scale->font(buttonBoldStyle()));
    int w = bold.horizontalAdvance(m_label.first);
    if (!m_label.rest.isEmpty())
        w = std::max(w, QFontMetrics(m_scale->font(buttonRegularStyle())).horizontalAdvance(m_label.rest));
    return {w + 2 * m_scale->px(kButtonPadding), m_scale->px(kButtonHeight)};
}

void AppDialogButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = m_scale->pxF(kSurfaceRadius);
    QPainterPath pill;
    // Capping the radius at half the height gives round ends: at factor 1 the button is 69 high,
    // so 34.5 is used instead of 50.
    pill.addRoundedRect(QRectF(rect()), std::min(r, height() / 2.0), std::min(r, height() / 2.0));
    p.fillPath(pill, m_background);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(0x80FFFFFF), 1.5));
        p.drawPath(pill);
    }

    const QFont bold = m_scale->font(buttonBoldStyle());
    const QFont regular = m_scale->font(buttonRegularStyle());
    const QFontMetricsF fb(bold);
    const QFontMetricsF fr(regular);
    const double lineB = bold.pixelSize() * 1.3;
    const double lineR = regular.pixelSize() * 1.3;
    const double total = m_label.rest.isEmpty() ? lineB : lineB + lineR;
    // Centres the block of one or two lines. With 18 px fonts each line takes 23.4, so two lines
    // in a height of 69 start at (69 - 46.8) / 2 = 11.1.
    double y = (height() - total) / 2;
    const QRectF inner = QRectF(rect()).adjusted(m_scale->px(kButtonPadding), 0, -m_scale->px(kButtonPadding), 0);
    p.setPen(m_labelColor);
    p.setFont(bold);
    p.drawText(QRectF(inner.left(), y, inner.width(), lineB), Qt::AlignCenter, m_label.first);
    if (!m_label.rest.isEmpty()) {
        p.setFont(regular);
        p.drawText(QRectF(inner.left(), y + lineB, inner.width(), lineR), Qt::AlignCenter, m_label.rest);
    }
}

AppDialogView::AppDialogView(QWidget* opener, AppDialogContent content, Scheduler& scheduler)
    : QDialog(opener ? opener->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_content(std::move(content)), m_window(opener ? opener->window() : nullptr)
{
    // A window of its own: the scale comes from the view that opened it.
    UiScale::setScaleSource(this, opener);
    setModal(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* surface = new Surface(this);
    m_surface = surface;
    auto* column = new QVBoxLayout(surface);
    column->setSpacing(0);
    if (m_content.title) {
        m_title = makeTextLabel(*m_content.title, surface);
        column->addWidget(m_title);
        // This spacer and the one after the message start at zero, and applyScale() finds them by
        // position. Adding or moving an item in this column means changing the indexes there.
        column->addSpacing(0); // set in applyScale
    }
    m_message = makeTextLabel(m_content.message, surface);
    column->addWidget(m_message);
    column->addSpacing(0);

    m_buttonColumn = new QWidget(surface);
    auto* buttons = new QVBoxLayout(m_buttonColumn);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The position in actionLabels is the index reported by chosen, and it also decides the
    // colours: index 0 gets the status colour.
    for (int i = 0; i < m_content.actionLabels.size(); ++i) {
        auto* b = new AppDialogButton(m_content.actionLabels.at(i), dialogButtonColor(m_content.status, i),
                                      dialogButtonLabelColor(i), m_buttonColumn);
        connect(b, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        buttons->addWidget(b);
        m_buttons << b;
    }
    column->addWidget(m_buttonColumn, 0, Qt::AlignHCenter);


    // Comes after the labels, spacers and buttons exist, because applyScale() touches them all.
    // The direct call follows the assignment since applyScale() reads m_scale.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();

    // When the time runs out, the dialog reports index 0, just as a press on the first button
    // would.
    if (m_content.autoDismissAfter) {
        m_autoDismiss = scheduler.callLater(m_content.autoDismissAfter->count(), [this] {
            if (!m_finished)
                choose(0);
        });
    }
    if (!m_buttons.isEmpty())
        m_buttons.front()->setFocus();
}

// Reached without finish() when, for example, the parent window is destroyed with the dialog open.
// Emitting -1 here lets the waiting coroutine complete; the timer is cancelled because its
// callback uses this view.
AppDialogView::~AppDialogView()
{
    m_autoDismiss.cancel();
    if (!m_finished) {
        m_finished = true;
        emit chosen(-1);
    }
}

void AppDialogView::applyScale()
{
    const double f = m_scale->factor();
    static_cast<Surface*>(m_surface)->radius = scaledPxF(kSurfaceRadius, f);
    auto* column = static_cast<QVBoxLayout*>(m_surface->layout());
    column->setContentsMargins(scaledPx(kPadLeft, f), scaledPx(kPadTop, f), scaledPx(kPadRight, f),
                               scaledPx(kPadBottom, f));
    // Walks the column's items. With a title they are title 0, gap 1, message 2, gap 3, buttons 4;
    // without one, message 0, gap 1, buttons 2. The index is therefore raised before each spacer
    // and once more to step onto the message.
    int item = 0;
    if (m_title) {
        m_title->setFont(m_scale->font(titleStyle()));
        column->itemAt(++item)->spacerItem()->changeSize(0, scaledPx(kTitleGap, f), QSizePolicy::Fixed, QSizePolicy::Fixed);
        ++item;
    }
    m_message->setFont(m_scale->font(messageStyle()));
    column->itemAt(++item)->spacerItem()->changeSize(0, scaledPx(kMessageGap, f), QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_buttonColumn->layout()->setSpacing(scaledPx(kButtonGap, f));
    // The backdrop: what the window shows behind the dialog, blurred.
    if (m_window && !isVisible())
        m_backdrop = grabBlurred(m_window, QRect(), kAppDialogBackdropSigma * f);
    // changeSize() on a spacer does not make the layout recalculate by itself, so it is
    // invalidated before the surface is measured.
    column->invalidate();
    layoutSurface();
    update();
}

void AppDialogView::layoutSurface()
{
    // There is no factor to measure with until the constructor has created the binding.
    if (!m_scale)
        return;
    const double f = m_scale->factor();
    // At factor 1 a window 1000 wide gives a surface of 504 at x = 248, with 504 - 80 = 424 for
    // the content. The button column then lies between 212 and 424. A narrower window shrinks the
    // surface to its own width.
    const int maxWidth = std::min(scaledPx(kSurfaceMaxWidth, f), std::max(1, width()));
    const int contentWidth = maxWidth - scaledPx(kPadLeft, f) - scaledPx(kPadRight, f);
    // The buttons are as wide as the widest, at least half the content width, at most all of it.
    int widest = 0;
    for (auto* b : m_buttons)
        widest = std::max(widest, b->sizeHint().width());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, even if the padding exceeds the surface width.
    const int columnWidth = std::clamp(widest, contentWidth / 2, std::max(contentWidth / 2, contentWidth));
    m_buttonColumn->setFixedWidth(columnWidth);
    // The wrapped labels make the height depend on the width. A layout without such a dependency
    // returns -1, and then the size hint is used. The button column's width must be set before
    // this measurement.
    const int surfaceHeight = m_surface->layout()->heightForWidth(maxWidth) > 0
        ? m_surface->layout()->heightForWidth(maxWidth)
        : m_surface->layout()->sizeHint().height();
    m_surface->setGeometry((width() - maxWidth) / 2, (height() - surfaceHeight) / 2, maxWidth, surfaceHeight);
}

void AppDialogView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_window) {
        // Covers exactly the opener's window in global coordinates, so the blurred copy lines up
        // with what it hides. Without a window the dialog fills the primary screen's available
        // area.
        const QRect g(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
        setGeometry(g);
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        setGeometry(s->availableGeometry());
    }
    layoutSurface();
}

void AppDialogView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutSurface();
}

void AppDialogView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_backdrop.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_backdrop);
    }
    // The dimming goes over the backdrop but under the surface, which is a child widget and paints
    // later. 0x3B is 59 of 255, about 23 % black.
    p.fillRect(rect(), QColor::fromRgba(kAppDialogBarrier));
}

void AppDialogView::keyPressEvent(QKeyEvent* event)
{
    // The dialog closes only through its buttons, its timer or code.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog calls this for Escape and from its own close handling; the empty body keeps either from
// hiding the dialog without a result.
void AppDialogView::reject()
{
    // No close through Escape or the barrier.
}

// Does not call QDialog::closeEvent(), which would go through the empty reject() and ignore the
// event while the dialog is visible.
void AppDialogView::closeEvent(QCloseEvent* event)
{
    if (!m_finished)
        finish(-1);
    event->accept();
}

void AppDialogView::choose(int index)
{
    if (m_finished)
        return;
    finish(index);
}

void AppDialogView::dismiss()
{
    if (!m_finished)
        finish(-1);
}

// m_finished is set before the signal, so a slot that closes or dismisses the dialog again has no
// effect. Deletion is deferred because this can run inside a button's click handler.
void AppDialogView::finish(int index)
{
    m_finished = true;
    m_autoDismiss.cancel();
    emit chosen(index);
    hide();
    deleteLater();
}

namespace {

// The arguments are held by value in the coroutine frame. A context that is gone or is not a
// widget gives a dialog without a parent window. The result is the action index, or nullopt when
// the dialog closes without a choice.
QCoro::Task<std::optional<int>> showDesktopDialog(QPointer<QObject> context, AppDialogContent content,
                                                  Scheduler* scheduler)
{
    QWidget* opener = nullptr;
    if (context && context->isWidgetType())
        opener = static_cast<QWidget*>(context.data());

    Completer<std::optional<int>> done;
    auto* view = new AppDialogView(opener, std::move(content), *scheduler);
    // The lambda holds its own copy of the completer, and -1 becomes nullopt here.
    QObject::connect(view, &AppDialogView::chosen, [done](int index) mutable {
        if (!done.isCompleted())
            done.complete(index >= 0 ? std::optional<int>(index) : std::nullopt);
    });
    // open() returns at once, unlike exec(); the coroutine waits on the completer instead of a
    // nested event loop.
    view->open();
    // Opening the dialog is a route push on the root navigator.
    PopupRouteObserver().didPush();
    co_return co_await done;
}

} // namespace

// The returned builder keeps a pointer to the scheduler, which therefore has to outlive it. The
// context is wrapped in a QPointer so that its destruction can be noticed.
AppDialogBuilder desktopAppDialogBuilder(Scheduler& scheduler)
{
    Scheduler* s = &scheduler;
    return [s](QObject* context, AppDialogContent content) {
        return showDesktopDialog(QPointer<QObject>(context), std::move(content), s);
    };
}

} // namespace ferrolyn
