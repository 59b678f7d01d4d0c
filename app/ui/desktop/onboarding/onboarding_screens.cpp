/*
 * Maps four route names to factories that build the matching page when the router needs it. Each
 * factory receives the route match and the screen context, takes whatever typed extra the page
 * expects, and passes on the container and a navigation callback. The callback comes from
 * goThrough, which keeps pages from depending on the router's lifetime.
 */
#include "ui/desktop/onboarding/onboarding_screens.h"

#include "core/router/app_router.h"
#include "ui/desktop/onboarding/onboarding_details_screen.h"
#include "ui/desktop/onboarding/terms_screens.h"
#include "ui/desktop/router/screen_registry.h"

#include <QPointer>

namespace ferrolyn {

namespace onboarding_screens_detail {

OnboardingGo goThrough(AppRouter& router)
{
    // QPointer turns null when the router is destroyed, so a page that calls back late does
    // nothing instead of using a dead object.
    QPointer<AppRouter> guarded(&router);
    return [guarded](const QString& location, const RouteExtra& extra) {
        if (guarded)
            guarded->go(location, extra);
    };
}

} // namespace onboarding_screens_detail

void registerOnboardingScreens(ScreenRegistry& screens)
{
    using onboarding_screens_detail::goThrough;
    screens.registerScreen(QStringLiteral("onboarding-details"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               // Stays empty when the route was opened without an
                               // OnboardingBackNavigation extra; otherwise it holds a copy, which
                               // does not depend on the match.
                               std::optional<OnboardingBackNavigation> back;
                               if (const auto* value = match.extra.get<OnboardingBackNavigation>())
                                   back = *value;
                               // The container pointer is dereferenced unchecked, here and in the
                               // other factories, so the context must carry one.
                               return createOnboardingDetailsScreen(*context.container, back, goThrough(context.router));
                           });
    screens.registerScreen(QStringLiteral("onboarding-tnc"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               // Null when the extra is missing or of another type; the page then
                               // starts from a default-constructed form.
                               const auto* form = match.extra.get<OnboardingFormData>();
                               return createOnboardingTncScreen(*context.container,
                                                                form ? *form : OnboardingFormData{},
                                                                goThrough(context.router));
                           });
    screens.registerScreen(QStringLiteral("onboarding-thank-you"),
                           [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                               return createOnboardingThankYouScreen(*context.container, goThrough(context.router));
                           });
    screens.registerScreen(QStringLiteral("tnc"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return createTncScreen(*context.container, goThrough(context.router));
    });
}

} // namespace ferrolyn
