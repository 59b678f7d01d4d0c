#pragma once

// The widget tree the app runs in: the runner's top-level window holds the
// app's view ("appRoot"), which carries the window-width UiScale; pages live
// inside the view. Floating layers and dialogs go to the top-level window,
// outside the view, so tests of their scale must use this tree.

#include "ui/responsive/ui_scale.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace ferrolyn::test {

struct AppWindowTree {
    QWidget window;         // the runner's window
    QWidget* view;          // the app's root view, with the scale
    QWidget* page;          // what a screen puts inside the view
    UiScale* scale;

    explicit AppWindowTree(int width = 1366, int height = 768)
    {
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->setContentsMargins(0, 0, 0, 0);
        windowLayout->setSpacing(0);
        view = new QWidget;
        view->setObjectName(QStringLiteral("appRoot"));
        scale = new UiScale(view);
        auto* viewLayout = new QVBoxLayout(view);
        viewLayout->setContentsMargins(0, 0, 0, 0);
        windowLayout->addWidget(view);
        page = new QWidget;
        viewLayout->addWidget(page);
        window.resize(width, height);
    }

    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        scale->refresh();
        return true;
    }
};

} // namespace ferrolyn::test
