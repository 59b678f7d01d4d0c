#pragma once

// Rolls the search or pricing reference data back to an earlier version:
// one section per sheet with its live version and the earlier ones. A pricing
// revert asks whether buyers are told of the change before anything is sent.

#include "features/admin/catalog/admin_upload.h"

#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QStackedWidget;

namespace ferrolyn {

class AdminDialogButton;
class AdminDropdownField;
class ScreenRegistry;

class RevertReferenceDataScreen : public QWidget {
    Q_OBJECT
public:
    explicit RevertReferenceDataScreen(const AdminUploadService& uploads, QWidget* parent = nullptr);

    void loadVersions();
    void choose(ReferenceSheetType type, const QString& shownVersion);
    AdminDialogButton* revertButton(ReferenceSheetType type) const { return m_sections[index(type)].button; }
    QLabel* liveLabel(ReferenceSheetType type) const { return m_sections[index(type)].live; }
    QStringList choices(ReferenceSheetType type) const;
    std::optional<QString> selection(ReferenceSheetType type) const { return m_sections[index(type)].selection; }

private:
    struct Section {
        std::vector<AdminReferenceDataVersion> versions;
        std::optional<QString> selection;
        bool reverting = false;
        QLabel* live = nullptr;
        QLabel* none = nullptr;
        AdminDropdownField* list = nullptr;
        AdminDialogButton* button = nullptr;
    };
    static size_t index(ReferenceSheetType type) { return type == ReferenceSheetType::Search ? 0 : 1; }
    QWidget* buildSection(ReferenceSheetType type);
    void render();
    void revert(ReferenceSheetType type);

    const AdminUploadService& m_uploads;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_status = nullptr;
    std::array<Section, 2> m_sections;
    int m_generation = 0;
};

// "admin-revert-reference-data" inside the admin shell.
void registerRevertReferenceDataScreen(ScreenRegistry& screens);

} // namespace ferrolyn
