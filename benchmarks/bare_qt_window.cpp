// The least a Qt Widgets start can do: one window with a label. The anchor
// that benchmarks/startup_compare.sh times the app's start against.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Sign in"));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("bare"));
    label.resize(1280, 720);
    label.move(10, 10);
    label.show();
    return QApplication::exec();
}
