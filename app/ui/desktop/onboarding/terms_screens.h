#pragma once

// The terms pages: the sign-up's "/onboarding-tnc" (read, tick, sign up),
// its "/onboarding-thank-you", and the post-login "/tnc" (read, download the
// PDF, agree or decline).

#include "core/router/route_extra.h"
#include "features/onboarding/onboarding_form.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ferrolyn {

class OnboardingActionButton;
class OnboardingIconTextButton;
class OnboardingTextLink;
class TermsDocumentCard;
class TncContentLoader;

using OnboardingGo = std::function<void(const QString& location, const RouteExtra& extra)>;

// The acknowledgement: the box and its sentence; taps count only once enabled.
class TermsAckRow : public QWidget {
    Q_OBJECT
public:
    explicit TermsAckRow(QWidget* parent = nullptr);
    void setRowEnabled(bool enabled);
    bool rowEnabled() const { return m_enabled; }
    bool accepted() const { return m_accepted; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

signals:
    void toggled(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_enabled = false;
    bool m_accepted = false;
    ScaleBinding* m_scale;
};

class OnboardingTncView : public QWidget {
    Q_OBJECT
public:
    OnboardingTncView(ProviderContainer& container, OnboardingFormData form, OnboardingGo go, QWidget* parent = nullptr);
    ~OnboardingTncView() override;

    TermsDocumentCard* card() const { return m_card; }
    TermsAckRow* ackRow() const { return m_ack; }
    OnboardingActionButton* nextButton() const { return m_next; }
    OnboardingIconTextButton* backButton() const { return m_back; }
    OnboardingTextLink* loginLink() const { return m_login; }
    TncContentLoader* loader() const { return m_loader.get(); }

private:
    void sync();
    void next();

    ProviderContainer& m_container;
    OnboardingFormData m_form;
    OnboardingGo m_go;
    std::shared_ptr<TncContentLoader> m_loader;
    TermsDocumentCard* m_card;
    TermsAckRow* m_ack;
    OnboardingIconTextButton* m_back;
    OnboardingTextLink* m_login;
    OnboardingActionButton* m_next;
    std::vector<ListenerHandle> m_listeners;
    ScaleBinding* m_scale;
};

class OnboardingThankYouView : public QWidget {
    Q_OBJECT
public:
    OnboardingThankYouView(OnboardingGo go, QWidget* parent = nullptr);
    OnboardingActionButton* loginButton() const { return m_login; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();
    OnboardingActionButton* m_login;
    class QLabel* m_headline;
    class QLabel* m_body;
    ScaleBinding* m_scale;
};

class TncView : public QWidget {
    Q_OBJECT
public:
    TncView(ProviderContainer& container, OnboardingGo go, QWidget* parent = nullptr);
    ~TncView() override;

    TermsDocumentCard* card() const { return m_card; }
    OnboardingActionButton* agreeButton() const { return m_agree; }
    OnboardingIconTextButton* disagreeButton() const { return m_disagree; }
    OnboardingTextLink* downloadLink() const { return m_download; }
    TncContentLoader* loader() const { return m_loader.get(); }

private:
    void sync();
    void agree();
    void download();

    ProviderContainer& m_container;
    OnboardingGo m_go;
    std::shared_ptr<TncContentLoader> m_loader;
    TermsDocumentCard* m_card;
    OnboardingIconTextButton* m_disagree;
    OnboardingTextLink* m_download;
    OnboardingActionButton* m_agree;
    std::vector<ListenerHandle> m_listeners;
    ScaleBinding* m_scale;
};

// The three screens: the page frame around the view.
QWidget* createOnboardingTncScreen(ProviderContainer& container, OnboardingFormData form, OnboardingGo go);
QWidget* createOnboardingThankYouScreen(ProviderContainer& container, OnboardingGo go);
QWidget* createTncScreen(ProviderContainer& container, OnboardingGo go);

} // namespace ferrolyn
