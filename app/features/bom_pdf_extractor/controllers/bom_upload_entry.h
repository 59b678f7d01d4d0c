#pragma once

// The doorway between the order screens and the extractor: starting an
// upload, reopening a stored one for review, leaving the extractor, and the
// reset that returns the whole module to empty.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/router/route_extra.h"
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/state/bom_upload_context.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace ferrolyn {

// What the routines need of the screen that started them.
struct BomScreenHooks {
    // False once the screen has gone away.
    AliveGuard screen;
    // A Yes/No question; true only for Yes.
    std::function<QCoro::Task<bool>(QString message)> confirm;
    // The open-file dialog; `pickBomPdfFile` when empty.
    std::function<QCoro::Task<std::optional<PickedBomFile>>()> pickFile;
    // Replaces the current location.
    std::function<void(QString location, RouteExtra extra)> navigate;
    std::function<void(QString text)> showSnackBar;
};

inline const QString kBomUploadRoute = QStringLiteral("/bom-upload");
inline const QString kBomLeaveConfirmMessage =
    QStringLiteral("Your changes will be lost if you leave this page. Do you want to continue?");

// "Upload Bill of Material". The draft's saved lines stay untouched here:
// they are replaced only at Get Pricing, after the buyer agrees.
QCoro::Task<void> triggerBomUpload(ProviderContainer& container, BomScreenHooks hooks, PoHeaderFormModel headerForm,
                                   PoMode mode, std::optional<QString> draftId);
// "Back to Review" on a draft made from a bill of materials.
QCoro::Task<void> triggerBackToReview(ProviderContainer& container, BomScreenHooks hooks, PoDraftModel draft,
                                      PoMode mode);
// The extractor's back action. Failures propagate to the extractor screen.
QCoro::Task<void> handleBomBack(ProviderContainer& container, BomScreenHooks hooks);
void resetBomModuleState(ProviderContainer& container);

// The grid row as the back action stores it (the seventeen row fields).
Json bomBackGridRow(const BomExtractedRow& row);

// The app's Yes/No dialog over `context`.
QCoro::Task<bool> confirmWithAppDialog(QObject* context, QString message);

} // namespace ferrolyn
