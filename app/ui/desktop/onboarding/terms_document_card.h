#pragma once

// The 940 x 506 terms card of both terms pages: loading, the error with
// Retry, or the heading over the scrolling document with the "Scroll Down
// To The Bottom" bar that slides away as the document is read. The document
// counts as read once scrolled to within 10 px of its end.

#include "features/onboarding/tnc_service.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTextEdit;

namespace ferrolyn {

class CopyTextButton;
class CircularSpinner;

// The build's product title inside the heading.
inline const QString kTermsProductTitle = QStringLiteral("Marketplace");

// "<client> <product> Terms of Use (<VERSION>)".
QString termsHeading(const QString& clientName, const QString& version);

struct TermsScrollReading {
    bool reached = false;
    double progress = 0;
};
// The reading of one scroll notification: reached within the last 10 px (or
// nothing to scroll), progress P/E clamped to 0..1.
TermsScrollReading termsScrollReading(double position, double maxExtent);

class TermsDocumentCard : public QWidget {
    Q_OBJECT
public:
    explicit TermsDocumentCard(QWidget* parent = nullptr);

    void showLoading();
    void showFailed(std::function<void()> onRetry);
    // `withCopy`: the sign-up card's copy button in the top right corner.
    void showContent(const QString& clientName, const TncContent& content, bool withCopy);

    enum class Mode { loading, failed, loaded };
    Mode mode() const { return m_mode; }
    bool reachedBottom() const { return m_reached; }
    double progress() const { return m_progress; }
    QTextEdit* documentView() const { return m_document; }
    QLabel* headingLabel() const { return m_heading; }
    QWidget* retryButton() const { return m_retry; }
    QString copiedText() const;

signals:
    void reachedBottomChanged(bool reached);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onScrolled();
    void relayout();
    void paintIndicator(QPainter& p);

    Mode m_mode = Mode::loading;
    bool m_reached = false;
    double m_progress = 0;
    QString m_clientName;
    TncContent m_content;
    std::function<void()> m_onRetry;
    QLabel* m_heading;
    QTextEdit* m_document;
    QLabel* m_errorText;
    QWidget* m_retry;
    CircularSpinner* m_spinner;
    CopyTextButton* m_copy = nullptr;
    QWidget* m_indicator;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
