// The least a Qt Widgets start can do: one window with a label. The anchor
// that benchmarks/startup_compare.sh times the app's start against.
//
// With --laid-out the label sits in a layout, as any laid-out window's text
// does: the layout then measures the text before the window maps, so the
// font set-up and the first shaping come before the map instead of at the
// first paint.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    const bool laidOut = argc > 1 && std::strcmp(argv[1], "--laid-out") == 0;
    QApplication application(argc, argv);
    QWidget window;
    QLabel label(QStringLiteral("Sign in"));
    label.setAlignment(Qt::AlignCenter);
    QWidget* shown = &label;
    if (laidOut) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&label);
        shown = &window;
    }
    shown->setWindowTitle(QStringLiteral("bare"));
    shown->resize(1280, 720);
    shown->move(10, 10);
    shown->show();
    return QApplication::exec();
}
