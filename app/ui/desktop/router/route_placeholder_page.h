#pragma once

// The page of a route whose screen is not registered: the route's title, centred.

#include <QWidget>

class QLabel;

namespace ferrolyn {

class ScaleBinding;

class RoutePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit RoutePlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const;

private:
    void applyScale();

    QLabel* m_title;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
