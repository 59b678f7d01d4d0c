#pragma once

// The "JOB / PO#" field of the order header and of the header confirmation:
// a 40-high painted field of at most 20 characters that trims itself and
// reports the trimmed text when it loses the focus.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class KitLineEdit;
class ScaleBinding;
class TextController;

struct TitleInputInputs {
    QString value;
    QString placeholder = QStringLiteral("JOB / PO#");
    std::function<void(const QString&)> onChanged;
    QString semanticsLabel = QStringLiteral("Job or PO number");
    int maxLength = 20;
    std::function<void()> onFocusGained;
    std::function<void(const QString&)> onBlurred;
    bool enabled = true;
    // Base units; none means 242, zero fills the slot.
    std::optional<double> width;
};

class TitleInput : public QWidget {
    Q_OBJECT
public:
    explicit TitleInput(TitleInputInputs inputs, QWidget* parent = nullptr);

    // A new value replaces the text while the field lacks the focus, while it
    // holds nothing typed since the last value, or once after `commitPending`
    // handed the typed text over.
    void setInputs(TitleInputInputs inputs);
    const TitleInputInputs& inputs() const { return m_in; }

    QString text() const;
    bool isFieldFocused() const;
    // The text is longer than the field takes (a title saved elsewhere): it is
    // kept whole, outlined in red, and its tooltip says why.
    bool isOverLimit() const;
    static QString overLimitMessage();
    KitLineEdit* editor() const { return m_edit; }

    // While focused: reports the trimmed text as a blur would (when it differs
    // from what was last reported or shown), and lets the next value from the
    // host replace the text. The focus stays. True when it reported text.
    bool commitPending();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyScale();
    void applyEnabled();
    void applyLimitState();
    void onFocusIn();
    void onFocusOut();

    TitleInputInputs m_in;
    TextController* m_ctrl;
    KitLineEdit* m_edit;
    ScaleBinding* m_scale;
    // The text the host last saw: its own value or the last reported blur.
    QString m_reported;
    bool m_takeNextHostValue = false;
};

} // namespace ferrolyn
