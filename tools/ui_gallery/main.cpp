// Lays the UI kit's main components out in one window, saves a screenshot,
// then opens the app dialog over it and saves a second one.

#include "core/theme/app_theme.h"
#include "ui/desktop/common/app_dialog.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/field_error_tooltip.h"
#include "ui/desktop/primitives/focusable_tap_target.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/desktop/primitives/loading_select_field.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

using namespace ferrolyn;

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #9B9EAC;"));
    return l;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"out", "PNG to write", "path", "ui_gallery.png"});
    args.addOption({"width", "window width", "pixels", "1460"});
    args.process(app);
    const QString out = args.value("out");
    const int width = args.value("width").toInt();

    AppTheme::install(app, AppTheme::dark());

    QWidget window;
    window.setWindowTitle("UI gallery");
    window.setAutoFillBackground(true);
    new UiScale(&window);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(40, 40, 40, 40);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(18);

    std::vector<std::unique_ptr<TextController>> controllers;
    std::vector<std::unique_ptr<FocusHandle>> handles;
    auto field = [&](FormInputField::Options o, const QString& text = {}) {
        controllers.push_back(std::make_unique<TextController>(text));
        handles.push_back(std::make_unique<FocusHandle>());
        return new FormInputField(controllers.back().get(), handles.back().get(), std::move(o), &window);
    };

    int row = 0;
    auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(caption(label, &window), row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };

    FormInputField::Options hinted;
    hinted.hint = QStringLiteral("Company name");
    add("Text field, hint", field(hinted));

    FormInputField::Options focused;
    focused.hint = QStringLiteral("Focused");
    auto* focusedField = field(focused, QStringLiteral("Acme Steel"));
    add("Text field, focused", focusedField);

    FormInputField::Options error;
    error.hint = QStringLiteral("Zip");
    error.hasError = true;
    auto* errorField = field(error);
    add("Text field, error", errorField);

    FormInputField::Options secret;
    secret.obscure = true;
    add("Password", field(secret, QStringLiteral("hunter22")));

    FormInputField::Options large;
    large.height = 50;
    large.fontSize = 16;
    large.letterSpacing = 0.64;
    large.padding = QMarginsF(24, 0, 15, 0);
    large.radius = 12;
    large.hintColor = QColor(0xFF616575);
    large.textAlign = Qt::AlignHCenter;
    large.hint = QStringLiteral("Centred, 50 high");
    large.trailing = new CircularSpinner(16, 2, appTokens().accent);
    add("Large variant with trailing", field(large));

    add("Loading select field", new LoadingSelectField(QStringLiteral("Company"), 320, &window));

    FocusHandle tapFocus;
    auto* tap = new FocusableTapTarget(&tapFocus, &window);
    tap->setMinimumSize(200, 44);
    tap->setPainter([](QPainter& p, const QRect& r, bool f) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 12, 12);
        p.fillPath(path, appTokens().inputFill);
        if (f) {
            p.setPen(QPen(appTokens().accent, 2));
            p.drawPath(path);
        }
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, f ? "Tap target (focused)" : "Tap target");
    });
    add("Focusable tap target", tap);

    auto* card = new QLabel(QStringLiteral("Inner shadow (5, 5), blur 8, spread -2"));
    card->setAlignment(Qt::AlignCenter);
    card->setMinimumSize(320, 70);
    card->setStyleSheet(QStringLiteral("background: #303136; color: white; border-radius: 12px;"));
    add("Inner shadow", new InnerShadow(card, {QPointF(5, 5), 8, -2, Qt::black, 12}, &window));

    auto* chromeEdit = new QLineEdit(QStringLiteral("not-an-email"));
    chromeEdit->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white; padding: 0 16px;"));
    chromeEdit->setMinimumHeight(40);
    add("Error input chrome", new ErrorInputChrome(chromeEdit, 12, &window));

    grid->setRowStretch(row, 1);
    grid->setColumnMinimumWidth(1, 420);
    grid->setColumnStretch(2, 1);

    auto* tooltip = new FieldErrorTooltip(errorField, QStringLiteral("Zip code must be 5 digits"));
    Q_UNUSED(tooltip);

    window.resize(width, 900);
    window.show();
    window.activateWindow();

    QTimer::singleShot(200, [&] {
        window.activateWindow();
        handles[1]->requestFocus();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(errorField, &enter);
    });
    QTimer::singleShot(500, [&] {
        window.grab().save(out);
        auto* view = new AppDialogView(&window,
                                       AppDialogContent{QStringLiteral("Cancel order"),
                                                        QStringLiteral("Are you sure you want to cancel these lines?"),
                                                        AppDialogStatus::error,
                                                        {QStringLiteral("Yes CANCEL LINES"), QStringLiteral("No TAKE ME BACK")},
                                                        std::nullopt},
                                       Scheduler::system());
        view->open();
        QTimer::singleShot(300, [&, view] {
            QString dialogOut = out;
            dialogOut.replace(QStringLiteral(".png"), QStringLiteral("-dialog.png"));
            view->grab().save(dialogOut);
            view->dismiss();
            app.quit();
        });
    });
    return app.exec();
}
