#pragma once

// Makes an autocomplete bound to the same text controller recompute and show
// its options without the user typing: on focus gain, and when the owner's
// options change while the field has focus, the text is changed for an
// instant and put back. Owns nothing; adds nothing to the screen.

#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QObject>
#include <QPointer>

namespace ferrolyn {

class AutocompleteOptionsPrimer : public QObject {
    Q_OBJECT
public:
    AutocompleteOptionsPrimer(TextController* controller, FocusHandle* fieldFocus, int optionsSignature = 0,
                              QObject* parent = nullptr);

    void setFieldFocus(FocusHandle* fieldFocus);
    // A changed signature primes once after the frame, if the field has focus then.
    void setOptionsSignature(int signature);
    void setController(TextController* controller) { m_controller = controller; }

    // Announces a different text and then the current value again.
    void prime();

private:
    void onFocusChanged(bool hasFocus);

    QPointer<TextController> m_controller;
    QPointer<FocusHandle> m_focus;
    QMetaObject::Connection m_focusConnection;
    int m_signature;
};

} // namespace ferrolyn
