/*
 * Offers to remove an older installed app and shows how that went, on top of a wrapped child
 * widget. LegacyAppRemovalGate listens to the removal and update states, and both listeners end in
 * refresh, which decides whether a popup is due and for which phase. A LegacyAppRemovalDialog is
 * built for one phase and not updated later, so a phase change replaces the whole popup. Presses
 * travel back through the callbacks in Inputs to the notifier, whose state changes lead to refresh
 * again.
 */
#include "ui/desktop/common/legacy_app_removal_dialog/legacy_app_removal_dialog.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/common/update_style_popup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

QLabel* centredTextLabel(const QString& text, const QFont& font, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(style);
    // The texts include the app's name, which plain text format keeps from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The whole row toggles its box.
class OptionRow : public QWidget {
public:
    OptionRow(const QString& label, bool checked, bool enabled, std::function<void(bool)> onToggle, QWidget* parent)
        : QWidget(parent), m_onToggle(std::move(onToggle))
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_box = new QCheckBox(this);
        m_box->setChecked(checked);
        m_box->setEnabled(enabled);
        m_box->setAccessibleName(label);
        auto* text = new QLabel(label, this);
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
        // Lets presses on the text fall through to the row, whose handler toggles the box.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_box, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_box->setCursor(cursor());
        // Connected after setChecked, so the initial value does not trigger onToggle. Presses on
        // the box and on the row both arrive through this one signal.
        QObject::connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
            if (m_onToggle)
                m_onToggle(on);
        });
    }
    QCheckBox* box() const { return m_box; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton)
            m_box->toggle();
        event->accept();
    }

private:
    QCheckBox* m_box;
    std::function<void(bool)> m_onToggle;
};

} // namespace

LegacyAppRemovalDialog::LegacyAppRemovalDialog(Inputs in, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QFont titleFont;
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    const QString paragraphStyle = QStringLiteral("color: rgba(255,255,255,204); font-size: 18px;");
    const QString& name = in.name;
    // The removing phase reuses the offer's layout with the row disabled, another button text and
    // no tap action, so the answer cannot be given twice.
    const bool removing = in.phase == LegacyAppRemovalPhase::removing;

    if (in.phase == LegacyAppRemovalPhase::offer || removing) {
        column->addWidget(centredTextLabel(QStringLiteral("ONE LAST STEP"), titleFont, QStringLiteral("color: white;"), this));
        column->addWidget(centredTextLabel(QStringLiteral("An older version of ") + name +
                                        QStringLiteral(" is installed on this computer. You don't need it anymore \u2014 "
                                                       "this app replaces it."),
                                    QFont(), paragraphStyle, this));
        column->addWidget(new OptionRow(QStringLiteral("Remove the old ") + name + QStringLiteral(" app (recommended)"),
                                        in.removeChecked, !removing, in.onToggle, this));
        std::function<void()> onTap;
        if (!removing && in.onContinue) {
            auto onContinue = in.onContinue;
            auto* self = this;
            onTap = [onContinue, self] {
                // The box is read at the moment of the press, because in.removeChecked is only its
                // value when the dialog was built.
                const auto* row = self->findChild<QCheckBox*>();
                onContinue(row ? row->isChecked() : true);
            };
        }
        column->addWidget(new UpdateStylePopupButton(
            {removing ? QStringLiteral("REMOVING\u2026") : QStringLiteral("CONTINUE"), onTap, appTokens().accent, Qt::white, {}},
            this));
        return;
    }
    // Any phase other than offer, removing and removed gets the failure text below.
    const bool removed = in.phase == LegacyAppRemovalPhase::removed;
    column->addWidget(centredTextLabel(removed ? QStringLiteral("ALL SET") : QStringLiteral("COULDN'T REMOVE IT"), titleFont,
                                QStringLiteral("color: white;"), this));
    column->addWidget(centredTextLabel(
        removed ? QStringLiteral("The old ") + name + QStringLiteral(" app has been removed.")
                : QStringLiteral("The old ") + name +
                      QStringLiteral(" app could not be removed automatically. You can remove it from Windows Settings "
                                     "\u2192 Apps. We won't ask again."),
        QFont(), paragraphStyle, this));
    column->addWidget(new UpdateStylePopupButton({QStringLiteral("OK"), in.onOk, appTokens().accent, Qt::white, {}}, this));
}

LegacyAppRemovalGate::LegacyAppRemovalGate(QWidget* child, ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_child(child), m_container(container)
{
    m_child->setParent(this);
    m_removal = container.watch(legacyAppRemovalProvider.key());
    m_updates = container.watch(appUpdateProvider.key());
    m_removalWatch = m_removal->listen([this](const LegacyAppRemovalState&, const LegacyAppRemovalState&) { refresh(); });
    m_updatesWatch = m_updates->listen([this](const AppUpdateState&, const AppUpdateState&) { refresh(); });
    // Detection starts from the event loop, after construction is done. With this as context
    // object, the call is dropped if the gate is destroyed first. The refresh then takes in the
    // current state without waiting for a change.
    QTimer::singleShot(0, this, [this] {
        launchDetached(QStringLiteral("older app detection"), m_removal->ensureStarted());
        refresh();
    });
}

LegacyAppRemovalGate::~LegacyAppRemovalGate()
{
    // The listeners go first, so no state change can call refresh while the gate and its popup are
    // being torn down.
    m_removalWatch.reset();
    m_updatesWatch.reset();
    delete m_popup;
}

void LegacyAppRemovalGate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_child->setGeometry(rect());
}

void LegacyAppRemovalGate::refresh()
{
    const LegacyAppRemovalState& state = m_removal->state();
    // The update prompt has priority: while it shows, this popup stays away, and the listener on
    // m_updates brings it back afterwards.
    const bool show = state.isVisible() && !m_updates->state().showsUpdatePrompt();
    const std::optional<LegacyAppRemovalPhase> phase = show ? std::optional(state.phase) : std::nullopt;
    // Many state changes leave the phase as it was; rebuilding then would replace a popup in use.
    // If the phase is the same but the popup is gone, it is built again.
    if (phase == m_shownPhase && (m_popup || !phase))
        return;
    if (m_popup) {
        m_popup->hide();
        // Deletion is deferred because a button inside this popup may have caused the change, and
        // its handler must be able to finish.
        m_popup->deleteLater();
        m_popup = nullptr;
    }
    // Recorded before the early return, so that a hidden popup is remembered as no phase and the
    // next visible one counts as a change.
    m_shownPhase = phase;
    if (!phase)
        return;

    LegacyAppRemovalDialog::Inputs in;
    in.phase = *phase;
    in.name = m_container.read(clientConfigProvider.key()).state().displayName(m_container.read(appEnvProvider.key()).state());
    // The choice is kept in the gate, since the dialog is replaced between phases: a box cleared
    // in the offer is still clear while removing.
    in.removeChecked = m_removeChecked;
    QPointer<LegacyAppRemovalGate> self(this);
    in.onToggle = [self](bool on) {
        if (self)
            self->m_removeChecked = on;
    };
    LegacyAppRemovalNotifier* notifier = &m_removal.get();
    in.onContinue = [notifier](bool remove) { launchDetached(QStringLiteral("older app removal"), notifier->answer(remove)); };
    in.onOk = [notifier] { notifier->close(); };
    m_popup = new UpdateStylePopup(this, new LegacyAppRemovalDialog(std::move(in)));
}

} // namespace ferrolyn
