/*
 * Keeps the host's inputs and at most one overlay entry, whose existence is the open state, so no
 * separate flag can fall out of step. The pill never writes a pick into its own inputs; the host
 * answers `onChanged` with setInputs().
 */
#pragma once

// The rounded "Sort"/"Filter" pill above record lists: shows the current
// choice and opens an options menu under itself.

#include "ui/desktop/common/options_menu_standard.h"

#include <QPointer>
#include <QWidget>

namespace ferrolyn {

class OverlayEntry;
class CloseOverlayOnRouteCovered;

struct SortPillInputs {
    QVariant value;
    QString label;
    QString semanticLabel;
    std::vector<DropOption<QVariant>> options;
    // Called with the picked value after the menu has closed; may be empty.
    std::function<void(const QVariant&)> onChanged;
};

class SortPillDropdown : public QWidget {
    Q_OBJECT
public:
    explicit SortPillDropdown(SortPillInputs inputs, QWidget* parent = nullptr);
    ~SortPillDropdown() override;

    void setInputs(SortPillInputs inputs);
    bool isOpen() const { return !m_entry.isNull(); }
    OptionsMenuStandard* menu() const { return m_menu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggle();
    void open();
    void close();
    void placeMenu();

    SortPillInputs m_in;
    // Turns null by itself if the entry is destroyed elsewhere, and isOpen() follows.
    QPointer<OverlayEntry> m_entry;
    QPointer<OptionsMenuStandard> m_menu;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
