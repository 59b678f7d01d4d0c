// Lays the UI kit's components out in a few pages, one window each, and saves
// a screenshot of every page (some pages take several, e.g. with a menu open).
// --out NAME.png writes the base page to NAME.png (its dialog to NAME-dialog.png)
// and every other page to NAME-<page>[-<shot>].png.

#include "core/theme/app_theme.h"
#include "gallery_pages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

using namespace ferrolyn;

namespace {

// Joins the output name, page and shot suffix into one path in the directory of `out`. With out
// "shots/kit.png", page "menus" and suffix "-open" it gives "shots/kit-menus-open.png". Only the
// page gets a dash here, so a shot's suffix must bring its own.
QString shotPath(const QString& out, const QString& page, const QString& suffix)
{
    QFileInfo info(out);
    // Cuts only the last extension: "kit.v2.png" keeps "kit.v2".
    QString base = info.completeBaseName();
    if (page != QLatin1String("base"))
        base += QLatin1Char('-') + page;
    // The extension also picks the image format when the grab is saved, so a name without one
    // falls back to png.
    return info.dir().filePath(base + suffix + QLatin1Char('.') + (info.suffix().isEmpty() ? "png" : info.suffix()));
}

} // namespace

// Returns 2 for bad arguments, 1 when the directory or a screenshot could not be written, and 0
// otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"out", "PNG to write (the base page; other pages get a suffix)", "path", "ui_gallery.png"});
    args.addOption({"width", "window width", "pixels", "1460"});
    args.addOption({"page", "pages to take, comma-separated, or \"all\"", "names", "all"});
    args.process(app);
    const QString out = args.value("out");
    bool widthOk = false;
    const int width = args.value("width").toInt(&widthOk);
    if (!widthOk || width < 320) {
        std::fprintf(stderr, "--width must be a number of pixels of at least 320\n");
        return 2;
    }
    const QStringList wanted = args.value("page").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool all = wanted.contains(QLatin1String("all"));
    for (const QString& name : wanted) {
        // Once "all" is in the list, the other names are not checked.
        bool known = all;
        for (const auto& [pageName, build] : gallery::pages())
            known = known || pageName == name;
        if (!known) {
            std::fprintf(stderr, "unknown page: %s\n", qPrintable(name));
            return 2;
        }
    }
    if (const QString dir = QFileInfo(out).absolutePath(); !QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return 1;
    }

    // Installed before any page is built, so the widgets are created with the theme in place.
    AppTheme::install(app, AppTheme::dark());

    int failures = 0;
    // Pages come in the order of pages(), whatever the order in --page, and a name given twice is
    // taken once.
    for (const auto& [name, build] : gallery::pages()) {
        if (!all && !wanted.contains(name))
            continue;
        gallery::Page page = build(width);
        page.window->show();
        // A timeout here only warns; the shots are still tried and the exit code is unaffected.
        if (!QTest::qWaitForWindowExposed(page.window.get()))
            std::fprintf(stderr, "%s: window not exposed\n", qPrintable(name));
        QTest::qWait(100);
        // Shots share one window, so whatever state one leaves behind carries over to the next.
        for (gallery::Shot& shot : page.shots) {
            if (shot.before)
                shot.before();
            QWidget* target = shot.what ? shot.what() : page.window.get();
            const QString path = shotPath(out, name, shot.suffix);
            if (!target || !target->grab().save(path)) {
                std::fprintf(stderr, "could not save %s\n", qPrintable(path));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(path));
            }
            // Runs even when the save failed, so that what `before` opened can still be undone.
            if (shot.after)
                shot.after();
            QTest::qWait(50);
        }
        page.window->close();
        // Destroys the window now, so the wait below runs the event loop without it before the
        // next page is built.
        page.window.reset();
        QTest::qWait(20);
    }
    return failures == 0 ? 0 : 1;
}
