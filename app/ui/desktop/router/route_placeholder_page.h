#pragma once

// The page of a route whose screen is not registered: the route's title,
// centred, and a way back to where the user came from.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ferrolyn {

class ScaleBinding;

class RoutePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // Without `onBack` the page offers no way back.
    explicit RoutePlaceholderPage(const QString& title, std::function<void()> onBack = {}, QWidget* parent = nullptr);

    QString title() const;
    QPushButton* backButton() const { return m_back; }

private:
    void applyScale();

    QLabel* m_title;
    QPushButton* m_back = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
