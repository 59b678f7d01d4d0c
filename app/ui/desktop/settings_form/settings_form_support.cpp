/*
 * Translates between the settings model and the inputs of the address and e-mail fields, and picks
 * the text for a refused e-mail change. The functions keep no state, so turning an edited address
 * back into the model's form needs the loaded address and the state list passed in again.
 */
#include "ui/desktop/settings_form/settings_form_support.h"

#include "features/auth_onboarding/reference_data_notifier.h"

#include <QFrame>
#include <QScrollArea>

namespace ferrolyn::settings_form {

QWidget* scrollBody(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // setWidget turns on the content's own background fill, so a transparent scroll area alone is
    // not enough; the second selector reaches the content through the viewport.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    scroll->setWidget(content);
    return scroll;
}

AddressInputValue toInputValue(const CompanyAddressValue& a)
{
    // An empty state code becomes no state here, and fromInputValue turns no state back into an
    // empty code.
    return AddressInputValue{a.line1, a.line2, a.city, a.stateCode.isEmpty() ? std::nullopt : std::optional<QString>(a.stateCode), a.zip};
}

CompanyAddressValue fromInputValue(const AddressInputValue& v, const CompanyAddressValue& loaded, const QList<StateRef>& states,
                                   StateIdResolver resolve)
{
    CompanyAddressValue a;
    a.line1 = v.address1;
    a.line2 = v.address2;
    a.city = v.city;
    a.stateCode = v.state.value_or(QString());
    // The input value carries a code but no id, so the id is looked up; resolve is called without
    // a null check and must be set.
    a.stateId = resolve(loaded, a.stateCode, states);
    a.zip = v.zip;
    return a;
}

QStringList stateCodesOf(const QList<StateRef>& states)
{
    QStringList codes;
    for (const StateRef& s : states)
        codes << s.code;
    return codes;
}

std::optional<QString> errorOf(const FormErrors& errors, const QString& key)
{
    return errors.contains(key) ? std::optional<QString>(errors.value(key)) : std::nullopt;
}

AddressInputInputs addressInputs(AddressInputValue value, const QString& label, const QList<StateRef>& states,
                                 const FormErrors& errors)
{
    AddressInputInputs address;
    address.value = std::move(value);
    address.label = label;
    address.semanticsLabel = QStringLiteral("Address input");
    address.stateCodes = stateCodesOf(states);
    address.line1Error = errorOf(errors, QStringLiteral("address.line1"));
    address.cityError = errorOf(errors, QStringLiteral("address.city"));
    address.stateError = errorOf(errors, QStringLiteral("address.state"));
    address.zipError = errorOf(errors, QStringLiteral("address.zip"));
    return address;
}

EmailTagInputInputs emailListInputs(QStringList initial, const QString& accessible,
                                    std::function<void(const QStringList&)> onChanged, bool hasError)
{
    EmailTagInputInputs in;
    in.maxEmails = 5;
    in.initialEmails = std::move(initial);
    in.semanticLabel = accessible;
    in.onChanged = std::move(onChanged);
    in.hasError = hasError;
    return in;
}

QString emailChangeRequestMessage(const EmailChangeResult& requested, const QString& generic)
{
    // The backend's text is used only for a known field error that has one; otherwise the checks
    // below decide. An unset error equals none of the enum values and ends in generic.
    if (requested.error && isKnownFieldError(*requested.error) && requested.message)
        return *requested.message;
    if (requested.error == EmailChangeError::rateLimited)
        return QStringLiteral("Too many attempts. Please try again in a few minutes.");
    if (requested.error == EmailChangeError::network)
        return QStringLiteral("No internet connection. Please try again.");
    if (requested.error == EmailChangeError::sendFailed)
        return QStringLiteral("We couldn't send the code. Please try again.");
    return generic;
}

} // namespace ferrolyn::settings_form
