/*
 * Holds what the admin has picked for the two reference sheets and declares the widgets that show
 * it. The picked bytes, flags and progress live in ReferenceSheetState values owned by the screen;
 * a section gets its state by const reference in render and reports back through signals. State
 * and section of one sheet share a slot in the screen's two arrays, both addressed through
 * index().
 */
#pragma once

// The reference-data upload screen: the product search sheet and the pricing
// workbook, each chosen by dialog or drop, sent search first; the pricing
// upload shows its chunk progress "(n/m)".

#include "features/admin/catalog/admin_upload.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace ferrolyn {

class AdminDialogButton;
class DottedBorderBox;
class ScreenRegistry;

// "0 Bytes", "500 Bytes", "1.5 KB", "2 KB", "1 MB".
QString formatReferenceFileSize(qint64 size);

struct ReferenceSheetState {
    // Optional, so that a picked file with no content still differs from no file: selected() asks
    // whether bytes is set, not whether it holds data.
    std::optional<QByteArray> bytes;
    QString fileName;
    qint64 size = 0;
    bool notify = false;
    bool uploading = false;
    QString error;
    // Optional keeps "no progress known" apart from a count of 0.
    std::optional<int> progressDone;
    std::optional<int> progressTotal;

    bool selected() const { return bytes.has_value(); }
    // Assigning a fresh value resets each field to its default, notify and error included, so a
    // field added later is covered too.
    void clear() { *this = ReferenceSheetState(); }
};

// The dashed drop target of an empty section; a click opens the file dialog.
class ReferenceDropZone : public QWidget {
    Q_OBJECT
public:
    ReferenceDropZone(const QString& title, const QString& text, QWidget* parent = nullptr);
    void setBusy(bool busy);

Q_SIGNALS:
    void browseRequested();
    // Carries a path, while acceptFile takes bytes, so the file has to be read in between.
    void fileDropped(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHover(bool hover);
    DottedBorderBox* m_border = nullptr;
    bool m_busy = false;
};

class ReferenceUploadSection : public QFrame {
    Q_OBJECT
public:
    ReferenceUploadSection(ReferenceSheetType type, QWidget* parent = nullptr);
    void render(const ReferenceSheetState& state, bool busy);
    ReferenceDropZone* dropZone() const { return m_drop; }
    QCheckBox* notifyBox() const { return m_notify; }
    QLabel* progressLabel() const { return m_progress; }
    QLabel* errorLabel() const { return m_error; }
    AdminDialogButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    void browseRequested();
    void fileDropped(const QString& path);
    void removeRequested();
    void notifyToggled();

private:
    ReferenceSheetType m_type;
    // These pointers have no default value, so the constructor has to set them before anything
    // reads them.
    QStackedWidget* m_panel;
    ReferenceDropZone* m_drop;
    QLabel* m_fileName;
    QLabel* m_fileSize;
    AdminDialogButton* m_remove;
    QLabel* m_progress;
    QLabel* m_error;
    QCheckBox* m_notify;
};

class ReferenceDataUploadScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReferenceDataUploadScreen(const AdminUploadService& uploads, QWidget* parent = nullptr);

    const ReferenceSheetState& sheet(ReferenceSheetType type) const { return m_sheets[index(type)]; }
    ReferenceUploadSection* section(ReferenceSheetType type) const { return m_sections[index(type)]; }
    AdminDialogButton* uploadButton() const { return m_upload; }
    AdminDialogButton* clearAllButton() const { return m_clearAll; }
    QLabel* selectedLabel() const { return m_selected; }
    bool busy() const;

    // A file chosen by the dialog or a drop: kept when its extension is accepted.
    void acceptFile(ReferenceSheetType type, QByteArray bytes, const QString& fileName);

private:
    // Any value other than Search gives 1, so the result fits the two-element arrays.
    static size_t index(ReferenceSheetType type) { return type == ReferenceSheetType::Search ? 0 : 1; }
    void pick(ReferenceSheetType type);
    void dropped(ReferenceSheetType type, const QString& path);
    void submit();
    QCoro::Task<void> run();
    void render();

    // Held by reference: the service has to outlive the screen.
    const AdminUploadService& m_uploads;
    std::array<ReferenceSheetState, 2> m_sheets;
    // The empty braces make both pointers null; without them they would be indeterminate until
    // assigned.
    std::array<ReferenceUploadSection*, 2> m_sections{};
    QLabel* m_selected = nullptr;
    QLabel* m_order = nullptr;
    AdminDialogButton* m_clearAll = nullptr;
    AdminDialogButton* m_upload = nullptr;
};

// "admin-products" inside the admin shell.
void registerReferenceDataScreens(ScreenRegistry& screens);

} // namespace ferrolyn
