/*
 * Builds the text, tag and flag inputs for one video and keeps the caller's AdminVideoFormValues
 * in step with them. A text edit runs sync, while the pickers and check boxes write their own
 * value; both paths end in the form's m_onChanged callback. Tags and flags changed from outside
 * come back through refresh, which does not fire that callback. Each tag picker holds its chosen
 * keys in m_selected and redraws chips and menu rows from that list, the options and the filter
 * text. Widgets replaced by a redraw are deleted later, because the click being handled may come
 * from one of them, so lookups have to skip those still waiting.
 */
#include "ui/desktop/admin/video/admin_video_form.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/overlay_entry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_video_form_detail {

// Unscaled sizes: placeMenu passes both through scaledPx before use.
constexpr int kMenuMaxHeight = 200;
constexpr int kMenuFallbackWidth = 280;

QString labelStyle()
{
    const AppTokens& t = AppTokens::dark();
    return QStringLiteral("color:%1;font-size:13px;font-weight:500;").arg(t.textMuted.name());
}

// "Label" with a red " *" when required.
QLabel* requiredLabel(const QString& text, bool required, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Rich text is needed for the coloured star, so the label itself is HTML-escaped below; a "<"
    // in it shows as a character instead of starting a tag.
    label->setTextFormat(Qt::RichText);
    const QString star = required ? QStringLiteral("<span style=\"color:%1\"> *</span>").arg(AppTokens::dark().danger.name()) : QString();
    label->setText(text.toHtmlEscaped() + star);
    label->setStyleSheet(labelStyle());
    // text() now returns markup, so the bare label is kept as a property for code that needs to
    // read it.
    label->setProperty("plainLabel", text);
    return label;
}

QString boxStyle()
{
    const AppTokens& t = AppTokens::dark();
    return QStringLiteral("QCheckBox{color:%1;spacing:8px;}QCheckBox::indicator{width:18px;height:18px;border:1px solid %2;"
                          "border-radius:3px;background:%3;}QCheckBox::indicator:checked{background:%4;border-color:%4;}")
        .arg(t.textPrimary.name(), t.border.name(), t.inputFill.name(), t.accent.name());
}

// Children laid out left to right, wrapping to the width.
class ChipFlow : public QWidget {
public:
    using QWidget::QWidget;
    // Lets a parent layout ask for the height at a given width, so the strip grows taller as its
    // children wrap.
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same placement, so the height reported and the height drawn cannot drift
    // apart.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 200)}; }
    // Call this after adding, hiding or showing children. Such a change need not resize the strip,
    // so resizeEvent alone would not place them, and updateGeometry tells the parent layout that
    // the wanted height may differ.
    void relayout()
    {
        place(width(), true);
        updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

    // Walks the visible children and returns the height used; geometry is set when move is true.
    // With width 200 and children 90, 80 and 60 wide, all 24 high, the first two sit at x 0 and
    // 96. The third would start at 182 and end at 242, so it wraps to x 0, y 30, and the result is
    // 54.
    int place(int width, bool move) const
    {
        int x = 0;
        int y = 0;
        int line = 0;
        const int gap = 6;
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // isHidden reads the child's own flag, not whether the parent is on screen, so the
            // height can be computed while the strip itself is hidden. It also leaves out old
            // chips that await deletion.
            if (child->isHidden())
                continue;
            const QSize s = child->sizeHint();
            // The x > 0 test keeps a child wider than the whole strip on the current line when it
            // comes first; without it an empty line would be added above it.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (move)
                child->setGeometry(x, y, s.width(), s.height());
            x += s.width() + gap;
            line = std::max(line, s.height());
        }
        // With no visible child the height is 0, without a trailing gap.
        return line == 0 ? 0 : y + line;
    }
};

} // namespace admin_video_form_detail

namespace avf = admin_video_form_detail;

VideoTagOptions videoTagPickerOptions(const std::vector<AdminVideoTag>& tags)
{
    VideoTagOptions out;
    for (const AdminVideoTag& tag : tags) {
        if (tag.queryParam.isEmpty())
            continue;
        // Just the name is trimmed; the key is passed on exactly as it came, since it is what
        // selections are compared by.
        const QString name = tag.name.trimmed();
        out.emplace_back(tag.queryParam, name.isEmpty() ? tag.queryParam : name);
    }
    return out;
}

VideoTagOptions matchingVideoTags(const VideoTagOptions& options, const QString& filter)
{
    // A filter of blanks counts as no filter. " New " finds "Newest", because both sides are
    // lower-cased; the keys are not searched.
    const QString needle = filter.trimmed().toLower();
    if (needle.isEmpty())
        return options;
    VideoTagOptions out;
    for (const auto& option : options)
        if (option.second.toLower().contains(needle))
            out.push_back(option);
    return out;
}

// ---- tag picker ----

VideoTagPicker::VideoTagPicker(QString label, bool required, std::function<void(QStringList)> onChanged, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(avf::requiredLabel(label, required, this));
    m_filterText = new TextController(QString(), this);
    m_arrow = new QToolButton;
    m_arrow->setObjectName(QStringLiteral("tagPickerArrow"));
    m_arrow->setAutoRaise(true);
    m_arrow->setArrowType(Qt::DownArrow);
    m_arrow->setCursor(Qt::PointingHandCursor);
    FormInputOptions options;
    options.hint = QStringLiteral("Choose");
    options.trailing = m_arrow;
    options.height = 36;
    options.radius = 8;
    m_filter = new FormInputField(m_filterText, nullptr, options, this);
    m_filter->setObjectName(QStringLiteral("tagPickerFilter"));
    layout->addWidget(m_filter);
    m_chips = new avf::ChipFlow(this);
    m_chips->setObjectName(QStringLiteral("tagPickerChips"));
    layout->addWidget(m_chips);
    connect(m_arrow, &QToolButton::clicked, this, [this] {
        if (isOpen()) {
            closeMenu();
        } else {
            // Focus goes to the editor first so the user can type at once. Gaining focus can
            // already open the menu through eventFilter, in which case openMenu returns early. If
            // the editor had focus before, no FocusIn arrives and the explicit call does the
            // opening.
            m_filter->editor()->setFocus(Qt::MouseFocusReason);
            openMenu();
        }
    });
    // Typing (or clearing) the filter only refreshes the menu.
    connect(m_filterText, &TextController::valueChanged, this, [this] {
        if (isOpen())
            rebuildMenu();
    });
    m_filter->editor()->installEventFilter(this);
    // A press outside the picker is delivered to other widgets, so closing on it takes a filter on
    // the application. Install it after m_filter is set: eventFilter dereferences that pointer for
    // each event it sees. Events of the editor pass through both filters, which is harmless as
    // openMenu does nothing when already open.
    qApp->installEventFilter(this);
    rebuildChips();
}

// Defined here, where OverlayEntry is a complete type; the header just forward-declares it, and
// unique_ptr needs the full type to delete it.
VideoTagPicker::~VideoTagPicker() = default;

void VideoTagPicker::setOptions(VideoTagOptions options)
{
    m_options = std::move(options);
    // Chip labels come from the options, so chips that showed a bare key get their label now.
    // Selected keys missing from the new options stay selected.
    rebuildChips();
    if (isOpen())
        rebuildMenu();
}

void VideoTagPicker::setSelected(QStringList keys)
{
    // Does not call m_onChanged, so the owner can push a selection in without it being reported as
    // a user edit. The comparison includes order: {a, b} and {b, a} differ and cause a redraw.
    if (keys == m_selected)
        return;
    m_selected = std::move(keys);
    rebuildChips();
    if (isOpen())
        rebuildMenu();
}

// Falls back to the key itself, which keeps a chip readable before the options arrive or when they
// lack that key. With duplicate keys the first option wins.
QString VideoTagPicker::labelOf(const QString& key) const
{
    for (const auto& option : m_options)
        if (option.first == key)
            return option.second;
    return key;
}

void VideoTagPicker::toggle(const QString& key)
{
    // A new key goes to the end, so chips follow the order of picking: from {a, b}, toggling a
    // gives {b}, then toggling c gives {b, c}.
    QStringList next = m_selected;
    if (next.contains(key))
        next.removeAll(key);
    else
        next.push_back(key);
    // Stored before the filter is cleared, because clearing can signal valueChanged and rebuild
    // the menu, which reads m_selected for its ticks.
    m_selected = next;
    m_filterText->clear();
    rebuildChips();
    if (isOpen())
        rebuildMenu();
    // Called last, when chips and menu already match the new selection. It gets the local copy, so
    // a callback that calls setSelected does not change its own argument.
    if (m_onChanged)
        m_onChanged(next);
}

void VideoTagPicker::openMenu()
{
    if (isOpen())
        return;
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("tagPickerMenu"));
    const AppTokens& t = AppTokens::dark();
    // The selector names the frame, so the border and background do not spread to the widgets
    // inside it.
    content->setStyleSheet(QStringLiteral("#tagPickerMenu{background:%1;border:1px solid %2;border-radius:8px;}")
                               .arg(t.surface.name(), t.border.name()));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_menuRows = new QWidget;
    m_menuRows->setObjectName(QStringLiteral("tagPickerRows"));
    m_menuRows->setStyleSheet(QStringLiteral("#tagPickerRows{background:transparent;}"));
    auto* rows = new QVBoxLayout(m_menuRows);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(2);
    scroll->setWidget(m_menuRows);
    layout->addWidget(scroll);
    // Must be set before rebuildMenu, which ends in placeMenu, and that returns early unless both
    // m_menu and m_menuRows exist. The content is shown last, once filled and placed.
    m_menu = std::make_unique<OverlayEntry>(m_filter, content);
    // Keeps the menu attached to the field when the anchor moves.
    connect(m_menu.get(), &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    m_arrow->setArrowType(Qt::UpArrow);
    rebuildMenu();
    content->show();
}

void VideoTagPicker::closeMenu()
{
    if (!isOpen())
        return;
    // Cleared before the overlay goes, so code that runs during the reset finds null instead of a
    // stale pointer; rebuildMenu and placeMenu both stop on null. The filter text is left alone,
    // so reopening shows the same matches.
    m_menuRows = nullptr;
    m_menu.reset();
    m_arrow->setArrowType(Qt::DownArrow);
}

void VideoTagPicker::placeMenu()
{
    if (!m_menu || !m_menuRows)
        return;
    // Sizes the menu to its rows, up to the scaled limit, and puts it just below the field. Beyond
    // the limit the scroll area takes over.
    const QRect anchor = m_menu->anchorRect();
    const double f = UiScale::of(this);
    const int width = anchor.width() > 0 ? anchor.width() : scaledPx(avf::kMenuFallbackWidth, f);
    QLayout* rows = m_menuRows->layout();
    // The 2 covers the 1-pixel top and bottom margins of the frame around the scroll area. Three
    // rows of height 30 give 4 + 4 + 2 + 3 * (30 + 2) = 106.
    int wanted = rows->contentsMargins().top() + rows->contentsMargins().bottom() + 2;
    for (int i = 0; i < rows->count(); ++i)
        if (QWidget* w = rows->itemAt(i)->widget())
            wanted += w->sizeHint().height() + rows->spacing();
    const int height = std::min(wanted, scaledPx(avf::kMenuMaxHeight, f));
    // QRect::bottom() is the last row inside the rectangle: a field at top 100 with height 36 has
    // bottom 135, so the + 1 gives 136, the first free pixel, before the scaled gap.
    m_menu->setContentGeometry(QRect(anchor.left(), anchor.bottom() + 1 + scaledPx(2, f), width, height));
}

void VideoTagPicker::rebuildMenu()
{
    if (!m_menuRows)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_menuRows->layout());
    // Takes out every item, including the stretch. Deleting an item does not delete its widget,
    // and a row may be the sender of the click that led here through toggle, so widgets go through
    // deleteLater and remain children of m_menuRows until then.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const AppTokens& t = AppTokens::dark();
    const VideoTagOptions matches = matchingVideoTags(m_options, m_filterText->text());
    if (matches.empty()) {
        auto* empty = new QLabel(m_options.empty() ? QStringLiteral("No tags available.") : QStringLiteral("No matches."), m_menuRows);
        empty->setObjectName(QStringLiteral("tagPickerEmpty"));
        empty->setStyleSheet(QStringLiteral("color:%1;padding:8px;").arg(t.textMuted.name()));
        layout->addWidget(empty);
    }
    for (const auto& [key, label] : matches) {
        const bool on = m_selected.contains(key);
        auto* row = new QPushButton(on ? label + QStringLiteral("  \u2713") : label, m_menuRows);
        row->setObjectName(QStringLiteral("tagPickerRow"));
        row->setProperty("tagKey", key);
        // The button text may carry a tick, so the plain label is kept here for menuRows and
        // pressRow.
        row->setProperty("tagLabel", label);
        // Clicking a row leaves the focus in the filter editor, so typing can go on.
        row->setFocusPolicy(Qt::NoFocus);
        row->setCursor(Qt::PointingHandCursor);
        QColor tint = t.accent;
        tint.setAlphaF(0.14);
        // The tint is written as HexArgb because the plain name() drops the alpha value.
        row->setStyleSheet(on ? QStringLiteral("QPushButton{text-align:left;padding:6px 10px;border:none;border-radius:6px;color:%1;"
                                               "font-weight:600;background:%2;}")
                                    .arg(t.accent.name(), tint.name(QColor::HexArgb))
                              : QStringLiteral("QPushButton{text-align:left;padding:6px 10px;border:none;border-radius:6px;color:%1;"
                                               "background:transparent;}QPushButton:hover{background:%2;}")
                                    .arg(t.textPrimary.name(), t.inputFill.name()));
        // The copy outlives this call; key refers into matches, which is destroyed when the
        // function returns.
        const QString k = key;
        connect(row, &QPushButton::clicked, this, [this, k] { toggle(k); });
        layout->addWidget(row);
    }
    // Takes up spare height so that a short list stays at the top.
    layout->addStretch(1);
    placeMenu();
}

void VideoTagPicker::rebuildChips()
{
    // Later, not now: the press that removes a chip comes from inside it.
    for (QWidget* chip : m_chips->findChildren<QWidget*>(QStringLiteral("tagPickerChip"), Qt::FindDirectChildrenOnly)) {
        // Without its name an old chip is no longer found by chipLabels, chipClose or the next
        // rebuild while it waits for deletion. Hiding it makes the strip's placement skip it.
        chip->setObjectName(QString());
        chip->hide();
        chip->deleteLater();
    }
    const AppTokens& t = AppTokens::dark();
    for (const QString& key : m_selected) {
        auto* chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("tagPickerChip"));
        chip->setProperty("tagKey", key);
        chip->setStyleSheet(QStringLiteral("#tagPickerChip{background:%1;border:1px solid %2;border-radius:12px;}QLabel{color:%3;}")
                                .arg(t.inputFill.name(), t.border.name(), t.textPrimary.name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(4);
        row->addWidget(new QLabel(labelOf(key), chip));
        auto* close = new QToolButton(chip);
        close->setObjectName(QStringLiteral("tagPickerChipClose"));
        close->setText(QStringLiteral("\u2715"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;font-size:11px;}").arg(t.textMuted.name()));
        const QString k = key;
        connect(close, &QToolButton::clicked, this, [this, k] {
            QStringList next = m_selected;
            next.removeAll(k);
            m_selected = next;
            rebuildChips();
            if (m_onChanged)
                m_onChanged(next);
        });
        row->addWidget(close);
        // A child added to a parent that is already visible stays hidden until shown, and the
        // placement below skips hidden children, so this has to come before relayout.
        chip->show();
    }
    // Hidden when empty, so the picker's layout does not keep spacing for an empty strip.
    m_chips->setVisible(!m_selected.isEmpty());
    // The cast holds because the constructor creates m_chips as a ChipFlow; the header knows it as
    // a plain QWidget.
    static_cast<avf::ChipFlow*>(m_chips)->relayout();
}

namespace admin_video_form_detail {

// The widgets the open menu shows now (rows replaced by a rebuild are gone).
template <typename W>
QList<W*> liveMenuItems(QWidget* rows)
{
    // Goes through the layout rather than findChildren, since rebuildMenu removes old rows from
    // the layout at once but deletes them later. A null container, meaning a closed menu, gives an
    // empty list, and the cast drops the stretch and widgets of another type.
    QList<W*> out;
    if (!rows)
        return out;
    QLayout* layout = rows->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* w = qobject_cast<W*>(layout->itemAt(i)->widget()))
            out.push_back(w);
    return out;
}

} // namespace admin_video_form_detail

QStringList VideoTagPicker::menuRows() const
{
    QStringList out;
    for (const QPushButton* row : avf::liveMenuItems<QPushButton>(m_menuRows))
        out.push_back(row->property("tagLabel").toString());
    return out;
}

QString VideoTagPicker::menuEmptyText() const
{
    const QList<QLabel*> labels = avf::liveMenuItems<QLabel>(m_menuRows);
    return labels.isEmpty() ? QString() : labels.front()->text();
}

void VideoTagPicker::pressRow(const QString& label)
{
    // Acts on the first row with this label and does nothing if there is none. It returns right
    // after the click, because the click runs toggle, which replaces the rows.
    for (QPushButton* row : avf::liveMenuItems<QPushButton>(m_menuRows))
        if (row->property("tagLabel").toString() == label) {
            row->click();
            return;
        }
}

QStringList VideoTagPicker::chipLabels() const
{
    QStringList out;
    for (const QFrame* chip : m_chips->findChildren<QFrame*>(QStringLiteral("tagPickerChip"), Qt::FindDirectChildrenOnly))
        out.push_back(chip->findChild<QLabel*>()->text());
    return out;
}

QToolButton* VideoTagPicker::chipClose(const QString& key) const
{
    for (QFrame* chip : m_chips->findChildren<QFrame*>(QStringLiteral("tagPickerChip"), Qt::FindDirectChildrenOnly))
        if (chip->property("tagKey").toString() == key)
            return chip->findChild<QToolButton*>();
    return nullptr;
}

bool VideoTagPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to focus rather than to a click, so reaching the field by keyboard opens the menu as
    // well.
    if (watched == m_filter->editor() && event->type() == QEvent::FocusIn)
        openMenu();
    if (event->type() == QEvent::MouseButtonPress && isOpen()) {
        // The field and the menu are one group: a press anywhere else closes it.
        auto* widget = qobject_cast<QWidget*>(watched);
        // The menu content is created without the picker as parent, so it is tested separately
        // from the picker's own children.
        QWidget* menu = m_menu ? m_menu->content() : nullptr;
        if (widget && widget->isWindowType() == false && !isAncestorOf(widget) && widget != this
            && !(menu && (menu == widget || menu->isAncestorOf(widget))))
            closeMenu();
    }
    // The press is not swallowed: it closes the menu and still reaches the widget it was meant
    // for.
    return QWidget::eventFilter(watched, event);
}

// ---- form ----

AdminVideoForm::AdminVideoForm(AdminVideoFormMode mode, AdminVideoFormValues* values, std::function<void()> onChanged,
                               bool showLargeFile, QWidget* parent)
    : QWidget(parent), m_values(values), m_onChanged(std::move(onChanged))
{
    // The form keeps the values pointer without owning it, so the values must outlive the form.
    // Initial texts, tags and flags are read from them here.
    setObjectName(QStringLiteral("adminVideoForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Adds one row with two columns of equal stretch; calls must follow the order in which the
    // rows should appear.
    const auto twoColumns = [&]() {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        row->addLayout(left, 1);
        row->addLayout(right, 1);
        layout->addLayout(row);
        return std::pair{left, right};
    };
    const auto [l1, r1] = twoColumns();
    m_title = field(l1, QStringLiteral("Title"), true, values->title);
    m_titleText = m_title->controller();
    m_description = field(r1, QStringLiteral("Description"), false, values->description);
    m_descriptionText = m_description->controller();
    const auto [l2, r2] = twoColumns();
    m_caption = field(l2, QStringLiteral("Caption"), false, values->caption);
    m_captionText = m_caption->controller();
    m_tags = new VideoTagPicker(QStringLiteral("Tags"), true, [this](QStringList keys) {
        m_values->tags = std::move(keys);
        if (m_onChanged)
            m_onChanged();
    }, this);
    m_tags->setObjectName(QStringLiteral("videoFormTags"));
    // Fills the chips without running the callback above. Until setTagOptions supplies labels, the
    // chips show the keys.
    m_tags->setSelected(values->tags);
    r2->addWidget(m_tags);
    const auto [l3, r3] = twoColumns();
    m_shareUrl = field(l3, QStringLiteral("Share Video URL"), false, values->shareUrl);
    m_shareText = m_shareUrl->controller();
    m_shareProblem = new QLabel(this);
    m_shareProblem->setObjectName(QStringLiteral("videoFormShareProblem"));
    m_shareProblem->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTokens::dark().danger.name()));
    // The message is worked out in sync, so it first appears after a text has been edited.
    m_shareProblem->hide();
    l3->addWidget(m_shareProblem);
    m_internalTags = new VideoTagPicker(QStringLiteral("Internal Tags"), false, [this](QStringList keys) {
        m_values->internalTags = std::move(keys);
        if (m_onChanged)
            m_onChanged();
    }, this);
    m_internalTags->setObjectName(QStringLiteral("videoFormInternalTags"));
    m_internalTags->setSelected(values->internalTags);
    r3->addWidget(m_internalTags);
    // Sets the box state before handing it back, and callers connect toggled afterwards, so the
    // initial value is not reported as an edit.
    const auto checkRow = [&](const QString& label, const QString& hint, bool checked, QCheckBox** box) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        *box = new QCheckBox(label, row);
        (*box)->setStyleSheet(avf::boxStyle());
        (*box)->setMinimumHeight(32);
        (*box)->setChecked(checked);
        h->addWidget(*box);
        if (!hint.isEmpty()) {
            auto* note = new QLabel(hint, row);
            note->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTokens::dark().textMuted.name()));
            h->addWidget(note);
        }
        h->addStretch(1);
        layout->addWidget(row);
        return row;
    };
    // In any other mode the sequence field and the "Show on UI" box stay null; sync and refresh
    // test for that, and users of sequenceField and showOnUiBox must too.
    if (mode == AdminVideoFormMode::edit) {
        auto* column = new QVBoxLayout;
        layout->addLayout(column);
        m_sequence = field(column, QStringLiteral("Sequence"), true, values->sequence,
                           QStringLiteral("Position within the tag. Must be unique for that tag."));
        m_sequenceText = m_sequence->controller();
        checkRow(QStringLiteral("Show on UI"), {}, values->showOnUi, &m_showOnUi);
        connect(m_showOnUi, &QCheckBox::toggled, this, [this](bool on) {
            m_values->showOnUi = on;
            if (m_onChanged)
                m_onChanged();
        });
    }
    // Keeps fields at the top when the neighbouring column is taller, for instance when tag chips
    // wrap. It runs after the columns are filled, or later widgets would land below the stretch.
    for (QVBoxLayout* column : {l1, r1, l2, r2, l3, r3})
        column->addStretch(1);
    m_largeRow = checkRow(QStringLiteral("Large Video"), QStringLiteral("(tick if the video is larger than 3.9 GB)"),
                          values->isLargeFile, &m_largeFile);
    connect(m_largeFile, &QCheckBox::toggled, this, [this](bool on) {
        m_values->isLargeFile = on;
        if (m_onChanged)
            m_onChanged();
    });
    m_largeRow->setVisible(showLargeFile);
}

FormInputField* AdminVideoForm::field(QVBoxLayout* column, const QString& label, bool required, const QString& text,
                                      const QString& helper)
{
    column->setSpacing(6);
    column->addWidget(avf::requiredLabel(label, required, this));
    auto* controller = new TextController(text, this);
    FormInputOptions options;
    options.height = 36;
    options.radius = 8;
    // The label text selects the keyboard, so renaming "Sequence" in the constructor means
    // changing it here too.
    if (label == QLatin1String("Sequence"))
        options.keyboardType = KeyboardKind::Decimal;
    // sync uses members that the constructor is still filling in, such as m_shareProblem, so no
    // field text may change before construction ends.
    options.onChanged = [this](const QString&) { sync(); };
    auto* input = new FormInputField(controller, nullptr, options, this);
    // The name follows from the label without spaces: "Share Video URL" becomes
    // "videoForm_ShareVideoURL". Works on a copy because remove changes the string in place.
    input->setObjectName(QStringLiteral("videoForm_") + QString(label).remove(QLatin1Char(' ')));
    column->addWidget(input);
    if (!helper.isEmpty()) {
        auto* note = new QLabel(helper, this);
        note->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTokens::dark().textMuted.name()));
        column->addWidget(note);
    }
    return input;
}

void AdminVideoForm::sync()
{
    // Copies all texts on each edit, whichever field changed. refresh does not carry texts back
    // into the fields, so a text set directly in the values lasts until the next edit.
    m_values->title = m_titleText->text();
    m_values->description = m_descriptionText->text();
    m_values->caption = m_captionText->text();
    m_values->shareUrl = m_shareText->text();
    if (m_sequenceText)
        m_values->sequence = m_sequenceText->text();
    // Asked after the copies, so the check can see the URL just typed. Message, visibility and
    // error state are set from the one result, and the owner is told last.
    const std::optional<QString> problem = m_values->shareUrlProblem();
    m_shareProblem->setText(problem.value_or(QString()));
    m_shareProblem->setVisible(problem.has_value());
    m_shareUrl->setHasError(problem.has_value());
    if (m_onChanged)
        m_onChanged();
}

// Affects visibility alone: isLargeFile keeps its value while the row is hidden.
void AdminVideoForm::setShowLargeFile(bool show) { m_largeRow->setVisible(show); }
void AdminVideoForm::setTagOptions(VideoTagOptions options) { m_tags->setOptions(std::move(options)); }
void AdminVideoForm::setInternalTagOptions(VideoTagOptions options) { m_internalTags->setOptions(std::move(options)); }

void AdminVideoForm::refresh()
{
    // setSelected returns early when nothing changed and does not call back, so refresh can be run
    // from within the owner's change callback without starting a loop.
    m_tags->setSelected(m_values->tags);
    m_internalTags->setSelected(m_values->internalTags);
    if (m_largeFile->isChecked() != m_values->isLargeFile) {
        // Without the blocker, setChecked would emit toggled, write the value back and notify the
        // owner as if the user had clicked.
        const QSignalBlocker block(m_largeFile);
        m_largeFile->setChecked(m_values->isLargeFile);
    }
    if (m_showOnUi && m_showOnUi->isChecked() != m_values->showOnUi) {
        const QSignalBlocker block(m_showOnUi);
        m_showOnUi->setChecked(m_values->showOnUi);
    }
}

} // namespace ferrolyn
