/*
 * Runs the state and actions behind a price search page: pricing products, recording the open
 * listing, and sharing, re-pricing, deleting, drafting and exporting from it. Small holders keep
 * the panel rows and the share panel's view, while the active listing controller keeps the open id
 * and the header context, so the page object looks these up when an action runs. Free functions
 * turn saved searches and rows into seeds, draft lines and request bodies. Listeners set up in the
 * constructor carry row, selection and header changes into an open share compose view. Actions
 * that await and then touch the page check through a QPointer that it still exists.
 */
#include "features/onboarding/onboard_source_survey.h"

#include "ui/desktop/primitives/snack_bar.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/navigation/app_navigator_key.h"
#include "core/network/models/api_exception.h"
#include "core/network/supabase_pricing_gateway.h"
#include "core/providers/core_providers.h"
#include "core/services/state_zip_validation_service.h"
#include "core/loading/submit_guard.h"
#include "core/storage/preferences.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/price_list_export.h"
#include "features/search_pricing/services/pricing_service.h"
#include "features/search_pricing/services/search_pricing_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcIpsPage, "ferrolyn.ips.page")

namespace {

const QString kGenericError = QStringLiteral("Something went wrong. Please try again in sometime");

// Returns a fresh random UUID as plain text without braces. The page takes one at construction as
// its session id, and the analytics calls take another one for each event.
QString newLineSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Product ids travel as text in the panel but as integers in requests. Text that is not wholly a
// number gives 0: "1234" becomes 1234, while "", "12a" and an id too large for 64 bits become 0.
qint64 wholeNumberOr0(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

// Returns the first search with this id, or null when the id is unset or not listed. The pointer
// leads into the caller's list, so it holds only while that list is alive and unchanged; code that
// goes on after an await copies the model or the field it needs.
const SavedSearchModel* findSearch(const SavedSearchList& searches, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    for (const SavedSearchModel& s : searches)
        if (s.id == *id)
            return &s;
    return nullptr;
}

// Turns a saved line into the product form the panel uses. The numeric id becomes text here, and
// that text is the key used for price maps and catalogue lookups.
PriceSearchProduct productOfLine(const SavedSearchProductModel& line)
{
    return PriceSearchProduct{QString::number(line.productId), line.productDescription, line.domesticMaterialOnly, {}};
}

// Keeps just the product and the price in the search unit; the per-unit prices a row may carry do
// not go into the recorded listing.
QList<ActiveListingRow> listingRows(const QList<PriceSearchResult>& rows)
{
    QList<ActiveListingRow> out;
    out.reserve(rows.size());
    for (const PriceSearchResult& r : rows)
        out.append(ActiveListingRow{r.product, r.price});
    return out;
}

// The shortest text that reads back as the same number, with at least one decimal.
QString feedbackNumberText(double value)
{
    QString text = QString::number(value, 'g', 17);
    // Tries rising precision and stops at the first text that parses back to exactly the same
    // double, so 0.1 stays "0.1" instead of its 17-digit form. Seventeen significant digits are
    // enough for any finite double, so the starting text already serves as the fallback.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    // The 'g' format may pick an exponent: 50 gives "5e+01" at precision 1. It is then rewritten
    // as "50.0000000000", the trailing zeros are cut to leave "50.", and the last step below makes
    // it "50.0". A plain "45" takes the other branch and becomes "45.0".
    if (text.contains(QLatin1Char('e')))
        text = QString::number(value, 'f', 10).remove(QRegularExpression(QStringLiteral("0+$")));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    else if (text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('0');
    return text;
}

// Decides which API errors may speak to the user in their own words. Business failures, rate
// limits, sign-in, timeout and network errors show their message, and so does a server error with
// status 422; any other kind gives the generic text, so a 500 does not put its raw message on
// screen.
QString apiMessage(const ApiException& api)
{
    if (dynamic_cast<const BusinessFailureException*>(&api) || dynamic_cast<const RateLimitException*>(&api)
        || dynamic_cast<const UnauthorizedException*>(&api) || dynamic_cast<const TimeoutApiException*>(&api)
        || dynamic_cast<const NetworkException*>(&api))
        return api.message();
    if (const auto* server = dynamic_cast<const ServerApiException*>(&api); server && server->statusCode() == 422)
        return server->message();
    return kGenericError;
}

} // namespace

// --- holders

void InstantPriceSearchPageNotifier::setSelection(QStringList ids)
{
    InstantPriceSearchPageState next = state();
    next.selection = std::move(ids);
    setState(next);
}

void InstantPriceSearchPageNotifier::setVisibleResults(QList<PriceSearchResult> rows)
{
    InstantPriceSearchPageState next = state();
    next.visibleResults = std::move(rows);
    setState(next);
}

void InstantPriceSearchPageNotifier::setAllResults(QList<PriceSearchResult> rows)
{
    InstantPriceSearchPageState next = state();
    next.allResults = std::move(rows);
    setState(next);
}

void InstantPriceSearchPageNotifier::setSelectAllOnLoad(bool on)
{
    InstantPriceSearchPageState next = state();
    next.selectAllOnLoad = on;
    setState(next);
}

// Raises the generation without touching rows or selection. Code that switches the open listing
// calls this last, after the ids are in place, as the sign that the panel has to start again.
void InstantPriceSearchPageNotifier::bump()
{
    InstantPriceSearchPageState next = state();
    ++next.generation;
    setState(next);
}

// Holds the select-all flag up for the current turn and drops it from a zero-delay timer. A panel
// built in between sees it on, while a later load sees it off and leaves the selection alone. Call
// this before bump, as selectInstantPriceSearchItem does, so the flag is already up when the new
// generation is announced.
void InstantPriceSearchPageNotifier::selectAllForOneTurn(Scheduler& scheduler)
{
    setSelectAllOnLoad(true);
    m_selectAllOff = scheduler.callLater(0, [this]() { setSelectAllOnLoad(false); });
}

// Empties both row lists and raises the generation in a single setState, so listeners get one
// change and do not see cleared rows with the old generation. The selection is left as it is.
void InstantPriceSearchPageNotifier::clearRowsAndBump()
{
    InstantPriceSearchPageState next = state();
    next.visibleResults.clear();
    next.allResults.clear();
    ++next.generation;
    setState(next);
}

const Provider<InstantPriceSearchPageNotifier> instantPriceSearchPageProvider(
    "instantPriceSearchPageProvider", [](Ref&) { return std::make_shared<InstantPriceSearchPageNotifier>(); });

// Starts a share with an empty list of sent recipients, so an earlier share does not cause anyone
// to be skipped.
void RightPanelNotifier::openCompose(QList<ShareProduct> products)
{
    setState(RightPanelState{RightPanelView::compose, std::move(products), {}});
}

void RightPanelNotifier::close()
{
    setState(RightPanelState{});
}

// Returns from the success view to compose with the same products. The sent list starts empty,
// since this is a new share and the same people may be meant to get it again.
void RightPanelNotifier::shareAgain()
{
    setState(RightPanelState{RightPanelView::compose, state().products, {}});
}

// Moves to the success view but keeps the products, because shareAgain takes them from here.
void RightPanelNotifier::onSent()
{
    setState(RightPanelState{RightPanelView::success, state().products, {}});
}

// Replaces the products of an open compose view; in other views it does nothing, so a row change
// does not reopen a closed panel or disturb the success view. The sent list survives when the
// products are equal, which lets a retry after a partial failure skip those already served.
void RightPanelNotifier::syncProducts(QList<ShareProduct> products)
{
    if (state().view != RightPanelView::compose)
        return;
    RightPanelState next = state();
    if (next.products != products)
        next.sentRecipients.clear(); // a different share: everyone gets it again
    next.products = std::move(products);
    setState(next);
}

// Notes one successful send. The name goes in once even if it is marked twice, and handleShareSend
// checks this list before each send.
void RightPanelNotifier::markSent(const QString& recipient)
{
    RightPanelState next = state();
    if (!next.sentRecipients.contains(recipient))
        next.sentRecipients.append(recipient);
    setState(next);
}

const Provider<RightPanelNotifier> rightPanelProvider(
    "rightPanelProvider", [](Ref&) { return std::make_shared<RightPanelNotifier>(); });

// The default hand-off for draft lines: it shows an information dialog if there is a widget to
// show it on, and reports false. handleAddToDraft takes false as "nothing was seeded" and stays on
// the page instead of navigating.
SearchSelectionDraftSeamHolder::SearchSelectionDraftSeamHolder()
    : m_seam([](PoMode, QList<CreatePoLine>, QString) -> QCoro::Task<bool> {
          if (QWidget* context = appNavigatorKey().currentContext())
              launchDetached(QStringLiteral("ips.draftSeam.dialog"), [](QPointer<QWidget> c) -> QCoro::Task<void> {
                  std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
                  co_await showAppDialog<bool>(c.data(), std::move(actions), kDraftHandOffUnavailable,
                                               AppDialogStatus::info);
              }(QPointer<QWidget>(context)));
          co_return false;
      })
{
}

const Provider<SearchSelectionDraftSeamHolder> searchSelectionDraftSeamProvider(
    "searchSelectionDraftSeamProvider", [](Ref&) { return std::make_shared<SearchSelectionDraftSeamHolder>(); });

// Starts as false and is raised by incrementProductsPriced. It is kept apart from the survey's own
// visible flag, which that function reads after counting.
const Provider<ValueNotifier<bool>> onboardingSurveyDueProvider(
    "onboardingSurveyDueProvider", [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });

// Counts first and looks at the survey's visibility afterwards, because the count may be what
// makes the survey visible. The due flag is only raised here, not lowered again.
void incrementProductsPriced(ProviderContainer& container)
{
    incrementSurveyProductsPriced(container);
    if (container.read(howDidYouHearSurveyVisibleProvider.key()).state())
        container.read(onboardingSurveyDueProvider.key()).set(true);
}

// --- pure rules

QString incrementedPriceSearchTitle(const QString& title)
{
    static const QRegularExpression ending(QStringLiteral("_(\\d+)$"));
    const QRegularExpressionMatch m = ending.match(title);
    if (!m.hasMatch())
        return title + QStringLiteral("_2");
    bool ok = false;
    const qulonglong n = m.captured(1).toULongLong(&ok);
    // A number too long for 64 bits cannot be raised by one, so a "1" is put after its digits
    // instead; the title still changes.
    const QString next = ok ? QString::number(n + 1) : m.captured(1) + QStringLiteral("1");
    return title.left(m.capturedStart()) + QLatin1Char('_') + next;
}

// Works out the header values a panel opens with. An unset or unlisted id gives the defaults
// untouched; otherwise each field comes from the saved search, with the default zip or order size
// standing in where the stored one cannot be used.
PriceSearchInitial initialCtxFor(const std::optional<QString>& selectedId, const SavedSearchList& searches,
                                 const PriceSearchInitial& defaults)
{
    const SavedSearchModel* s = findSearch(searches, selectedId);
    if (!s)
        return defaults;
    PriceSearchInitial seed;
    seed.zip = s->zipcode.isEmpty() ? defaults.zip : s->zipcode;
    bool ok = false;
    // Only a whole number is accepted: "5000" gives 5000, while an empty text or "5000.5" falls
    // back to the default size.
    const int size = s->orderSize.toInt(&ok);
    seed.orderSize = ok ? size : defaults.orderSize;
    seed.unit = PricingUnit::cwt;
    // The unit is stored on each line, not on the search, so the first line speaks for the whole
    // search. With no lines, or a unit name that is not recognised, it is cwt.
    if (!s->products.isEmpty())
        seed.unit = pricingUnitFromName(s->products.first().priceUnit.toLower()).value_or(PricingUnit::cwt);
    seed.domesticRequired = s->domesticRequired;
    qCDebug(lcIpsPage).noquote() << QStringLiteral("[IPS] _initialCtxFor: selectedSearchId=%1 -> zip=%2 orderSize=%3 unit=%4 domestic=%5")
                                        .arg(*selectedId, seed.zip)
                                        .arg(seed.orderSize)
                                        .arg(pricingUnitName(seed.unit))
                                        .arg(seed.domesticRequired);
    return seed;
}

QList<PriceSearchProduct> initialResultsFor(const std::optional<QString>& selectedId,
                                            const SavedSearchList& searches)
{
    QList<PriceSearchProduct> out;
    if (const SavedSearchModel* s = findSearch(searches, selectedId))
        for (const SavedSearchProductModel& line : s->products)
            out.append(productOfLine(line));
    return out;
}

// Prices keyed by product id text, matching the ids initialResultsFor gives for the same search.
// If a product appears on two lines, the later price replaces the earlier one.
QHash<QString, double> initialPricesFor(const std::optional<QString>& selectedId, const SavedSearchList& searches)
{
    QHash<QString, double> out;
    if (const SavedSearchModel* s = findSearch(searches, selectedId))
        for (const SavedSearchProductModel& line : s->products) {
            bool ok = false;
            const double price = line.price.trimmed().toDouble(&ok);
            out.insert(QString::number(line.productId), ok && std::isfinite(price) ? price : 0.0);
        }
    return out;
}

// Turns a caught exception into the text for a dialog by rethrowing it and matching on its type.
// The pointer must hold an exception. Errors with their own user text come first, an HttpFailure
// is opened to find the ApiException it may carry, and whatever is left gives the generic text.
QString instantPriceSearchErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PricingEdgeException& e) {
        return e.message;
    } catch (const PricingKeysUnavailableError&) {
        return PricingKeysUnavailableError::userMessage();
    } catch (const PriceNotReturnedError&) {
        return PriceNotReturnedError::userMessage();
    } catch (const HttpFailure& f) {
        if (const ApiException* api = apiExceptionOf(f))
            return apiMessage(*api);
        return kGenericError;
    } catch (const ApiException& api) {
        return apiMessage(api);
    } catch (...) {
        return kGenericError;
    }
}

QList<CreatePoLine> searchSelectionToDraftLines(bool domestic, const ProductMapping& rows,
                                                const QHash<QString, QString>& tags,
                                                const QList<std::pair<QString, QString>>& selection)
{
    QList<CreatePoLine> lines;
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
        const auto& [description, productId] = *it;
        const CatalogueRow* row = rows.find(productId);
        if (row && isSafeProductRow(*row))
            continue;
        CreatePoLine line;
        line.lineNumber = static_cast<int>(lines.size()) + 1;
        line.domesticOnly = domestic;
        line.description = description;
        line.quantityUnit = QStringLiteral("PC");
        line.pricingUnit = QStringLiteral("PC");
        // The tag and the catalogue product are filled in only when they are known. A product
        // missing from the catalogue still becomes a line, carrying its description alone.
        if (const auto tag = tags.constFind(productId); tag != tags.cend())
            line.productTag = *tag;
        if (row)
            line.product = makeProductRow(row->toJson());
        line.isBundleFeeApplied = false;
        line.qtyInvalid = false;
        lines.append(std::move(line));
    }
    return lines;
}

// Names the products searchSelectionToDraftLines leaves out, here in selection order. A blank
// description is replaced by the product id, so the notice has no empty entry between its commas.
QStringList searchSelectionSkippedProducts(const ProductMapping& rows,
                                           const QList<std::pair<QString, QString>>& selection)
{
    QStringList skipped;
    for (const auto& [description, productId] : selection) {
        const CatalogueRow* row = rows.find(productId);
        if (row && isSafeProductRow(*row))
            skipped << (description.trimmed().isEmpty() ? productId : description);
    }
    return skipped;
}

// An empty result means there is nothing to tell, and handleAddToDraft then opens no dialog. Both
// values go into one arg call, so a "%1" or "%2" inside a product description is kept as text and
// not filled in.
QString draftSkippedProductsNotice(PoMode mode, const QStringList& skipped)
{
    if (skipped.isEmpty())
        return {};
    const QString draft = mode == PoMode::Purchase ? QStringLiteral("purchase order") : QStringLiteral("quote");
    return QStringLiteral("Not added to the %1: %2. Safe products are priced from the catalogue and are not added "
                          "to quotes or purchase orders.")
        .arg(draft, skipped.join(QStringLiteral(", ")));
}

// Builds the product list of the share request. Each price field is present even when its price is
// unknown, in which case it is 0.0; price_nton is added only when the caller asks for it.
Json shareRequestProducts(const QList<ShareProduct>& products, bool withNton)
{
    Json out = Json::array();
    for (const ShareProduct& p : products) {
        auto priceOf = [&p](const char* unit) {
            if (!p.prices)
                return 0.0;
            return p.prices->value(QString::fromLatin1(unit), 0.0);
        };
        Json o = Json::object();
        o["product_id"] = wholeNumberOr0(p.productId);
        o["product_description"] = toStd(p.description);
        o["price_ft"] = priceOf("ft");
        o["price_lb"] = priceOf("lb");
        o["price_cwt"] = priceOf("cwt");
        o["price_pc"] = priceOf("pc");
        if (withNton)
            o["price_nton"] = priceOf("nton");
        o["price_share_type"] = toStd(p.unitLabel);
        out.push_back(std::move(o));
    }
    return out;
}

// An empty selection means all rows, otherwise only the selected ones. The result keeps the order
// of the rows, not of the clicks, and selected ids that are no longer among the rows are ignored.
QList<PriceSearchResult> selectedRowsOrAll(const QList<PriceSearchResult>& rows, const QStringList& selection)
{
    if (selection.isEmpty())
        return rows;
    const QSet<QString> selected(selection.cbegin(), selection.cend());
    QList<PriceSearchResult> out;
    for (const PriceSearchResult& r : rows)
        if (selected.contains(r.product.productId))
            out.append(r);
    return out;
}

// Opens a listing from the list. The order matters: the pending save is entered first, then the
// select-all flag is raised, then both ids change, and the bump comes last so that a rebuild finds
// all of it in place.
void selectInstantPriceSearchItem(ProviderContainer& container, const QString& id, bool selectAll)
{
    auto& listing = container.read(activeListingControllerProvider.key());
    auto& page = container.read(instantPriceSearchPageProvider.key());
    qCDebug(lcIpsPage).noquote() << QStringLiteral("[IPS] handleInstantPriceSearchItemSelected: id=%1 selectAll=%2 (activeId BEFORE switch=%3)")
                                        .arg(id)
                                        .arg(selectAll)
                                        .arg(listing.state().activeListingId.value_or(QStringLiteral("null")));
    // A QCoro task starts running as soon as it is called, so the save is entered while the old id
    // is still the active one. The controller is passed as a parameter because parameters are
    // copied into the coroutine frame, whereas captures would die with this temporary lambda at
    // the first suspension.
    launchDetached(QStringLiteral("ips.select.save"), [](ActiveListingController* c) -> QCoro::Task<void> {
        co_await c->saveActiveListingIfPending();
    }(&listing));
    if (selectAll)
        page.selectAllForOneTurn(container.read(schedulerProvider.key()));
    listing.setSelectedId(id);
    listing.setActiveListingId(id);
    page.bump();
}

// Hands the controller a callback that clears the panel, so the controller decides at which point
// of its reset the rows go. The callback holds the container and not the page, so it still works
// if the page closes meanwhile. saveEnded lets a caller wait for the save separately from the
// reset.
QCoro::Task<void> resetInstantPriceSearchToInitial(ProviderContainer& container, bool resetSelection,
                                                   std::shared_ptr<Completer<void>> saveEnded)
{
    ProviderContainer* c = &container;
    std::function<void()> clearPanel = [c]() { c->read(instantPriceSearchPageProvider.key()).clearRowsAndBump(); };
    co_await container.read(activeListingControllerProvider.key())
        .resetToInitial(resetSelection, std::move(clearPanel), std::move(saveEnded));
}

// --- the page

InstantPriceSearchPage::InstantPriceSearchPage(ProviderContainer& container, bool hasLeftPanel, QObject* parent)
    : QObject(parent), m_container(container), m_hasLeftPanel(hasLeftPanel), m_sessionId(newLineSessionId())
{
    listing().setPageOnScreen(true);
    listing().setErrorSink([this](std::exception_ptr e) { showError(e); });
    // Keeps an open compose view and the stored prices in step with the panel. The compose view
    // follows the selection and the visible rows, while the stored prices are refreshed from all
    // rows, so rows filtered out of view are updated too.
    m_listeners.push_back(page().listen([this](const InstantPriceSearchPageState& before,
                                               const InstantPriceSearchPageState& after) {
        if (before.selection != after.selection)
            syncComposeToSelection();
        if (before.visibleResults != after.visibleResults) {
            syncComposeToSelection();
            // The stored prices follow the prices the panel shows.
            launchDetached(QStringLiteral("ips.refreshPendingSnapshotPrices"),
                           listing().refreshPendingSnapshotPrices(listingRows(page().state().allResults)));
        }
    }));
    // The header sets the unit, zip and order size that share prices depend on, so a change there
    // rebuilds the products being shared.
    m_listeners.push_back(listing().listen([this](const ActiveListingState& before, const ActiveListingState& after) {
        if (before.headerContext != after.headerContext)
            syncComposeToSelection();
    }));
    // A remote change makes the panel start again only if it concerns the listing that is open.
    // Updates to other searches, and the empty state, are passed over.
    m_listeners.push_back(m_container.read(remoteSavedSearchUpdateProvider.key())
                              .listen([this](const auto&, const std::optional<RemoteSavedSearchUpdate>& update) {
                                  if (update && listing().state().activeListingId == update->id)
                                      page().bump();
                              }));
}

// The listeners go first, because they call back into this object. The error sink also holds this
// page and is emptied before the final flush starts; that flush is given the container and not the
// page, so it can finish after the page is gone.
InstantPriceSearchPage::~InstantPriceSearchPage()
{
    m_listeners.clear();
    listing().setErrorSink({});
    listing().setPageOnScreen(false);
    launchDetached(QStringLiteral("ips.disposeFlush"), ActiveListingController::disposeFlush(m_container));
}

// The reset waits for the next turn instead of running inside this call. Without a left panel the
// selected id is reset too; with one, the selection is kept.
void InstantPriceSearchPage::start()
{
    const bool resetSelection = !m_hasLeftPanel;
    later([this, resetSelection]() { launchDetached(QStringLiteral("ips.entryReset"), resetToInitial(resetSelection)); });
}

// Finished timers are dropped before a new one is added, so the list does not grow with each call.
// The handles are kept in the page, next to the callbacks that use it.
void InstantPriceSearchPage::later(std::function<void()> fn)
{
    std::erase_if(m_timers, [](const TimerHandle& t) { return !t.isActive(); });
    m_timers.push_back(m_container.read(schedulerProvider.key()).callLater(0, std::move(fn)));
}

InstantPriceSearchPageNotifier& InstantPriceSearchPage::page() const
{
    return m_container.read(instantPriceSearchPageProvider.key());
}

ActiveListingController& InstantPriceSearchPage::listing() const
{
    return m_container.read(activeListingControllerProvider.key());
}

RightPanelNotifier& InstantPriceSearchPage::rightPanel() const
{
    return m_container.read(rightPanelProvider.key());
}

bool InstantPriceSearchPage::discounted() const
{
    const auto& user = m_container.read(currentUserProvider.key()).state();
    return user ? user->discIsDiscounted : false;
}

// Without a signed-in user the rate is 1.0, and discounted() is false.
double InstantPriceSearchPage::discountRate() const
{
    const auto& user = m_container.read(currentUserProvider.key()).state();
    return user ? user->discDiscountRate : 1.0;
}

// A product missing from the catalogue counts as not safe. This answer also affects how many
// decimals its price is shown and saved with.
bool InstantPriceSearchPage::isSafe(const QString& productId) const
{
    const CatalogueRow* row = m_container.read(productMappingProvider.key()).state().find(productId);
    return row && isSafeProductRow(*row);
}

void InstantPriceSearchPage::setSelection(const QStringList& ids)
{
    page().setSelection(ids);
}

void InstantPriceSearchPage::setVisibleResults(const QList<PriceSearchResult>& rows)
{
    page().setVisibleResults(rows);
}

void InstantPriceSearchPage::setAllResults(const QList<PriceSearchResult>& rows)
{
    page().setAllResults(rows);
}

void InstantPriceSearchPage::setContext(const PriceSearchContext& context)
{
    listing().setHeaderContext(context);
}

void InstantPriceSearchPage::record(const QString& id, const PriceSearchContext& context,
                                    const QList<PriceSearchResult>& rows)
{
    listing().recordActiveListing(id, context, listingRows(rows));
}

// The header values for a search with nothing saved: the default zip, an order size taken from the
// weight price brackets and cut to a whole number, and cwt.
PriceSearchInitial InstantPriceSearchPage::seedDefaults() const
{
    PriceSearchInitial defaults;
    defaults.zip = m_container.read(defaultPriceSearchZipProvider.key()).state();
    defaults.orderSize =
        static_cast<int>(defaultOrderSizeFromBrackets(m_container.read(weightPriceBracketsProvider.key()).state()));
    defaults.unit = PricingUnit::cwt;
    return defaults;
}

// Computes a price from the pricing data and catalogue already loaded, without a server call.
// handleUpdatePricing uses it when a fetched product lacks a price in the wanted unit.
double InstantPriceSearchPage::placeholderPrice(const PriceSearchProduct& product,
                                                const PriceSearchContext& context) const
{
    return priceForProduct(product, context, discounted(), m_container.read(pricingDataProvider.key()).state(),
                           m_container.read(productMappingProvider.key()).state(), discountRate());
}

QCoro::Task<void> InstantPriceSearchPage::resetToInitial(bool resetSelection)
{
    co_await resetInstantPriceSearchToInitial(m_container, resetSelection);
}

// Starts an empty search under a submit guard, so a second press while the first is under way just
// logs. The guarded task waits for the reset and then for the save of the previous listing. The
// reset must therefore complete the completer on each of its paths, or the guard would not be
// released.
QCoro::Task<void> InstantPriceSearchPage::createNew()
{
    ProviderContainer* c = &m_container;
    auto reset = [c]() -> QCoro::Task<void> {
        auto saved = std::make_shared<Completer<void>>();
        co_await resetInstantPriceSearchToInitial(*c, true, saved);
        co_await *saved;
    };
    auto busy = [] { qCDebug(lcIpsPage).noquote() << "[IPS] Create New: the last one is still on its way"; };
    co_await m_container.read(submitGuardProvider.key()).run(kCreateNewSubmitKey, std::move(reset), busy);
}

void InstantPriceSearchPage::handleItemSelected(const QString& id, bool selectAll)
{
    selectInstantPriceSearchItem(m_container, id, selectAll);
}

QCoro::Task<ProductPriceMap> InstantPriceSearchPage::fetchRealPrices(QStringList ids, PriceSearchContext context)
{
    qCDebug(lcIpsPage).noquote() << QStringLiteral("[IPS] onFetchRealPrices wired call: ids=[%1] ctx=(zip=%2, orderSize=%3, unit=%4)")
                                        .arg(ids.join(QStringLiteral(", ")), context.zip)
                                        .arg(context.orderSize)
                                        .arg(pricingUnitName(context.unit));
    // The outcome goes through a shared completer so that two parties can wait on one fetch: the
    // caller of this method and a share that reads pendingFetch. An error is stored in it too, and
    // reaches both of them.
    auto pending = std::make_shared<Completer<ProductPriceMap>>();
    launch(QStringLiteral("ips.fetchRealPrices"), [container = &m_container, ids, context, pending]() -> QCoro::Task<void> {
        try {
            pending->complete(co_await ferrolyn::fetchRealPrices(*container, ids, context));
        } catch (...) {
            pending->completeError(std::current_exception());
        }
    });
    // Named at once: a share from the list waits for the fetch the new panel
    // starts while it is built.
    page().setPendingFetch(pending);
    co_return co_await *pending;
}

void InstantPriceSearchPage::handleProductSelected(const PriceSearchResult& row, const PriceSearchContext& context,
                                                   bool isNew)
{
    // The chosen row goes to the front and any older row of the same product is dropped. With rows
    // B, A, C, choosing A again gives A, B, C, with the new price for A.
    QList<PriceSearchResult> rows{row};
    for (const PriceSearchResult& r : page().state().allResults)
        if (r.product.productId != row.product.productId)
            rows.append(r);
    if (isNew)
        incrementProductsPriced(m_container);
    const std::optional<QString> before = listing().state().activeListingId;
    QString id;
    // The first product of a fresh search creates the listing: it gets a local unsaved id, and
    // both ids are set before the record below is written under it. Later products go into the
    // listing that is already active.
    if (!before) {
        id = newUnsavedListingId();
        listing().setActiveListingId(id);
        listing().setSelectedId(id);
    } else {
        id = *before;
    }
    qCDebug(lcIpsPage).noquote() << QStringLiteral("[IPS-SAVE] _handleProductSelected: WRITE storage id=%1 (activeId was %2) productCount=%3")
                                        .arg(id, before.value_or(QStringLiteral("null")))
                                        .arg(rows.size());
    record(id, context, rows);

    // Prices in all units go with the analytics event. The ones fetched with the row are
    // preferred; otherwise they are computed from the loaded pricing data.
    const UnitPrices prices =
        row.allUnits ? *row.allUnits
                     : priceForAllUnits(row.product, context, discounted(),
                                        m_container.read(pricingDataProvider.key()).state(),
                                        m_container.read(productMappingProvider.key()).state(), discountRate());
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    const QString unit = pricingUnitName(context.unit);
    // The coroutine gets its own copies of everything and does not use the page, so closing the
    // page does not disturb it. The event has a new id of its own, while the page's session id
    // ties it to the other events of this visit.
    launchDetached(QStringLiteral("ips.selectionAnalytics"),
                   [](SearchPricingService s, PriceSearchResult r, PriceSearchContext c, UnitPrices p, QString u,
                      QString session) -> QCoro::Task<void> {
                       co_await s.submitSelectionAnalytics(r.product.description, newLineSessionId(), c.orderSize, p,
                                                           u, wholeNumberOr0(r.product.productId), u, session, c.zip);
                   }(service, row, context, prices, unit, m_sessionId));
}

// The new context is stored even when no listing is active, so the first product chosen later is
// priced with it. With an active listing the rows are recorded again under the new context.
void InstantPriceSearchPage::handleHeaderContextChanged(const PriceSearchContext& context)
{
    listing().setHeaderContext(context);
    const std::optional<QString> active = listing().state().activeListingId;
    if (!active)
        return;
    const QList<PriceSearchResult> rows = page().state().allResults;
    qCDebug(lcIpsPage).noquote() << QStringLiteral("[IPS-SAVE] _handleHeaderContextChanged: WRITE storage id=%1 productCount=%2")
                                        .arg(*active)
                                        .arg(rows.size());
    record(*active, context, rows);
}

// Records the rows that are left after a removal, which may be none. It needs both an active
// listing and a header context.
void InstantPriceSearchPage::handleRowsRemoved()
{
    const std::optional<QString> active = listing().state().activeListingId;
    const std::optional<PriceSearchContext> context = listing().state().headerContext;
    if (!active || !context)
        return;
    const SavedSearchModel* s = findSearch(m_container.read(savedSearchesProvider.key()).state(), active);
    // A search whose pricing has expired is not recorded again here, so removing a row does not
    // store its old prices as a fresh change. New prices come through handleUpdatePricing.
    if (s && s->pricingExpired)
        return;
    record(*active, *context, page().state().allResults);
}

void InstantPriceSearchPage::handleDeselect()
{
    listing().setActiveListingId(std::nullopt);
    listing().setSelectedId(std::nullopt);
    page().clearRowsAndBump();
}

// Saves an expired search again as a new one with current prices, and opens the copy. It is all or
// nothing: if the fetch fails, a product is missing from the answer or the save fails, an error is
// shown and the expired search stays as it was.
QCoro::Task<void> InstantPriceSearchPage::handleUpdatePricing()
{
    // Both the list and the model are copied, because the stored list may change during the awaits
    // below while the old lines are still needed.
    const SavedSearchList searches = m_container.read(savedSearchesProvider.key()).state();
    const SavedSearchModel* found = findSearch(searches, listing().state().selectedId);
    if (!found)
        co_return;
    const SavedSearchModel expired = *found;
    PriceSearchContext context;
    // The header on screen wins. Without one, the context is rebuilt from the saved search, with
    // the size rounded to a whole number: "5000.6" gives 5001, and text that is not a finite
    // number gives 0.
    if (const auto stored = listing().state().headerContext) {
        context = *stored;
    } else {
        bool ok = false;
        const double size = expired.orderSize.trimmed().toDouble(&ok);
        context.zip = expired.zipcode;
        context.orderSize = ok && std::isfinite(size) ? static_cast<int>(std::round(size)) : 0;
        context.unit = PricingUnit::cwt;
        context.domesticRequired = false;
    }
    QStringList ids;
    for (const SavedSearchProductModel& line : expired.products)
        ids.append(QString::number(line.productId));

    QPointer<InstantPriceSearchPage> self(this);
    ProviderContainer* container = &m_container;
    ProductPriceMap fetched;
    try {
        fetched = co_await ferrolyn::fetchRealPrices(*container, ids, context);
    } catch (...) {
        // No prices (no key bundle, a failed call): save nothing rather than placeholder prices.
        if (self)
            self->showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // A line whose price did not come back would be saved at $0.00.
    for (const SavedSearchProductModel& line : expired.products) {
        if (!fetched.contains(QString::number(line.productId))) {
            showError(std::make_exception_ptr(PriceNotReturnedError()));
            co_return;
        }
    }

    const QString unit = pricingUnitName(context.unit);
    const QSet<QString> fourDecimals = m_container.read(fourDecimalUnitsProvider.key()).state();
    const QString title = incrementedPriceSearchTitle(expired.title);
    Json products = Json::array();
    QList<SavedSearchProductModel> lines;
    for (const SavedSearchProductModel& line : expired.products) {
        const QString pid = QString::number(line.productId);
        const auto entry = fetched.constFind(pid);
        // The check above has already made sure that each product came back, so the fallback
        // covers a product that came back without this one unit, such as prices in ft and lb when
        // the search is in cwt.
        const double price = entry != fetched.cend() && entry->contains(unit)
                                 ? entry->value(unit)
                                 : placeholderPrice(productOfLine(line), context);
        // The price is rounded here, once, and the same text goes into the request and the local
        // copy, so the list shows what was sent. Decimals depend on the unit, on the set of
        // four-decimal units and on whether the product is safe.
        const QString text = toFixedLikeIntl(price, pricePrecisionForUnit(unit, fourDecimals, isSafe(pid)));
        lines.append(SavedSearchProductModel{line.productId, line.productDescription, text, unit,
                                             line.domesticMaterialOnly});
        // Reads the line just appended, so the append has to come first.
        products.push_back(SaveSearchRequest::productLine(lines.back(), expired.domesticRequired));
    }
    SaveSearchRequest request;
    request.title = title;
    request.zipcode = context.zip;
    request.orderSize = QString::number(context.orderSize);
    request.source = QStringLiteral("search");
    request.products = products;
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    QString newId;
    try {
        newId = co_await service.saveSearch(request);
    } catch (...) {
        if (self)
            self->showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;

    // Builds the list entry locally from the values that were sent plus the id the server
    // returned, so the new search can be shown without loading the list again.
    SavedSearchModel created;
    created.id = newId;
    created.userId = expired.userId;
    created.userType = expired.userType;
    created.title = title;
    created.zipcode = context.zip;
    created.products = lines;
    created.itemCount = lines.size();
    created.orderSize = QString::number(context.orderSize);
    created.source = QStringLiteral("search");
    created.createdAt = m_container.read(clockProvider.key()).now().toUTC();
    created.isActive = true;
    created.domesticRequired = expired.domesticRequired;
    auto& saved = m_container.read(savedSearchesProvider.key());
    // The current list is read after the awaits, so searches that arrived meanwhile are kept. The
    // new one goes on top, and it is in the list before its id is selected, so a lookup by that id
    // succeeds.
    SavedSearchList next{created};
    next.append(saved.state());
    saved.setAll(next);
    listing().setSelectedId(newId);
    listing().setActiveListingId(newId);
    page().bump();
}

void InstantPriceSearchPage::handleKeywordAnalytics(const QString& query, const std::optional<QString>& outcome)
{
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    launchDetached(QStringLiteral("ips.keywordAnalytics"),
                   [](SearchPricingService s, QString q, QString session,
                      std::optional<QString> status) -> QCoro::Task<void> {
                       co_await s.submitKeywordAnalytics(q, newLineSessionId(), session, status);
                   }(service, query, m_sessionId, outcome));
}

// Shows the error over whatever screen is current, and does nothing when there is none. The dialog
// holds the widget through a QPointer, so it sees null and not a dangling pointer if that widget
// is destroyed.
void InstantPriceSearchPage::showError(std::exception_ptr error) const
{
    QWidget* context = appNavigatorKey().currentContext();
    if (!context)
        return;
    const QString message = instantPriceSearchErrorMessage(error);
    qCWarning(lcIpsPage).noquote() << "[IPS] error dialog: " + message;
    launchDetached(QStringLiteral("ips.errorDialog"), [](QPointer<QWidget> c, QString m) -> QCoro::Task<void> {
        std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
        co_await showAppDialog<bool>(c.data(), std::move(actions), m, AppDialogStatus::error);
    }(QPointer<QWidget>(context), message));
}

// --- sharing and list actions

QList<ShareProduct> InstantPriceSearchPage::shareProducts() const
{
    const std::optional<PriceSearchContext> context = listing().state().headerContext;
    const PricingUnit unit = context ? context->unit : PricingUnit::cwt;
    const QSet<QString> fourDecimals = m_container.read(fourDecimalUnitsProvider.key()).state();
    const InstantPriceSearchPageState& state = page().state();
    QList<ShareSourceRow> rows;
    for (const PriceSearchResult& r : state.visibleResults)
        rows.append(ShareSourceRow{r.product, r.price, r.allUnits});
    const DecimalsFn decimals = [this, unit, fourDecimals](const PriceSearchProduct& p) {
        return pricePrecisionForUnit(pricingUnitLabel(unit), fourDecimals, isSafe(p.productId));
    };
    const AllUnitPricesFn allUnits = [this, context](const PriceSearchProduct& p) -> UnitPrices {
        if (!context)
            return {};
        return priceForAllUnits(p, *context, discounted(), m_container.read(pricingDataProvider.key()).state(),
                                m_container.read(productMappingProvider.key()).state(), discountRate());
    };
    return shareProductsFor(allUnits, decimals, rows, QSet<QString>(state.selection.cbegin(), state.selection.cend()),
                            unit);
}

void InstantPriceSearchPage::handleSharePricingFromMain()
{
    rightPanel().openCompose(shareProducts());
}

// Shares a search straight from the list. An unsaved one is saved first to get its real id, the
// search is opened if it is not open yet, and the share waits for the panel and its price fetch so
// that it does not start from rows still loading.
QCoro::Task<void> InstantPriceSearchPage::handleShareFromLeftPanelItem(QString id)
{
    QPointer<InstantPriceSearchPage> self(this);
    const std::optional<QString> active = listing().state().activeListingId;
    QString target = id;
    if (isPlaceholderPriceSearchId(id)) {
        const std::optional<QString> saved = co_await listing().saveActiveListingIfPending();
        if (!self)
            co_return;
        if (saved)
            target = *saved;
    }
    bool opened = false;
    // The active id was read before the save, so both ids are compared. If the open listing is the
    // unsaved one, active equals id, and the listing is not opened again under its new id. All
    // rows are selected on opening, so the whole search is shared.
    if (active != id && active != target) {
        handleItemSelected(target, true);
        opened = true;
    }
    if (!findSearch(m_container.read(savedSearchesProvider.key()).state(), target))
        co_return;
    // Opened here, or by the tile's own select just before: the view builds
    // the new panel on the next turn (its rebuild is queued before this
    // timer) and the panel names its fetch while it is built.
    if (opened || !page().panelBuilt()) {
        Scheduler& scheduler = m_container.read(schedulerProvider.key());
        // Waits at least one turn and at most three. If the panel is built after the first turn
        // the loop ends there; if it is still missing after the third, the share goes on with the
        // rows that exist.
        for (int turn = 0; turn == 0 || (turn < 3 && !page().panelBuilt()); ++turn) {
            co_await scheduler.sleep(0);
            if (!self)
                co_return;
        }
    }
    if (const auto pending = page().pendingFetch()) {
        try {
            co_await *pending;
        } catch (...) {
            // The panel reports its own fetch failures; share what the rows show.
        }
        if (!self)
            co_return;
    }
    rightPanel().openCompose(shareProducts());
}

// Sends the pricing to the recipients one after another and returns those who failed; an empty
// list means success. The products, text and header values are read once before the loop, so a
// change on the page during sending does not give later recipients different prices.
QCoro::Task<QStringList> InstantPriceSearchPage::handleShareSend(ShareSubmission submission)
{
    QPointer<InstantPriceSearchPage> self(this);
    const std::optional<PriceSearchContext> context = listing().state().headerContext;
    const bool duvanel = m_container.read(clientConfigProvider.key()).state().isDuvanel();
    const Json products = shareRequestProducts(rightPanel().state().products, duvanel);
    const QString body = submission.emailContent();
    const QString zip = context ? context->zip : QString();
    const QString orderSize = context ? QString::number(context->orderSize) : QStringLiteral("0");
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    RightPanelNotifier* panel = &rightPanel();
    // Each recipient is tried; one failing does not stop the others, and a
    // retry of the same share skips everyone who already got it.
    QStringList failed;
    std::exception_ptr firstError;
    for (const QString& recipient : submission.recipients) {
        // With recipients A, B and C where B fails, A and C are marked and B is returned. A retry
        // with the same three then sends to B alone, unless the products changed in between, which
        // clears the marks.
        if (panel->state().sentRecipients.contains(recipient))
            continue;
        try {
            co_await service.shareProductPrice(recipient, body, products, orderSize, zip);
            if (!self)
                co_return failed;
            panel->markSent(recipient);
        } catch (...) {
            if (!self)
                co_return failed;
            failed.append(recipient);
            // Only the first error is kept for the dialog, which names all the failed recipients
            // but gives a single reason.
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (failed.isEmpty()) {
        panel->onSent();
        co_return failed;
    }
    qCWarning(lcIpsPage).noquote() << QStringLiteral("[IPS] share failed for %1 of %2 recipients")
                                          .arg(failed.size())
                                          .arg(submission.recipients.size());
    if (QWidget* c = appNavigatorKey().currentContext()) {
        const QString message = QStringLiteral("The pricing could not be sent to %1. %2")
                                    .arg(failed.join(QStringLiteral(", ")), instantPriceSearchErrorMessage(firstError));
        launchDetached(QStringLiteral("ips.shareErrorDialog"), [](QPointer<QWidget> w, QString m) -> QCoro::Task<void> {
            std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
            co_await showAppDialog<bool>(w.data(), std::move(actions), m, AppDialogStatus::error);
        }(QPointer<QWidget>(c), message));
    }
    co_return failed;
}

// Does nothing unless the compose view is open, so the listeners may call it freely on each
// change.
void InstantPriceSearchPage::syncComposeToSelection()
{
    if (rightPanel().state().view == RightPanelView::compose)
        rightPanel().syncProducts(shareProducts());
}

// Hands the selected visible rows to the draft screen through the seam and navigates only if the
// seam reports true. Here an empty selection gives no lines, unlike the export, where it stands
// for all rows.
QCoro::Task<void> InstantPriceSearchPage::handleAddToDraft(PoMode mode)
{
    QPointer<InstantPriceSearchPage> self(this);
    const InstantPriceSearchPageState& state = page().state();
    const QSet<QString> selected(state.selection.cbegin(), state.selection.cend());
    QList<std::pair<QString, QString>> pairs;
    for (const PriceSearchResult& r : state.visibleResults)
        if (selected.contains(r.product.productId))
            pairs.append({r.product.description, r.product.productId});
    const std::optional<PriceSearchContext> context = listing().state().headerContext;
    const QList<CreatePoLine> lines = searchSelectionToDraftLines(
        context ? context->domesticRequired : false, m_container.read(productMappingProvider.key()).state(),
        m_container.read(productTagMappingProvider.key()).state(), pairs);
    const SavedSearchModel* open =
        findSearch(m_container.read(savedSearchesProvider.key()).state(), listing().state().selectedId);
    const QString title = open ? open->title : QString();
    const SearchSelectionDraftSeam seam = m_container.read(searchSelectionDraftSeamProvider.key()).seam();
    // Worked out before the await from the same pairs as the lines, so the notice matches what was
    // handed over even if the selection or catalogue changes meanwhile.
    const QString notice =
        draftSkippedProductsNotice(mode, searchSelectionSkippedProducts(m_container.read(productMappingProvider.key()).state(), pairs));
    const bool seeded = co_await seam(mode, lines, title);
    if (!self || !seeded)
        co_return;
    appNavigatorKey().go(mode == PoMode::Purchase ? QStringLiteral("/create-po") : QStringLiteral("/quote"));
    // Told on the screen the lines went to: what was left out, and why.
    if (QWidget* context = notice.isEmpty() ? nullptr : appNavigatorKey().currentContext())
        launchDetached(QStringLiteral("ips.addToDraft.skipped"), [](QPointer<QWidget> c, QString m) -> QCoro::Task<void> {
            std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
            co_await showAppDialog<bool>(c.data(), std::move(actions), m, AppDialogStatus::info);
        }(QPointer<QWidget>(context), notice));
}

// Deletes a search on the server, then moves it from the saved list to the deleted list and
// empties the panel. An unsaved listing is saved first, so that a real id, if there is one, is the
// id that gets deleted. If the delete throws, the lists and the panel stay as they are.
QCoro::Task<void> InstantPriceSearchPage::handleDeleteItem(QString id)
{
    QPointer<InstantPriceSearchPage> self(this);
    QString target = id;
    if (isPlaceholderPriceSearchId(id)) {
        const std::optional<QString> saved = co_await listing().saveActiveListingIfPending();
        if (!self)
            co_return;
        if (saved)
            target = *saved;
    }
    // The list's copy from before the send: the channel's removal often
    // comes before the reply and takes the search out of the list first.
    std::optional<SavedSearchModel> listed;
    if (const SavedSearchModel* s = findSearch(m_container.read(savedSearchesProvider.key()).state(), target))
        listed = *s;
    try {
        // A listing the server never took in has nothing to delete there.
        // Otherwise the delete is kept on disk until the server has it.
        if (!isPlaceholderPriceSearchId(target))
            co_await listing().deleteSearchKept(target);
    } catch (...) {
        if (self)
            self->showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // The stored snapshot of the search is dropped before the list entry is removed.
    listing().discardSnapshotOf(target);
    // remove gives back the entry it took out. If the channel has already removed it, the copy
    // made before the delete is used instead, so the search still reaches the deleted list.
    std::optional<SavedSearchModel> removed = m_container.read(savedSearchesProvider.key()).remove(target);
    if (!removed)
        removed = std::move(listed);
    if (!removed)
        co_return;
    m_container.read(deletedSearchesProvider.key()).add(removed->asDeleted());
    listing().setActiveListingId(std::nullopt);
    listing().setSelectedId(std::nullopt);
    page().clearRowsAndBump();
}

// Changes the title in a copy of the list and sets it back so that listeners are told.
// recordRename gets the id alone, so the list must already hold the new title when it is called.
void InstantPriceSearchPage::handleTitleEdited(const QString& id, const QString& title)
{
    auto& saved = m_container.read(savedSearchesProvider.key());
    SavedSearchList list = saved.state();
    for (SavedSearchModel& s : list)
        if (s.id == id)
            s.title = title;
    saved.setAll(list);
    listing().recordRename(id);
}

// Sends the user's price next to the one shown and returns whether it went through; a failure is
// shown here, so the caller needs no message of its own. The zip typed in the form wins over the
// header's, and the search zip is sent separately so that both are known.
QCoro::Task<bool> InstantPriceSearchPage::handlePriceFeedback(PriceSearchResult row, PriceSearchEditPriceSubmission submission)
{
    QPointer<InstantPriceSearchPage> self(this);
    const std::optional<PriceSearchContext> context = listing().state().headerContext;
    const QString zip = !submission.zip.isEmpty() ? submission.zip : (context ? context->zip : QString());
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    try {
        const QString searchUnit = context ? pricingUnitName(context->unit) : QString();
        const QString searchZip = context ? context->zip : QString();
        co_await service.submitPriceFeedback(wholeNumberOr0(row.product.productId), feedbackNumberText(submission.price),
                                             submission.unit.toLower(), zip, submission.quantity,
                                             context ? context->orderSize : 0, feedbackNumberText(row.price), searchUnit,
                                             searchZip);
    } catch (...) {
        if (self)
            self->showError(std::current_exception());
        co_return false;
    }
    co_return true;
}

// Checks a zip when its field loses focus. Text that is not five characters long after trimming is
// not sent for checking.
QCoro::Task<void> InstantPriceSearchPage::verifyZipOnBlur(QString text)
{
    const QString zip = text.trimmed();
    if (zip.size() != 5)
        co_return;
    StateZipValidationService service = m_container.read(stateZipValidationServiceProvider.key());
    const std::optional<QString> anyState;
    const std::optional<bool> known = co_await service.checkZipCodeOrNull(zip, anyState);
    // An empty answer means the zip could not be checked, and it is not reported as invalid; the
    // dialog opens only on a definite false. Nothing after the await uses the page, so no QPointer
    // to it is needed here.
    if (!known || *known)
        co_return;
    if (QWidget* c = appNavigatorKey().currentContext()) {
        std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
        launchDetached(QStringLiteral("ips.zipDialog"), [](QPointer<QWidget> w,
                                                           std::vector<AppDialogAction<bool>> a) -> QCoro::Task<void> {
            const QString message = QStringLiteral("Invalid Zip Code");
            co_await showAppDialog<bool>(w.data(), std::move(a), message, AppDialogStatus::error);
        }(QPointer<QWidget>(c), actions));
    }
}

// --- export

QList<PriceSearchResult> InstantPriceSearchPage::exportRows() const
{
    return selectedRowsOrAll(page().state().visibleResults, page().state().selection);
}

// The exported price text takes its decimals from the same settings as the other price views: the
// header context, the four-decimal units and whether the product is safe.
QString InstantPriceSearchPage::priceTextFor(const PriceSearchResult& row) const
{
    return priceListPriceText(row.price, listing().state().headerContext,
                              m_container.read(fourDecimalUnitsProvider.key()).state(), isSafe(row.product.productId));
}

// Writes the selected rows, or all visible rows if none is selected, to a spreadsheet for "excel"
// and to a PDF for any other kind. The rows are turned into text before the first await, so the
// file shows the prices as they were when the export was asked for.
QCoro::Task<void> InstantPriceSearchPage::handleExport(QString kind)
{
    QPointer<InstantPriceSearchPage> self(this);
    const std::optional<PriceSearchContext> context = listing().state().headerContext;
    const QString unitLabel = priceListUnitLabel(context);
    QList<PriceSearchExcelProduct> rows;
    for (const PriceSearchResult& r : exportRows())
        rows.append({r.product.description, priceTextFor(r), unitLabel});
    if (kind == QLatin1String("excel")) {
        const std::optional<QString> active = listing().state().activeListingId;
        const SavedSearchModel* s = findSearch(m_container.read(savedSearchesProvider.key()).state(), active);
        // A listing that is not in the saved list has no title yet and is exported as "Untitled".
        const QString title = s ? s->title : QStringLiteral("Untitled");
        const QDateTime now = m_container.read(clockProvider.key()).now().toLocalTime();
        PriceListSheet sheet = priceListSheet(title, context, now, rows);
        bool saved = false;
        try {
            saved = co_await exportPriceSearchToExcel(std::move(sheet));
        } catch (...) {
            // A failed write: say so rather than nothing.
            if (self)
                self->showError(std::current_exception());
            co_return;
        }
        // Saved is false when no file was written without an error being thrown, and then nothing
        // is said. The page may also have closed while the file was being written, so it is
        // checked before the confirmation.
        if (saved && self)
            self->confirmExport();
        co_return;
    }
    // The PDF is made by the service from the header details and the row items. The date is the
    // local calendar day, taken from the injected clock like the spreadsheet's time.
    const Json details = priceListPdfDetails(m_container.read(currentUserProvider.key()).state(), context,
                                             m_container.read(clockProvider.key()).now().toLocalTime().date());
    const Json items = priceListPdfItems(rows);
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    bool saved = false;
    try {
        saved = co_await service.exportPdf(details, items);
    } catch (...) {
        if (self)
            self->showError(std::current_exception());
        co_return;
    }
    if (saved && self)
        self->confirmExport();
}

void InstantPriceSearchPage::confirmExport() const
{
    // A cancelled save dialog says nothing; a saved file is confirmed.
    if (QWidget* context = appNavigatorKey().currentContext())
        SnackBar::show(context, QString::fromLatin1(kPriceListExportedText));
}

} // namespace ferrolyn
