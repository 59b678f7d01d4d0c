#pragma once

// The interactive rows of the order summary: method of payment with its
// keyboard-driven menu, terms of sale, and the primary action button.

#include "features/purchase_order/models/share_quote_summary.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class ScaleBinding;
class OverlayEntry;
class OptionsMenuStandard;
class CloseOverlayOnRouteCovered;

struct MethodOfPaymentInputs {
    std::optional<QString> value;
    std::vector<PaymentMethodOption> options;
    bool enabled = false;
    std::function<void(const QString&)> onChanged;
    double paymentTotal = 0;
    std::optional<double> availableCredit;
    bool showArrow = true;
};

class MethodOfPaymentRow : public QWidget {
    Q_OBJECT
public:
    explicit MethodOfPaymentRow(MethodOfPaymentInputs inputs, QWidget* parent = nullptr);
    ~MethodOfPaymentRow() override;

    void setInputs(MethodOfPaymentInputs inputs);
    const MethodOfPaymentInputs& inputs() const { return m_in; }

    bool isMenuOpen() const { return m_entry != nullptr; }
    const std::optional<QString>& highlighted() const { return m_highlight; }
    bool creditShort() const;
    // The first line: the chosen option's label, or "Method of Payment".
    QString shownLabel() const;
    OptionsMenuStandard* menu() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void open();
    void close();
    void toggle();
    void moveHighlight(bool forward);
    void commit(std::optional<QString> value);
    void placeMenu();
    void refreshMenu();
    void applyEnabled();

    MethodOfPaymentInputs m_in;
    std::unique_ptr<OverlayEntry> m_entry;
    QPointer<OptionsMenuStandard> m_menu;
    std::optional<QString> m_highlight;
    // When focus arriving by other means than this click opened the menu: the click that
    // follows at once is the same gesture and leaves it open.
    QElapsedTimer m_openedByFocus;
    CloseOverlayOnRouteCovered* m_routeCover = nullptr;
    ScaleBinding* m_scale = nullptr;
};

class TermsOfSaleRow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        bool accepted = false;
        std::function<void(bool)> onChanged;
        std::optional<QString> url;
        // Opens a link; the system browser when absent.
        std::function<void(const QString&)> openUrl;
    };
    explicit TermsOfSaleRow(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    QWidget* checkbox() const { return m_box; }
    QWidget* link() const { return m_link; }

private:
    Inputs m_in;
    QWidget* m_box = nullptr;
    QWidget* m_link = nullptr;
    ScaleBinding* m_scale = nullptr;
};

class OrderSummaryActionButton : public QWidget {
    Q_OBJECT
public:
    OrderSummaryActionButton(QString label, bool enabled, std::function<void()> onTap, QWidget* parent = nullptr);
    void setState(QString label, bool enabled, std::function<void()> onTap);
    QString label() const { return m_label; }
    bool isActionEnabled() const { return m_enabled; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    bool m_enabled = false;
    bool m_hovered = false;
    std::function<void()> m_onTap;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
