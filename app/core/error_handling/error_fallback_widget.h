#pragma once

// The fatal-error screen: the tenant's wordmark, the picture, "FATAL ERROR"
// and the one action, "RESTART APP".

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ferrolyn {

class ScaleBinding;

class ErrorFallbackWidget final : public QWidget {
    Q_OBJECT
public:
    // `restart` runs on "RESTART APP".
    ErrorFallbackWidget(const QString& tenantName, std::function<void()> restart, QWidget* parent = nullptr);

    QPushButton* restartButton() const { return m_restart; }
    QWidget* picture() const { return m_picture; }
    QString wordmarkText() const;
    QString supportText() const;

    static QString pictureAsset() { return QStringLiteral(":/assets/error_boundary/fatal_error.svg"); }

private:
    void applyScale();

    QWidget* m_card = nullptr;
    QLabel* m_wordmark = nullptr;
    QWidget* m_picture = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_body = nullptr;
    QLabel* m_support = nullptr;
    QPushButton* m_restart = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
