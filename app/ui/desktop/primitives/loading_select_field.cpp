#include "ui/desktop/primitives/loading_select_field.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/primitives/circular_spinner.h"

#include <QVBoxLayout>

namespace ferrolyn {

QString loadingSelectHint(const QString& label) { return label + QStringLiteral(" \u2014 loading\u2026"); }

LoadingSelectField::LoadingSelectField(const QString& label, double width, QWidget* parent)
    : QWidget(parent), m_width(width)
{
    // The controller and the focus handle are this widget's own; the field
    // only watches them (through guarded pointers), so their order of release does not matter.
    m_focus.setCanRequestFocus(false);
    m_spinner = new CircularSpinner(16, 2, appTokens().textMuted);
    FormInputField::Options options;
    options.hint = loadingSelectHint(label);
    options.trailing = m_spinner;
    m_field = new FormInputField(&m_controller, &m_focus, std::move(options), this);
    m_field->editor()->setReadOnly(true);
    m_field->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_field->editor()->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void LoadingSelectField::applyScale() { setFixedWidth(m_scale->px(m_width)); }

} // namespace ferrolyn
