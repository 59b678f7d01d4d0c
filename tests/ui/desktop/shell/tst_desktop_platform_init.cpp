/*
 * Checks desktopPlatformInit with seams that write to a string log, so the order of the startup
 * steps can be compared as text. seamsFor builds those seams around a branding holder, and the
 * handle that desktopPlatformInit returns decides how long branding changes still reach the tray
 * step. One test covers the step order and the handle's lifetime, the other a step that throws.
 */
#include "ui/desktop/shell/desktop_chrome.h"

#include "core/providers/provider.h"

#include <QTest>

#include <stdexcept>

using namespace ferrolyn;

namespace {
// A branding holder the seams read and listen to.
struct Branding {
    ValueNotifier<ClientConfig> holder{ClientConfig{QStringLiteral("mardex"), std::nullopt, QStringLiteral("Mardex")}};
};

// The lambdas capture both arguments by reference, so the holder and the log must outlive the
// seams and the returned handle.
DesktopPlatformSeams seamsFor(Branding& branding, QStringList& log)
{
    DesktopPlatformSeams s;
    s.env = AppEnv::staging;
    s.registerUrlScheme = [&log](AppEnv env) { log << "scheme " + appEnvName(env); };
    s.startTray = [&log](const ClientConfig& c, AppEnv env) { log << "tray " + c.id + " " + appEnvName(env); };
    s.currentBranding = [&branding] { return branding.holder.state(); };
    s.listenBranding = [&branding](std::function<void(const ClientConfig&)> fn) {
        // The holder reports old and new values; only the new one is passed on, because the seam's
        // callback takes a single config.
        return branding.holder.listen([fn](const ClientConfig&, const ClientConfig& next) { fn(next); });
    };
    s.ensureLaunchAtLoginRegistered = [&log]() -> QCoro::Task<void> {
        log << "launch at login";
        co_return;
    };
    return s;
}
} // namespace

class TestDesktopPlatformInit : public QObject {
    Q_OBJECT
private slots:
    void stepsRunInOrderAndTheTrayFollowsBranding()
    {
        Branding branding;
        QStringList log;
        {
            // The handle lives until this block ends, and its destruction ends the tray's
            // subscription.
            ListenerHandle keep = desktopPlatformInit(seamsFor(branding, log));
            QCOMPARE(log, (QStringList{"scheme staging", "tray mardex staging", "launch at login"}));
            branding.holder.set(ClientConfig{QStringLiteral("zdx"), std::nullopt, QStringLiteral("ZDX")});
            QCOMPARE(log.last(), QStringLiteral("tray zdx staging"));
        }
        // The app root is gone: branding changes no longer reach the tray.
        const int before = log.size();
        branding.holder.set(ClientConfig{QStringLiteral("kestrom"), std::nullopt, QStringLiteral("Kestrom")});
        QCOMPARE(log.size(), before);
    }

    void aFailingStepDoesNotStopTheOthers()
    {
        Branding branding;
        QStringList log;
        DesktopPlatformSeams s = seamsFor(branding, log);
        s.registerUrlScheme = [](AppEnv) { throw std::runtime_error("registry denied"); };
        ListenerHandle keep = desktopPlatformInit(std::move(s));
        // The scheme entry is missing because its replacement throws without logging; the later
        // steps still ran.
        QCOMPARE(log, (QStringList{"tray mardex staging", "launch at login"}));
        QVERIFY(keep.active());
    }
};

FERROLYN_TEST_MAIN(TestDesktopPlatformInit)
#include "tst_desktop_platform_init.moc"
