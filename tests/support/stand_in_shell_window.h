#pragma once

// The app's widget tree for overlay tests: a 1366 x 768 window holding the
// scaled "appRoot", and a stand-in shell whose big button lies under whatever
// an overlay puts on top (counting the clicks that reach it).

#include "ui/responsive/ui_scale.h"

#include <QObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace ferrolyn::test {

struct StandInShellWindow {
    QWidget window;
    QWidget* root = nullptr;
    QPushButton* shellButton = nullptr;
    int shellClicks = 0;

    // Builds the window and returns the shell, not yet placed: wrap it in the
    // overlays under test, then hand the outermost one to `show`.
    QWidget* buildShell()
    {
        window.resize(1366, 768);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        new UiScale(root);
        outer->addWidget(root);
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        auto* shell = new QWidget;
        auto* shellLayout = new QVBoxLayout(shell);
        shellButton = new QPushButton(QStringLiteral("under"), shell);
        shellButton->setFixedSize(1300, 700);
        QObject::connect(shellButton, &QPushButton::clicked, [this] { ++shellClicks; });
        shellLayout->addWidget(shellButton);
        return shell;
    }

    void show(QWidget* top)
    {
        root->layout()->addWidget(top);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace ferrolyn::test
