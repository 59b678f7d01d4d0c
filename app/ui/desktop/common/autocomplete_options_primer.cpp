#include "ui/desktop/common/autocomplete_options_primer.h"

#include "ui/shared/after_frame.h"

namespace ferrolyn {

AutocompleteOptionsPrimer::AutocompleteOptionsPrimer(TextController* controller, FocusHandle* fieldFocus,
                                                     int optionsSignature, QObject* parent)
    : QObject(parent), m_controller(controller), m_signature(optionsSignature)
{
    setFieldFocus(fieldFocus);
}

void AutocompleteOptionsPrimer::setFieldFocus(FocusHandle* fieldFocus)
{
    if (m_focus == fieldFocus)
        return;
    disconnect(m_focusConnection);
    m_focus = fieldFocus;
    if (m_focus)
        m_focusConnection = connect(m_focus, &FocusHandle::focusChanged, this, &AutocompleteOptionsPrimer::onFocusChanged);
}

void AutocompleteOptionsPrimer::setOptionsSignature(int signature)
{
    if (signature == m_signature)
        return;
    m_signature = signature;
    if (!m_focus || !m_focus->hasFocus())
        return;
    runAfterFrame(this, [this] {
        if (m_focus && m_focus->hasFocus())
            prime();
    });
}

void AutocompleteOptionsPrimer::onFocusChanged(bool hasFocus)
{
    if (hasFocus)
        prime();
}

void AutocompleteOptionsPrimer::prime()
{
    if (!m_controller)
        return;
    const TextEditingValue current = m_controller->value();
    TextEditingValue nudge;
    nudge.text = current.text.isEmpty() ? QStringLiteral("\u200B") : QString();
    m_controller->setValue(nudge);
    m_controller->setValue(current);
}

} // namespace ferrolyn
