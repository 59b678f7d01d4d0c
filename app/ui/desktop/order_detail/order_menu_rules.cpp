/*
 * Decides which download and cancel entries a menu offers and which of them are enabled, purely
 * from the state passed in. Entries that can't be used yet stay in the list disabled, so the menu
 * keeps its shape while documents become ready.
 */
#include "ui/desktop/order_detail/order_menu_rules.h"

namespace ferrolyn {

std::vector<StandardOption<QString>> orderDownloadOptions(const OrderDownloadState& s)
{
    const bool confirmationOn = s.confirmationReady && !s.confirmationBlocked;
    // The tip explains waiting only: a blocked confirmation is disabled as well, but without the
    // text.
    const QString confirmationTip =
        (!s.confirmationReady && !s.confirmationBlocked) ? kConfirmationPreparingText : QString();
    std::vector<StandardOption<QString>> out;
    out.push_back({OrderDocumentKind::confirmation, OrderDocumentKind::confirmation, confirmationOn, confirmationTip});
    if (s.isSeller) {
        out.push_back({OrderDocumentKind::resaleCert, OrderDocumentKind::resaleCert, true, {}});
    } else {
        out.push_back({OrderDocumentKind::invoice, OrderDocumentKind::invoice, s.invoiceReady, {}});
        out.push_back({OrderDocumentKind::w9, OrderDocumentKind::w9, true, {}});
    }
    return out;
}

std::vector<StandardOption<int>> orderCancelOptions(bool canCancelSelectedLines, int selectedLineCount)
{
    return {
        {0, QStringLiteral("Cancel Selected Lines"), canCancelSelectedLines && selectedLineCount > 0, {}},
        {1, QStringLiteral("Cancel Entire Order"), true, {}},
    };
}

QString orderCancelButtonLabel(int selectedLineCount)
{
    // Zero or a negative count drops the suffix; 3 gives "Cancel x 3".
    if (selectedLineCount < 1)
        return QStringLiteral("Cancel");
    return QStringLiteral("Cancel x ") + QString::number(selectedLineCount);
}

} // namespace ferrolyn
