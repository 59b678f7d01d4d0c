#pragma once

// The small controls around the extractor's page canvas: the left sidebar
// (Back, Upload BOM, Clear All Boxes above the page thumbnails), the row of
// box-type chips, the instruction banner, the floating EXTRACT button and
// the watch-demo dialog. They keep only hover highlights.

#include "features/bom_pdf_extractor/models/bom_box.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class OverlayEntry;
class ProviderContainer;
class ScaleBinding;

// A pill button of the sidebar: never disabled; grey, white under the pointer.
class BomSidebarButton : public QWidget {
    Q_OBJECT
public:
    enum class IconPlacement { none, pinnedLeft, beforeLabel };
    BomSidebarButton(QString label, QString iconPath, QSizeF iconSize, IconPlacement placement,
                     std::function<void()> action, QWidget* parent = nullptr);
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    QString label() const { return m_label; }
    bool hovered() const { return m_hovered; }
    QColor labelColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    QString m_icon;
    QSizeF m_iconSize;
    IconPlacement m_placement;
    std::function<void()> m_action;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

class BomLeftSidebar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onBack;
        std::function<void()> onUpload;
        std::function<void()> onClearBoxes;
    };
    explicit BomLeftSidebar(Inputs inputs, QWidget* parent = nullptr);

    BomSidebarButton* backButton() const { return m_back; }
    BomSidebarButton* uploadButton() const { return m_upload; }
    BomSidebarButton* clearButton() const { return m_clear; }
    // The page thumbnails, placed under the buttons; the sidebar takes it.
    void setThumbnails(QWidget* thumbnails);
    QWidget* thumbnails() const { return m_thumbnails; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    BomSidebarButton* m_back;
    BomSidebarButton* m_upload;
    BomSidebarButton* m_clear;
    QPointer<QWidget> m_thumbnails;
    ScaleBinding* m_scale;
};

// The colours of one chip, by the rules of precedence: under the pointer,
// then selected, then plain.
struct BomChipColours {
    QColor fill;
    QColor text;
    bool bold = false;
    bool operator==(const BomChipColours&) const = default;
};
BomChipColours bomChipColours(BomBoxType type, bool selected, bool hovered);

class BoxTypeChipRow : public QWidget {
    Q_OBJECT
public:
    BoxTypeChipRow(BomBoxType selected, std::function<void(BomBoxType)> onSelect, QWidget* parent = nullptr);
    void setSelected(BomBoxType selected);
    void setOnSelect(std::function<void(BomBoxType)> onSelect) { m_onSelect = std::move(onSelect); }
    BomBoxType selected() const { return m_selected; }
    std::optional<BomBoxType> hovered() const { return m_hovered; }
    // The chip's rectangle in this widget (it may lie past the right edge).
    QRect chipRect(BomBoxType type) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<BomBoxType> chipAt(const QPoint& pos) const;

    BomBoxType m_selected;
    std::function<void(BomBoxType)> m_onSelect;
    std::optional<BomBoxType> m_hovered;
    ScaleBinding* m_scale;
};

class InstructionBanner : public QWidget {
    Q_OBJECT
public:
    explicit InstructionBanner(std::function<void()> onWatchDemo, QWidget* parent = nullptr);
    // Where "Watch Demo." is drawn.
    QRect watchDemoRect() const;
    // The instruction as drawn at the banner's width, one line each.
    QStringList instructionLines() const;
    QSize sizeHint() const override;
    // One line where the text fits; where it does not, the instruction wraps
    // at its words and the banner grows to hold every line.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        int top = 0; // of the first line
        int lineHeight = 0;
        QRect demo;
        int height = 0;
    };
    Layout layoutFor(int width) const;

    std::function<void()> m_onWatchDemo;
    ScaleBinding* m_scale;
};

class BomExtractButton : public QWidget {
    Q_OBJECT
public:
    explicit BomExtractButton(QWidget* parent = nullptr);
    // `action` is given only when the press may run.
    void setState(bool enabled, bool busy, std::function<void()> action);
    bool isOn() const { return m_enabled; }
    bool isBusy() const { return m_busy; }
    double drawOpacity() const { return m_enabled ? 1.0 : 0.27; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_enabled = false;
    bool m_busy = false;
    std::function<void()> m_action;
    QTimer m_spin;
    ScaleBinding* m_scale;
};

inline const QString kBomDemoVideoId = QStringLiteral("bom-pdf-extractor-watch-demo");

// The demo video's address: FERROLYN_BOM_DEMO_VIDEO_URL when set, else the
// demo file beside the app ("videos/bom-pdf-extractor-watch-demo.mp4").
QString bomDemoVideoUrl();

// The watch-demo dialog over `anchor`'s window: the video over a dark
// barrier; the close button or a click outside closes it.
class BomWatchDemoDialog : public QWidget {
    Q_OBJECT
public:
    static BomWatchDemoDialog* open(ProviderContainer& container, QWidget* anchor);
    ~BomWatchDemoDialog() override;
    QWidget* player() const { return m_player; }
    QWidget* closeButton() const { return m_close; }
    void close();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BomWatchDemoDialog(ProviderContainer& container, QWidget* anchor);
    void place();
    QRect playerRect() const;

    QPointer<QWidget> m_anchor;
    QWidget* m_player = nullptr;
    QWidget* m_close = nullptr;
    OverlayEntry* m_entry = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
