/*
 * Turns the buyer's pick of a PDF into its bytes and a bare file name, and derives a storage name
 * that takes nothing but a checked extension from the original. It also provides the upload
 * context and a loading flag.
 */
#include "features/bom_pdf_extractor/state/bom_upload_context.h"

#include "core/platform/file_dialogs.h"

namespace ferrolyn {

QString bomBaseFileName(const QString& name)
{
    // The later separator wins, and -1 from both means there is no folder: "docs\a/b.pdf" gives
    // "b.pdf".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

QString bomStorageFileName(const QString& fileName)
{
    const QString base = bomBaseFileName(fileName);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = QStringLiteral("bom");
    if (dot < 0)
        return stem;
    // "Plan.PDF" gives "bom.pdf", while "plan." and "plan.tar-gz" give plain "bom".
    const QString ext = base.mid(dot + 1).toLower();
    if (ext.isEmpty() || ext.size() > 8)
        return stem;
    for (const QChar c : ext) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return stem;
    }
    return stem + QLatin1Char('.') + ext;
}

QCoro::Task<std::optional<PickedBomFile>> pickBomPdfFile()
{
    QStringList extensions;
    extensions << QStringLiteral("pdf");
    const std::optional<PickedFile> picked = co_await FileDialogs::pickFile(extensions);
    if (!picked)
        co_return std::nullopt;
    PickedBomFile file;
    file.bytes = co_await picked->readAsBytes();
    file.name = bomBaseFileName(picked->name());
    co_return file;
}

const Provider<BomUploadContextNotifier> bomUploadContextProvider(
    "bomUploadContext", [](Ref&) { return std::make_shared<BomUploadContextNotifier>(); });

const Provider<ValueNotifier<bool>> bomBackToReviewLoadingProvider(
    "bomBackToReviewLoading", [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });

} // namespace ferrolyn
