/*
 * Builds a narrow scrolling column with one row per entry of emailTemplateSnippets() and passes a
 * row's code to the callback given at construction when its "+" is clicked. The constructor
 * creates the widgets once, in catalogue order, and keeps the layouts whose sizes depend on the UI
 * scale. restyle() sets sizes and colours without rebuilding the rows. insertButton() finds a
 * button by object name, so the names set here serve lookups as well as the style sheet.
 */
#include "ui/desktop/admin/email/email_template_snippet_library.h"

#include "core/theme/app_tokens.h"
#include "features/admin/email/email_template_snippets.h"
#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace email_template_snippet_library_detail {

// One line, cut with an ellipsis when the column is too narrow.
class SnippetNameLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Drawn by hand because QLabel clips a long line without an ellipsis. The cut is measured
    // against contentsRect() at each paint, so it follows a resize.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QRect area = contentsRect();
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace email_template_snippet_library_detail

EmailTemplateSnippetLibrary::EmailTemplateSnippetLibrary(std::function<void(const QString& code)> insert, QWidget* parent)
    : QWidget(parent), m_insert(std::move(insert))
{
    setObjectName(QStringLiteral("emailSnippetLibrary"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(QStringLiteral("SNIPPETS"), this);
    m_heading->setObjectName(QStringLiteral("emailSnippetHeading"));
    layout->addWidget(m_heading);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("emailSnippetScroll"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("emailSnippetList"));
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    for (const EmailTemplateSnippet& snippet : emailTemplateSnippets()) {
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("emailSnippetRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        auto* rowLayout = new QHBoxLayout(row);
        m_rowLayouts.push_back(rowLayout);
        auto* name = new email_template_snippet_library_detail::SnippetNameLabel(snippet.name, row);
        name->setObjectName(QStringLiteral("emailSnippetName"));
        // Ignored drops the label's width hint, so a long name cannot widen the row beyond the
        // column, whose horizontal scroll bar is off. The tool tip gives the full name when it is
        // cut.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setToolTip(snippet.name);
        rowLayout->addWidget(name, 1);
        auto* add = new QToolButton(row);
        add->setObjectName(QStringLiteral("emailSnippetInsert"));
        add->setText(QStringLiteral("+"));
        add->setToolTip(QStringLiteral("Insert snippet"));
        add->setAutoRaise(true);
        add->setCursor(Qt::PointingHandCursor);
        const QString code = snippet.code;
        connect(add, &QToolButton::clicked, this, [this, code] {
            if (m_insert)
                m_insert(code);
        });
        rowLayout->addWidget(add);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    // restyle() reads m_scale through px(), so the first call is made by hand only after the
    // binding has been assigned.
    m_scale = new ScaleBinding(this, [this] { restyle(); });
    restyle();
}

void EmailTemplateSnippetLibrary::restyle()
{
    const AppTokens& t = AppTokens::dark();
    const auto px = [this](double units) { return m_scale->px(units); };
    setFixedWidth(px(180));
    layout()->setContentsMargins(px(12), px(12), px(12), px(12));
    layout()->setSpacing(px(10));
    m_rows->setSpacing(px(6));
    for (QHBoxLayout* row : m_rowLayouts) {
        row->setContentsMargins(px(10), px(6), px(4), px(6));
        row->setSpacing(px(4));
    }
    // Each arg() call fills the lowest numbers still open, so the chain must follow the numbering:
    // the first call fills %1 to %3 together, then px(14) becomes %4, the panel colour %5, and so
    // on to px(16) for %10. A new placeholder in the middle shifts all later ones.
    setStyleSheet(QStringLiteral("#emailSnippetLibrary{background:%1;border-right:1px solid %2;}"
                                 "#emailSnippetScroll,#emailSnippetList{background:transparent;}"
                                 "#emailSnippetHeading{color:%3;font-size:%4px;font-weight:600;letter-spacing:0.5px;}"
                                 "#emailSnippetRow{background:%5;border:1px solid %2;border-radius:%6px;}"
                                 "#emailSnippetName{color:%7;font-size:%8px;}"
                                 "#emailSnippetInsert{color:%9;font-size:%10px;font-weight:700;border:none;}")
                      .arg(t.surface.name(), t.border.name(), t.textMuted.name())
                      .arg(px(14))
                      .arg(t.panel.name())
                      .arg(px(6))
                      .arg(t.textPrimary.name())
                      .arg(px(13))
                      .arg(t.accent.name())
                      .arg(px(16)));
}

// findChildren() lists the buttons in creation order, which is the catalogue order, so index 2 is
// the third snippet's button. An index outside the list gives null.
QToolButton* EmailTemplateSnippetLibrary::insertButton(int index) const
{
    const QList<QToolButton*> buttons = findChildren<QToolButton*>(QStringLiteral("emailSnippetInsert"));
    return index >= 0 && index < buttons.size() ? buttons.at(index) : nullptr;
}

int EmailTemplateSnippetLibrary::count() const { return int(emailTemplateSnippets().size()); }

} // namespace ferrolyn
