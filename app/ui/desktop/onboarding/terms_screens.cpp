#include "ui/desktop/onboarding/terms_screens.h"

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/services/file_storage_download.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/onboarding/onboarding_service.h"
#include "features/onboarding/tnc_service.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/onboarding/terms_document_card.h"
#include "ui/desktop/primitives/segmented_choice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace terms_screens_detail {

const QString kAckText = QStringLiteral(
    "By checking this box I am confirming on behalf of myself, and the company which I represent that I have read, "
    "understand and agree to the above terms and conditions.");

QCoro::Task<void> showOk(QPointer<QWidget> context, QString message, AppDialogStatus status)
{
    if (!context)
        co_return;
    std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
    const std::optional<QString> title;
    const std::optional<std::chrono::milliseconds> autoDismiss;
    co_await showAppDialog<bool>(context.data(), std::move(actions), message, status, title, autoDismiss);
}

// Column of the terms pages: title, 40, card, then the rows below.
QVBoxLayout* termsColumn(QWidget* view, TermsScreenTitle** title)
{
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    *title = new TermsScreenTitle(view);
    column->addWidget(*title, 0, Qt::AlignHCenter);
    return column;
}

// The terms of one user type, loaded through the terms service.
std::shared_ptr<TncContentLoader> termsLoader(ProviderContainer& container, const QString& userType)
{
    ProviderContainer* c = &container;
    return std::make_shared<TncContentLoader>(container, [c, userType]() -> QCoro::Task<TncContent> {
        const TncService service = c->read(tncServiceProvider);
        co_return co_await loadTncContent(service, userType);
    });
}

// The card for the state of a terms load (Retry loads again).
void showLoad(TermsDocumentCard* card, TncContentLoader& loader, const QString& clientName, bool withCopy)
{
    const TncLoadState& load = loader.state();
    switch (load.status) {
    case TncLoadStatus::loading:
        card->showLoading();
        break;
    case TncLoadStatus::failed:
        card->showFailed([&loader] { loader.retry(); });
        break;
    case TncLoadStatus::loaded:
        card->showContent(clientName, *load.content, withCopy);
        break;
    }
}

} // namespace terms_screens_detail

// --- TermsAckRow

TermsAckRow::TermsAckRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("termsAckRow"));
    setAccessibleName(QStringLiteral("I agree to the Terms and Conditions"));
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TermsAckRow::setRowEnabled(bool enabled)
{
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize TermsAckRow::sizeHint() const
{
    const int w = m_scale->px(940);
    return QSize(w, heightForWidth(w));
}

int TermsAckRow::heightForWidth(int width) const
{
    TextStyle s;
    s.pixelSize = 14;
    const QFontMetrics fm(m_scale->font(s));
    const int textWidth = width - m_scale->px(24 + 12);
    const int h = fm.boundingRect(QRect(0, 0, std::max(1, textWidth), 10000), Qt::TextWordWrap,
                                  terms_screens_detail::kAckText).height();
    return std::max(h, m_scale->px(24));
}

void TermsAckRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double box = m_scale->pxF(24);
    const QRectF glyph(0.5, 0.5, box - 1, box - 1);
    const double radius = m_scale->pxF(5);
    if (m_accepted) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFFF8A1F));
        p.drawRoundedRect(glyph, radius, radius);
        QPen tick(Qt::white, m_scale->pxF(2.2));
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.drawPolyline(QPolygonF{QPointF(box * 0.25, box * 0.52), QPointF(box * 0.43, box * 0.7),
                                 QPointF(box * 0.76, box * 0.32)});
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, m_enabled ? 0x80 : 0x66), m_scale->pxF(1.5)));
        p.drawRoundedRect(glyph, radius, radius);
    }
    TextStyle s;
    s.pixelSize = 14;
    p.setFont(m_scale->font(s));
    p.setPen(m_enabled ? QColor(Qt::white) : QColor(255, 255, 255, 0x66));
    const int left = m_scale->px(24 + 12);
    p.drawText(QRect(left, 0, width() - left, height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
               terms_screens_detail::kAckText);
}

void TermsAckRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_enabled || event->button() != Qt::LeftButton)
        return;
    m_accepted = !m_accepted;
    update();
    emit toggled(m_accepted);
}

// --- OnboardingTncView

OnboardingTncView::OnboardingTncView(ProviderContainer& container, OnboardingFormData form, OnboardingGo go,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_form(std::move(form)), m_go(std::move(go))
{
    setObjectName(QStringLiteral("onboardingTncView"));
    TermsScreenTitle* title = nullptr;
    QVBoxLayout* column = terms_screens_detail::termsColumn(this, &title);
    column->addSpacing(40);
    m_card = new TermsDocumentCard(this);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_ack = new TermsAckRow(this);
    column->addWidget(m_ack);
    column->addSpacing(24);
    auto* actions = new QHBoxLayout;
    m_back = new OnboardingIconTextButton(OnboardingIconTextButton::Glyph::chevronLeft, QStringLiteral("Back"), this);
    m_login = new OnboardingTextLink(QStringLiteral("Already have an account? "), QStringLiteral("Login"), this);
    m_next = new OnboardingActionButton(QStringLiteral("Next"), QSize(194, 52), this);
    m_next->setObjectName(QStringLiteral("nextButton"));
    actions->addWidget(m_back);
    actions->addStretch(1);
    actions->addWidget(m_login);
    actions->addStretch(1);
    actions->addWidget(m_next);
    column->addLayout(actions);
    m_scale = new ScaleBinding(this, [this] { setFixedWidth(m_scale->px(940)); });
    setFixedWidth(940);

    m_loader = terms_screens_detail::termsLoader(container, m_form.userType);
    m_listeners.push_back(m_loader->listen([this](const auto&, const auto&) { sync(); }));
    m_listeners.push_back(container.read(tncSubmissionProvider).listen([this](const auto&, const auto&) { sync(); }));
    connect(m_card, &TermsDocumentCard::reachedBottomChanged, this, [this] { sync(); });
    connect(m_ack, &TermsAckRow::toggled, this, [this] { sync(); });

    m_back->setAction([this] {
        m_go(QStringLiteral("/onboarding-details"), RouteExtra::of(OnboardingBackNavigation{m_form}));
    });
    m_login->setAction([this] {
        m_container.read(onboardingFormProvider).reset();
        m_go(QStringLiteral("/login"), RouteExtra());
    });
    m_next->setAction([this] { next(); });
    sync();
    m_loader->start();
}

OnboardingTncView::~OnboardingTncView()
{
    wipeText(m_form.password);
    wipeText(m_form.confirmPassword);
}

void OnboardingTncView::sync()
{
    const TncLoadState& load = m_loader->state();
    const bool submitting = m_container.read(tncSubmissionProvider).state();
    terms_screens_detail::showLoad(m_card, *m_loader, m_container.read(clientConfigProvider).state().name, true);
    m_ack->setRowEnabled(m_card->reachedBottom());
    const bool loaded = load.status == TncLoadStatus::loaded;
    m_next->setBusy(loaded && submitting);
    m_next->setActive(loaded && m_ack->accepted() && !submitting);
}

void OnboardingTncView::next()
{
    const TncLoadState& load = m_loader->state();
    if (load.status != TncLoadStatus::loaded || !load.content)
        return;
    const TncReferenceEntry entry = load.content->entry;
    QPointer<OnboardingTncView> self(this);
    ProviderContainer* c = &m_container;
    launch(QStringLiteral("sign-up"), [self, c, entry]() -> QCoro::Task<void> {
        const OnboardingFormData form = self->m_form;
        const SignupOutcome outcome = co_await c->read(tncSubmissionProvider).submit(entry, form);
        if (!self)
            co_return;
        if (outcome.failed()) {
            co_await terms_screens_detail::showOk(QPointer<QWidget>(self.data()), *outcome.errorMessage,
                                                  AppDialogStatus::error);
            co_return;
        }
        if (outcome.approved) {
            c->read(loginAuthProvider).queueAutoLogin(self->m_form.emailAddress, self->m_form.password);
            self->m_go(QStringLiteral("/login"), RouteExtra());
            co_return;
        }
        self->m_go(QStringLiteral("/onboarding-thank-you"), RouteExtra());
    });
}

// --- OnboardingThankYouView

OnboardingThankYouView::OnboardingThankYouView(OnboardingGo go, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboardingThankYouView"));
    setAccessibleName(QStringLiteral("Thank you for joining"));
    m_headline = new QLabel(QStringLiteral("THANK YOU FOR JOINING!"), this);
    m_headline->setObjectName(QStringLiteral("thankYouHeadline"));
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setStyleSheet(QStringLiteral("color: white;"));
    m_body = new QLabel(QStringLiteral("Your information is currently being reviewed.\nYou will receive an email at the "
                                       "provided email address with your login credentials once review is complete."),
                        this);
    m_body->setObjectName(QStringLiteral("thankYouBody"));
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    m_body->setStyleSheet(QStringLiteral("color: #9B9EAC;"));
    m_login = new OnboardingActionButton(QStringLiteral("Login"), QSize(480, 52), this);
    m_login->setObjectName(QStringLiteral("thankYouLogin"));
    m_login->setActive(true);
    m_login->setAction([go] { go(QStringLiteral("/login"), RouteExtra()); });
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void OnboardingThankYouView::applyScale()
{
    setFixedSize(m_scale->px(940), m_scale->px(506));
    m_headline->setFont(m_scale->font(onboardingTitleStyle(28)));
    TextStyle body;
    body.pixelSize = 18;
    body.lineHeight = 1.5;
    m_body->setFont(m_scale->font(body));
    const int w = width();
    m_headline->setGeometry(0, m_scale->px(120), w, m_scale->px(40));
    m_body->setGeometry(m_scale->px(120), m_scale->px(190), w - m_scale->px(240), m_scale->px(90));
    const QSize b = m_login->sizeHint();
    m_login->move((w - b.width()) / 2, m_scale->px(330));
}

void OnboardingThankYouView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOnboardingCard(p, rect(), m_scale->pxF(16));
}

// --- TncView

TncView::TncView(ProviderContainer& container, OnboardingGo go, QWidget* parent)
    : QWidget(parent), m_container(container), m_go(std::move(go))
{
    setObjectName(QStringLiteral("tncView"));
    TermsScreenTitle* title = nullptr;
    QVBoxLayout* column = terms_screens_detail::termsColumn(this, &title);
    column->addSpacing(40);
    m_card = new TermsDocumentCard(this);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* actions = new QHBoxLayout;
    m_disagree = new OnboardingIconTextButton(OnboardingIconTextButton::Glyph::cross, QStringLiteral("Disagree"), this);
    m_download = new OnboardingTextLink(QString(), QStringLiteral("Click here to download T&C"), this);
    m_download->setObjectName(QStringLiteral("downloadTerms"));
    m_agree = new OnboardingActionButton(QStringLiteral("Agree"), QSize(194, 52), this);
    m_agree->setObjectName(QStringLiteral("agreeButton"));
    actions->addWidget(m_disagree);
    actions->addStretch(1);
    actions->addWidget(m_download);
    actions->addStretch(1);
    actions->addWidget(m_agree);
    column->addLayout(actions);
    m_scale = new ScaleBinding(this, [this] { setFixedWidth(m_scale->px(940)); });
    setFixedWidth(940);

    const auto& user = container.read(currentUserProvider).state();
    if (!user) {
        QPointer<TncView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_go(QStringLiteral("/login"), RouteExtra());
        });
    }
    ProviderContainer* c = &container;
    m_loader = terms_screens_detail::termsLoader(container, user ? user->type : QString());
    m_listeners.push_back(m_loader->listen([this](const auto&, const auto&) { sync(); }));
    m_listeners.push_back(container.read(tncAgreeProvider).listen([this](const auto&, const auto&) { sync(); }));
    connect(m_card, &TermsDocumentCard::reachedBottomChanged, this, [this] { sync(); });
    m_disagree->setAction([c] { launchDetached(QStringLiteral("terms declined"), declineTnc(*c)); });
    m_download->setAction([this] { download(); });
    m_agree->setAction([this] { agree(); });
    sync();
    if (user)
        m_loader->start();
}

TncView::~TncView() = default;

void TncView::sync()
{
    const TncLoadState& load = m_loader->state();
    const bool agreeing = m_container.read(tncAgreeProvider).state();
    terms_screens_detail::showLoad(m_card, *m_loader, m_container.read(clientConfigProvider).state().name, false);
    const bool loaded = load.status == TncLoadStatus::loaded;
    m_download->setVisible(loaded);
    m_agree->setBusy(loaded && agreeing);
    m_agree->setActive(loaded && m_card->reachedBottom() && !agreeing);
}

void TncView::agree()
{
    const TncLoadState& load = m_loader->state();
    if (load.status != TncLoadStatus::loaded || !load.content)
        return;
    const TncReferenceEntry entry = load.content->entry;
    QPointer<TncView> self(this);
    ProviderContainer* c = &m_container;
    launch(QStringLiteral("terms accepted"), [self, c, entry]() -> QCoro::Task<void> {
        const TncAgreeResult result = co_await c->read(tncAgreeProvider).agree(entry);
        if (!self)
            co_return;
        if (result.refusal) {
            const QString message = result.refusal->isEmpty()
                                        ? QStringLiteral("Your acceptance could not be recorded. Please try again.")
                                        : *result.refusal;
            co_await terms_screens_detail::showOk(QPointer<QWidget>(self.data()), message, AppDialogStatus::error);
            co_return;
        }
        if (!result.accepted)
            co_return;
        const auto& user = c->read(currentUserProvider).state();
        if (user)
            self->m_go(tncDestinationAfterAcceptance(*user), RouteExtra());
    });
}

void TncView::download()
{
    const TncLoadState& load = m_loader->state();
    if (!load.content)
        return;
    const QString url = load.content->entry.pdfUrl;
    QPointer<TncView> self(this);
    launch(QStringLiteral("terms download"), [self, url]() -> QCoro::Task<void> {
        bool failed = false;
        std::optional<FileDownloadResult> result;
        if (url.trimmed().isEmpty()) {
            failed = true;
        } else {
            try {
                const std::optional<QString> suggestedName; // the URL's own file name
                result = co_await FileDownloadService::downloadFromUrl(url, suggestedName);
            } catch (...) {
                qCWarning(lcApp).noquote() << "[Tnc] download failed: " + describeException(std::current_exception());
                failed = true;
            }
        }
        if (!self)
            co_return;
        if (failed) {
            co_await terms_screens_detail::showOk(QPointer<QWidget>(self.data()),
                                                  QStringLiteral("No data found. Please try again in sometime"),
                                                  AppDialogStatus::error);
        } else if (result == FileDownloadResult::saved) {
            co_await terms_screens_detail::showOk(QPointer<QWidget>(self.data()),
                                                  QStringLiteral("File Saved Successfully"), AppDialogStatus::success);
        }
    });
}

QWidget* createOnboardingTncScreen(ProviderContainer& container, OnboardingFormData form, OnboardingGo go)
{
    auto* view = new OnboardingTncView(container, std::move(form), std::move(go));
    return new OnboardingPageFrame(container, QStringLiteral("onboardingTncScreen"), view);
}

QWidget* createOnboardingThankYouScreen(ProviderContainer& container, OnboardingGo go)
{
    auto* view = new OnboardingThankYouView(std::move(go));
    return new OnboardingPageFrame(container, QStringLiteral("onboardingThankYouScreen"), view);
}

QWidget* createTncScreen(ProviderContainer& container, OnboardingGo go)
{
    auto* view = new TncView(container, std::move(go));
    return new OnboardingPageFrame(container, QStringLiteral("tncScreen"), view);
}

} // namespace ferrolyn
