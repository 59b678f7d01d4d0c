#pragma once

// What the order screens hand to the extractor: the upload context (which
// draft, which order type, which header), the route extras of "/bom-upload"
// and the loading flag of reopening a stored upload.

#include "core/providers/provider.h"
#include "core/router/route_extra.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

struct BomUploadContext {
    std::optional<QString> draftId;
    PoDraftOrderType orderType = PoDraftOrderType::Quote;
    PoHeaderFormModel headerForm;
    bool operator==(const BomUploadContext&) const = default;
};

class BomUploadContextNotifier : public Notifier<std::optional<BomUploadContext>> {
public:
    void set(BomUploadContext context) { setState(std::move(context)); }
    void clear() { setState(std::nullopt); }
};

struct PickedBomFile {
    QByteArray bytes;
    QString name; // without any folder
};

struct BomResumeRequest {
    QString bomUploadId;
    QByteArray bytes;
    QString fileName;
};

// The last part of a file name after any "/" or "\", so no folder of the
// user's disk is ever sent.
QString bomBaseFileName(const QString& name);

// The name the storage object takes its extension from: "bom.<ext>" for an
// extension of 1 to 8 ASCII letters and digits (lower-cased), "bom" otherwise.
QString bomStorageFileName(const QString& fileName);

// The open-file dialog for one PDF; none when the buyer cancels.
QCoro::Task<std::optional<PickedBomFile>> pickBomPdfFile();

extern const Provider<BomUploadContextNotifier> bomUploadContextProvider;
extern const Provider<ValueNotifier<bool>> bomBackToReviewLoadingProvider;

template <>
struct RouteExtraKindOf<PickedBomFile> {
    static constexpr RouteExtraKind value = RouteExtraKind::pickedBomFile;
};
template <>
struct RouteExtraKindOf<BomResumeRequest> {
    static constexpr RouteExtraKind value = RouteExtraKind::bomResumeRequest;
};

} // namespace ferrolyn
