#pragma once

// The seller's editable part number of a ZDX line: capitals on screen, emoji
// dropped as typed; leaving the field commits a changed, trimmed value
// (none when emptied).

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class KitLineEdit;
class UppercaseDisplayController;

class SellerPartNumberField : public QWidget {
    Q_OBJECT
public:
    using CommitAction = std::function<void(const std::optional<QString>&)>;

    SellerPartNumberField(const QString& value, CommitAction onCommit, bool enabled, QWidget* parent = nullptr);
    ~SellerPartNumberField() override;

    // A new value replaces the text only while the field has no focus.
    void setValue(const QString& value);
    void setOnCommit(CommitAction onCommit) { m_onCommit = std::move(onCommit); }
    void setFieldEnabled(bool enabled);

    QString text() const;
    KitLineEdit* field() const { return m_field; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onFocusChange(bool focused);
    UppercaseDisplayController* m_controller;
    KitLineEdit* m_field;
    CommitAction m_onCommit;
    QString m_valueAtFocus;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
