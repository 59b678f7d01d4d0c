#pragma once

// The "/change-password" page of the forced password change: the reduced
// header over the auth card with the change-password form. The only ways
// out are the change itself or closing the window.

#include "core/providers/provider.h"

#include <QWidget>

class QLabel;

namespace ferrolyn {

class AppHeader;
class AuthSurfaceCard;
class ChangePasswordForm;
class ForcedPasswordChangeController;
class ScaleBinding;

class ChangePasswordView : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordView(ProviderContainer& container, QWidget* parent = nullptr);

    ChangePasswordForm* form() const { return m_form; }
    ForcedPasswordChangeController* controller() const { return m_controller; }
    AppHeader* header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInputs();
    void applyScale();

    ForcedPasswordChangeController* m_controller;
    AppHeader* m_header;
    AuthSurfaceCard* m_card;
    QWidget* m_content;
    QLabel* m_wordmark;
    QLabel* m_title;
    QLabel* m_subtitle;
    ChangePasswordForm* m_form;
    ScaleBinding* m_scale;
};

class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ChangePasswordView* view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChangePasswordView* m_view;
};

} // namespace ferrolyn
