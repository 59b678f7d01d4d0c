#include "ui/desktop/onboarding/how_did_you_hear_dialog.h"

#include "ui/desktop/onboarding/onboarding_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <qcorosignal.h>

namespace ferrolyn {

namespace survey_dialog_detail {

class OptionRow : public QWidget {
public:
    OptionRow(const QString& text, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_text(text), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("surveyOption"));
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        m_scale = new ScaleBinding(this, [this] { update(); });
    }
    bool selected = false;
    bool textHidden = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double box = m_scale->pxF(16);
        const QRectF square(0.5, (height() - box) / 2, box - 1, box - 1);
        p.setPen(QPen(QColor(255, 255, 255, 0xB3), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(square, 3, 3);
        if (selected) {
            QPen tick(Qt::white, m_scale->pxF(1.8));
            tick.setCapStyle(Qt::RoundCap);
            p.setPen(tick);
            p.drawPolyline(QPolygonF{square.topLeft() + QPointF(box * 0.22, box * 0.52),
                                     square.topLeft() + QPointF(box * 0.42, box * 0.72),
                                     square.topLeft() + QPointF(box * 0.78, box * 0.3)});
        }
        if (textHidden)
            return;
        TextStyle s;
        s.pixelSize = 16;
        p.setFont(m_scale->font(s));
        p.setPen(Qt::white);
        p.drawText(QRectF(box + m_scale->pxF(12), 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    QString m_text;
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

// The dimmed, click-eating layer over the whole window.
class SurveyLayer : public QWidget {
public:
    explicit SurveyLayer(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("surveyLayer"));
        setAccessibleName(QStringLiteral("How did you hear about Mardex?"));
    }
    QWidget* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8C)); }
    void resizeEvent(QResizeEvent*) override
    {
        if (panel)
            panel->move((width() - panel->width()) / 2, std::max(0, (height() - panel->height()) / 2));
    }
    void mousePressEvent(QMouseEvent*) override {}
};

} // namespace survey_dialog_detail

HowDidYouHearSurveyDialog::HowDidYouHearSurveyDialog(QList<OnboardSourceOption> options,
                                                     std::function<void(const QString&)> onSubmit, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("howDidYouHearSurvey"));
    setAccessibleName(QStringLiteral("How did you hear about Mardex?"));
    for (int i = 0; i < m_options.size(); ++i)
        m_rows.push_back(new survey_dialog_detail::OptionRow(m_options[i].display, [this, i] { toggleOption(i); }, this));
    m_other = new QLineEdit(this);
    m_other->setObjectName(QStringLiteral("otherSource"));
    m_other->setPlaceholderText(QStringLiteral("OTHER SOURCE"));
    m_other->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                          "border-bottom: 1px solid rgba(255,255,255,0.3); color: white; }"));
    m_other->hide();
    connect(m_other, &QLineEdit::textChanged, this, [this] { sync(); });
    m_submit = new OnboardingActionButton(QStringLiteral("Submit"), QSize(459, 60), this);
    m_submit->setObjectName(QStringLiteral("surveySubmit"));
    m_submit->setAction([this] { submit(); });
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
    sync();
}

void HowDidYouHearSurveyDialog::toggleOption(int index)
{
    m_selected = m_selected == index ? std::nullopt : std::optional<int>(index);
    sync();
    if (m_other->isVisible())
        m_other->setFocus();
}

bool HowDidYouHearSurveyDialog::canSubmit() const
{
    if (m_submitting || !m_selected)
        return false;
    if (m_options[*m_selected].isOther())
        return !m_other->text().trimmed().isEmpty();
    return true;
}

void HowDidYouHearSurveyDialog::submit()
{
    if (!canSubmit())
        return;
    m_submitting = true;
    sync();
    const QString value = surveySubmissionValue(m_options[*m_selected], m_other->text());
    if (m_onSubmit)
        m_onSubmit(value);
    emit submitted();
}

void HowDidYouHearSurveyDialog::sync()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* row = static_cast<survey_dialog_detail::OptionRow*>(m_rows[i]);
        row->selected = m_selected == i;
        row->textHidden = row->selected && m_options[i].isOther();
        row->update();
    }
    const bool otherShown = m_selected && m_options[*m_selected].isOther();
    m_other->setVisible(otherShown);
    if (otherShown) {
        const QWidget* row = m_rows[*m_selected];
        m_other->setGeometry(row->x() + m_scale->px(28), row->y() + m_scale->px(6), row->width() - m_scale->px(28),
                             row->height() - m_scale->px(12));
    }
    m_submit->setActive(canSubmit());
}

void HowDidYouHearSurveyDialog::relayout()
{
    const int w = m_scale->px(531);
    int y = m_scale->px(168);
    const int rowX = (w - m_scale->px(389)) / 2;
    for (QWidget* row : m_rows) {
        row->setGeometry(rowX, y, m_scale->px(389), m_scale->px(40));
        y += m_scale->px(40 + 20);
    }
    y += m_scale->px(12);
    m_submit->move((w - m_submit->sizeHint().width()) / 2, y);
    setFixedSize(w, y + m_scale->px(60 + 36));
    TextStyle field;
    field.pixelSize = 16;
    m_other->setFont(m_scale->font(field));
    sync();
}

void HowDidYouHearSurveyDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(16), m_scale->pxF(16));
    p.fillPath(path, QColor(0x1A, 0x1B, 0x22));
    p.setPen(QPen(QColor(255, 255, 255, 0x1F), 1));
    p.drawPath(path);
    p.setPen(Qt::white);
    p.setFont(m_scale->font(onboardingTitleStyle(22)));
    p.drawText(QRect(0, m_scale->px(32), width(), m_scale->px(60)), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("HOW DID YOU HEAR\nABOUT MARDEX?"));
    TextStyle body;
    body.pixelSize = 14;
    p.setFont(m_scale->font(body));
    p.setPen(QColor::fromRgba(0xFF9B9EAC));
    p.drawText(QRect(0, m_scale->px(106), width(), m_scale->px(44)), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("We'd love to know what brought you here.\nYour feedback helps us reach more people "
                              "like you."));
}

QCoro::Task<void> showHowDidYouHearSurvey(QWidget* host, QList<OnboardSourceOption> options,
                                          std::shared_ptr<ValueNotifier<bool>> visible,
                                          std::function<void(const QString&)> onSubmit)
{
    QWidget* window = host ? host->window() : nullptr;
    if (!window)
        co_return;
    QPointer<survey_dialog_detail::SurveyLayer> layer(new survey_dialog_detail::SurveyLayer(window));
    UiScale::setScaleSource(layer, host);
    auto* dialog = new HowDidYouHearSurveyDialog(std::move(options), std::move(onSubmit), layer);
    layer->panel = dialog;
    layer->resize(window->size());
    layer->show();
    layer->raise();
    dialog->show();
    bool done = false;
    ListenerHandle watch;
    if (visible) {
        watch = visible->listen([layer, &done](const bool&, const bool& next) {
            if (!next && layer && !done) {
                done = true;
                layer->hide();
                layer->deleteLater();
            }
        });
        if (!visible->state()) {
            done = true;
            layer->deleteLater();
        }
    }
    if (layer && !done)
        co_await qCoro(layer.data(), &QObject::destroyed);
}

} // namespace ferrolyn
