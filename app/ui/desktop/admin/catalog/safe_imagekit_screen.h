/*
 * Declares a widget that keeps one flag row next to its check box, status label and save button,
 * plus the function that adds the page to the screen registry.
 */
#pragma once

// The image-CDN switch page: one checkbox, saved after a confirmation.

#include "features/admin/catalog/image_kit_flags.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace ferrolyn {

class AdminDialogButton;
class ScreenRegistry;

class SafeImageKitScreen : public QWidget {
    Q_OBJECT
public:
    explicit SafeImageKitScreen(const ImageKitFlagsService& service, QWidget* parent = nullptr);
    QCheckBox* flagBox() const { return m_box; }
    AdminDialogButton* saveButton() const { return m_save; }
    const std::optional<ImageKitFlagRow>& row() const { return m_row; }

private:
    void load();
    void save();

    // Held by reference, not owned: the service has to outlive this widget.
    const ImageKitFlagsService& m_service;
    QCheckBox* m_box;
    QLabel* m_status;
    AdminDialogButton* m_save;
    std::optional<ImageKitFlagRow> m_row;
    bool m_saving = false;
};

// "admin-safe-imgix-image-kit" inside the admin shell.
void registerSafeImageKitScreen(ScreenRegistry& screens);

} // namespace ferrolyn
