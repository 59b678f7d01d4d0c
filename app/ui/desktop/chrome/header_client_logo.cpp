/*
 * Mirrors the cached logo file from the client logo provider into a header, through a child object
 * that pushes the current file once at the start and again after each change.
 */
#include "ui/desktop/chrome/header_client_logo.h"

#include "features/client_branding/client_logo.h"
#include "ui/desktop/chrome/app_header.h"

#include <QObject>
#include <QPointer>

namespace ferrolyn {

namespace header_client_logo_detail {

// Owned by the header: the watch ends with it.
class ClientLogoFollower : public QObject {
public:
    ClientLogoFollower(AppHeader& header, ProviderContainer& container) : QObject(&header), m_header(&header)
    {
        setObjectName(QStringLiteral("clientLogoFollower"));
        m_logo = container.watch(clientLogoProvider, [this](NotifierBase& holder) {
            // The unique connection keeps a holder that is handed in twice from running apply
            // twice per change.
            connect(&holder, &NotifierBase::changed, this, &ClientLogoFollower::apply, Qt::UniqueConnection);
        });
        apply();
    }

private:
    void apply()
    {
        if (m_header && m_logo)
            m_header->setCachedLogoFile(m_logo->state().file);
    }

    QPointer<AppHeader> m_header;
    ProviderSubscription<ClientLogoNotifier> m_logo;
};

} // namespace header_client_logo_detail

void followClientLogo(AppHeader& header, ProviderContainer& container)
{
    // The object name marks a header that is already followed, so a second call adds no second
    // follower.
    if (header.findChild<QObject*>(QStringLiteral("clientLogoFollower"), Qt::FindDirectChildrenOnly))
        return;
    new header_client_logo_detail::ClientLogoFollower(header, container);
}

} // namespace ferrolyn
