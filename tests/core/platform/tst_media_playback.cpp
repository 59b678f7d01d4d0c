#include "core/platform/app_module.h"
#include "core/platform/media_playback.h"

#include <QDir>
#include <QMediaPlayer>
#include <QWidget>
#include <QtTest>

using namespace ferrolyn;

// The media module as the video players reach it (Qt's media back end wants a
// GUI application).
class TestMediaPlayback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // As the app does: the GStreamer back end of this Qt fails here.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }

    void theModuleExportsItsEntry()
    {
        QString error;
        QVERIFY2(resolveAppModuleEntry(kMediaModule, kMediaOpenSymbol, &error), qPrintable(error));
    }

    void aPlayerFromTheMediaModuleDrivesQtMultimedia()
    {
        QWidget parent;
        int errors = 0;
        MediaPlayback::Events events;
        events.errorOccurred = [&](const QString&) { ++errors; };
        const auto player = openMediaPlayback({MediaPlayback::Audio::none, true}, events);
        QVERIFY(player->qtPlayer());
        QVERIFY(player->qtVideoSink());
        const QUrl url = QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("ferrolyn-no-such-clip.mp4")));
        player->setSource(url);
        QCOMPARE(player->source(), url);
        QCOMPARE(player->qtPlayer()->source(), url);
        QCOMPARE(player->state(), MediaPlayback::State::stopped);
        player->setVolume(0.25f);
        QCOMPARE(player->volume(), 0.25f);
        QWidget* video = player->createVideoWidget(&parent);
        QVERIFY(video);
        QCOMPARE(video->parentWidget(), &parent);
        // The back end's failure to open it reaches the owner.
        QTRY_VERIFY(errors > 0);
    }

    // Without the module a player still exists; playing it says why nothing plays.
    void aPlayerWithoutItsModuleReportsWhyOnPlay()
    {
        QStringList errors;
        MediaPlayback::Events events;
        events.errorOccurred = [&](const QString& text) { errors << text; };
        const auto player = openMediaPlaybackFrom("app_no_such_module", {MediaPlayback::Audio::always, true}, events);
        QVERIFY(!player->qtPlayer());
        QVERIFY(!player->createVideoWidget(nullptr));
        player->setSource(QUrl(QStringLiteral("https://media.test/clip.mp4")));
        QVERIFY(errors.isEmpty());
        player->play();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("The video player could not be loaded: ")), qPrintable(errors.first()));
        QVERIFY2(errors.first().contains(QStringLiteral("app_no_such_module")), qPrintable(errors.first()));
        QCOMPARE(player->state(), MediaPlayback::State::stopped);
        QCOMPARE(player->status(), MediaPlayback::Status::invalid);
    }

};

FERROLYN_TEST_MAIN(TestMediaPlayback)
#include "tst_media_playback.moc"
