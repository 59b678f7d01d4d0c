#pragma once

// A short message at the bottom of the view it belongs to, gone by itself
// after a while or on a click. One per anchor's window: a newer message takes
// the place of the one shown.

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace ferrolyn {

class OverlayEntry;
class ScaleBinding;

class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    // Shows `text` over `anchor`'s window, centred under `anchor`, near its bottom edge.
    static SnackBar* show(QWidget* anchor, const QString& text,
                          std::chrono::milliseconds duration = kDefaultDuration);
    // The message shown in `anchor`'s window now, or none.
    static SnackBar* current(const QWidget* anchor);

    QString text() const { return m_text; }
    void dismiss();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SnackBar(QWidget* anchor, QString text);
    void place();

    QString m_text;
    QPointer<QWidget> m_anchor;
    ScaleBinding* m_scale;
    OverlayEntry* m_entry = nullptr;
};

} // namespace ferrolyn
