#pragma once

// Small controls of the saved-search list: icon hit areas of a tile, the
// restore icon, the "Create New" pill and the bulk-delete and undo pills.

#include <QColor>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ferrolyn {

class ScaleBinding;
class CircularSpinner;

// A tinted icon that acts when it has an action; disabled it is faint and swallows clicks.
class SavedSearchIconHitArea : public QWidget {
    Q_OBJECT
public:
    SavedSearchIconHitArea(QString asset, QString label, double size, QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    void setTint(const QColor& tint);
    bool isActionEnabled() const { return bool(m_action); }
    const QString& label() const { return m_label; }
    void setDimOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyScale();

    QString m_asset;
    QString m_label;
    double m_size;
    QColor m_tint{Qt::white};
    double m_dim = 1.0;
    std::function<void()> m_action;
    bool m_pressed = false;
    ScaleBinding* m_scale;
};

// The restore icon of restore mode: a spinner while restoring; without an action a click reaches the tile.
class SavedSearchRestoreHitArea : public QWidget {
    Q_OBJECT
public:
    explicit SavedSearchRestoreHitArea(QWidget* parent = nullptr);

    void setState(bool restoring, std::function<void()> action);
    bool isRestoring() const { return m_restoring; }
    bool isActionEnabled() const { return bool(m_action); }
    void setDimOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyScale();

    bool m_restoring = false;
    double m_dim = 1.0;
    std::function<void()> m_action;
    bool m_pressed = false;
    CircularSpinner* m_spinner = nullptr;
    ScaleBinding* m_scale;
};

// "Create New": a dim pill, with a bright pill over it while enabled that slides in.
class CreateNewButton : public QWidget {
    Q_OBJECT
public:
    explicit CreateNewButton(QWidget* parent = nullptr);

    // `busy`: what it started is on its way; it reads "Creating..." and takes no press.
    void setState(bool enabled, std::function<void()> action, bool busy = false);
    bool isButtonEnabled() const { return m_enabled; }
    bool isBusy() const { return m_busy; }
    QString label() const;
    bool isHovered() const { return m_hovered; }
    // 0 = bright pill one width to the left, 1 = in place.
    double slideProgress() const { return m_slide; }
    double brightOpacity() const { return m_brightOpacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startSlide();
    void animateOpacity();
    void applyScale();

    bool m_enabled = false;
    bool m_busy = false;
    bool m_hovered = false;
    bool m_pressed = false;
    std::function<void()> m_action;
    QVariantAnimation* m_slideAnim;
    QVariantAnimation* m_opacityAnim;
    double m_slide = 0;
    double m_brightOpacity = 0.5;
    ScaleBinding* m_scale;
};

// The bulk-delete trigger ("x 3" with a trash can) and "Undo Delete".
class SavedSearchPillButton : public QWidget {
    Q_OBJECT
public:
    static SavedSearchPillButton* bulkDelete(int count, std::function<void()> action, QWidget* parent = nullptr);
    static SavedSearchPillButton* undo(std::function<void()> action, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SavedSearchPillButton(QString text, bool trash, QString a11y, std::function<void()> action, QWidget* parent);
    void applyScale();

    QString m_text;
    bool m_trash;
    std::function<void()> m_action;
    bool m_pressed = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
