#pragma once

// A focus handle owned by a component's caller and attached to the widget
// that actually takes the keyboard focus. It reports focus changes and lets
// the owner move the focus without knowing the widget.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ferrolyn {

class FocusHandle : public QObject {
    Q_OBJECT
public:
    explicit FocusHandle(QObject* parent = nullptr) : QObject(parent) {}

    // The widget that takes focus for this handle; a later attach replaces it.
    void attach(QWidget* target);
    void detach(QWidget* target);
    QWidget* target() const { return m_target; }

    bool hasFocus() const { return m_hasFocus; }
    // False: the handle never takes the focus (requests are ignored, Tab skips it).
    bool canRequestFocus() const { return m_canRequestFocus; }
    void setCanRequestFocus(bool can);

    void requestFocus();
    void unfocus();

signals:
    void focusChanged(bool hasFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHasFocus(bool focus);
    void applyPolicy();

    QPointer<QWidget> m_target;
    Qt::FocusPolicy m_targetPolicy = Qt::StrongFocus;
    bool m_hasFocus = false;
    bool m_canRequestFocus = true;
};

} // namespace ferrolyn
