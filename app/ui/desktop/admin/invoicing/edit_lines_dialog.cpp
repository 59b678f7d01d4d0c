/*
 * Shows an order's lines in a table, either to edit the open placed ones or to add new ones, and
 * saves the outcome. The sheet, m_sheet, holds the line data and totals: field handlers write into
 * it, then refresh() redraws the computed cells and scheduleTax() asks for a new sales tax.
 * rebuildRows() recreates the row widgets and is needed after a change to the set of lines,
 * because handlers and field maps go by row index. Network work runs in coroutines that hold the
 * dialog through a QPointer and check it after waiting, since the dialog may be gone by then.
 * save() stores a result and closes the dialog, and showEditLinesDialog() hands that result to its
 * caller.
 */
#include "ui/desktop/admin/invoicing/edit_lines_dialog.h"

#include "core/async/async.h"

#include <cmath>
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/network/supabase_pricing_gateway.h"
#include "core/theme/app_tokens.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/invoicing/split_invoice_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/services/draft_service.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/responsive/ui_scale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace edit_lines_dialog_detail {

// The order here fixes the table layout: the header texts and the width array in the constructor
// follow it position by position. The last two columns are optional, and their enumerators double
// as column counts, so a new column has to go before kRemove and be added to both lists.
enum Column {
    kStatus,
    kLn,
    kProduct,
    kDomestic,
    kQty,
    kQtyUnit,
    kSellerPrice,
    kPrice,
    kPriceUnit,
    kWeight,
    kSellerExtended,
    kExtended,
    kRemove,
    kBundle
};

// The status dot of a line: red when cancelled, amber when closed, none when open.
QTableWidgetItem* statusCell(const EditLine& line)
{
    auto* item = new QTableWidgetItem;
    // Enabled is the only flag, so the cell can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    if (!line.isReadOnly())
        return item;
    item->setText(QStringLiteral("●"));
    item->setForeground(QColor(line.cancelled ? 0xFF6B6B : 0xFFB020));
    // The first match wins, so a line that is both cancelled and closed reads as cancelled. The
    // last text is the fallback for a read-only line that is neither cancelled nor closed by the
    // buyer.
    item->setToolTip(line.cancelled                            ? QStringLiteral("Cancelled")
                     : line.buyerClosed && line.sellerClosed ? QStringLiteral("Buyer, Seller Closed")
                     : line.buyerClosed                      ? QStringLiteral("Buyer Closed")
                                                             : QStringLiteral("Seller Closed"));
    return item;
}

QString dollars(qint64 cents)
{
    return QStringLiteral("$") + formatGrouped(double(cents) / 100.0, 2);
}

// Builds a display-only cell. Whatever the user can change sits in a cell widget instead, so these
// items never open an editor.
QTableWidgetItem* cell(const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(right ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    return item;
}

// An empty problem clears both the mark and the tooltip, so the same call serves valid and invalid
// input. The red border comes from the table's style sheet, which selects on the "invalid"
// property.
void markInvalid(QLineEdit* field, const QString& problem)
{
    field->setProperty("invalid", !problem.isEmpty());
    field->setToolTip(problem);
    // Qt does not re-evaluate property selectors when a dynamic property changes. Without this
    // unpolish and polish pair the border would keep its earlier look.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace edit_lines_dialog_detail

// Feeds the product suggestion list. A row of this model is a position in m_matches, and the value
// stored there is the row in the product index. Without an index no cache is built, so each query
// gives an empty list.
EditLineProductModel::EditLineProductModel(std::shared_ptr<const LineProductIndex> index, QObject* parent)
    : QAbstractListModel(parent), m_index(std::move(index))
{
    if (m_index)
        m_cache = std::make_unique<LineProductMatchCache>(m_index, ProductTagMapping{});
}

// The match list is swapped between the begin and end of a model reset, so the view drops its old
// row numbers. A blank query leaves a null match list, which the other methods read as no rows.
void EditLineProductModel::setQuery(const QString& query)
{
    beginResetModel();
    m_matches = m_cache && !query.trimmed().isEmpty() ? m_cache->matches(query) : nullptr;
    endResetModel();
}

int EditLineProductModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent gets 0 as Qt's model contract asks.
    return parent.isValid() || !m_matches ? 0 : int(m_matches->size());
}

QVariant EditLineProductModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_matches || index.row() < 0 || index.row() >= int(m_matches->size()))
        return {};
    // Counts the descriptions actually handed out, which shows how much of a long match list the
    // view really reads.
    ++m_rowsRead;
    return m_index->description((*m_matches)[std::size_t(index.row())]);
}

// Turns a row on screen into a row of the product index. With matches {7, 42}, shown row 1 gives
// 42, while shown row 2 or -1 gives -1, which chooseProduct() takes as nothing to choose.
int EditLineProductModel::catalogueRow(int shown) const
{
    return m_matches && shown >= 0 && shown < int(m_matches->size()) ? (*m_matches)[std::size_t(shown)] : -1;
}

// The card is 80 narrower than the window, measured in unscaled units, and at most 1500 wide. A
// window 1500 wide at scale 1.25 gives 1500 / 1.25 - 80 = 1120. Without a window the width is
// 1420.
EditLinesDialog::EditLinesDialog(QWidget* context, ProviderContainer& container, const Json& orderItem, bool isEdit)
    : AdminDialogCard(context, std::min(1500.0, (context && context->window() ? context->window()->width() / (context ? UiScale::of(context) : 1.0) : 1500.0) - 80),
                      isEdit ? QStringLiteral("Edit Lines") : QStringLiteral("Add Lines")),
      m_container(container), m_service(container.read(splitInvoiceServiceProvider)), m_sheet(orderItem, isEdit)
{
    namespace d = edit_lines_dialog_detail;
    setObjectName(QStringLiteral("editLinesDialog"));
    const AppTokens& t = AppTokens::dark();
    // The order row's ship-to: line1, city, zipcode and state id.
    const Json& shipTo = invoice_json::object(orderItem, "shipping_details");
    // The parsed address is then trimmed: line2 and the state text are emptied, and the zip is
    // taken from the "zipcode" key. runTax() sends this address, and priceNewLine() uses the same
    // zip through m_zip.
    m_shipping = SplitInvoiceAddress::fromJson(shipTo);
    m_shipping.line2.clear();
    m_shipping.state.clear();
    m_shipping.zip = invoice_json::text(shipTo, "zipcode");
    m_zip = m_shipping.zip;
    QWidget* body = card();
    auto* subtitle = new QLabel(invoice_json::text(orderItem, "buyer_internal_po") + QStringLiteral(" · ") + m_sheet.poNumber(), body);
    subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    this->body()->addWidget(subtitle);

    // The broken-bundle rule is the Duvanel tenant's, for added lines only.
    const bool bundleRule = !isEdit && container.read(clientConfigProvider).state().isDuvanel();
    // The enumerators serve as counts: 12 columns when editing, 13 when adding (with the remove
    // button), 14 when the bundle rule applies too. refresh() later tells from the column count
    // whether the bundle column exists.
    m_table = new QTableWidget(0, isEdit ? d::kRemove : bundleRule ? d::kBundle + 1 : d::kBundle, body);
    m_table->setObjectName(QStringLiteral("editLinesTable"));
    QStringList heads{QString(),
                      QStringLiteral("LN"),
                      QStringLiteral("Product"),
                      QStringLiteral("Domestic Only"),
                      QStringLiteral("Quantity"),
                      QStringLiteral("Qty Unit"),
                      QStringLiteral("Seller Price"),
                      QStringLiteral("Buyer Price"),
                      QStringLiteral("Price Unit"),
                      QStringLiteral("Weight"),
                      QStringLiteral("Seller Extended"),
                      QStringLiteral("Buyer Extended")};
    // These two headings are appended in enum order. The bundle rule exists only in add mode, so
    // the remove heading is present whenever the bundle heading is.
    if (!isEdit)
        heads << QString();
    if (bundleRule)
        heads << QStringLiteral("Bundle");
    m_table->setHorizontalHeaderLabels(heads);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setSectionResizeMode(d::kProduct, QHeaderView::Stretch);
    const int widths[] = {26, 40, 0, 118, 116, 88, 118, 118, 88, 112, 138, 138, 44, 180};
    // The product column is skipped because it stretches over the space left, so its 0 in the
    // array is only a placeholder that keeps the other widths in step with the enum.
    for (int c = 0; c < m_table->columnCount(); ++c)
        if (c != d::kProduct)
            m_table->setColumnWidth(c, widths[c]);
    m_table->setMinimumHeight(300);
    m_table->setStyleSheet(QStringLiteral("QLineEdit[invalid=\"true\"]{border:1px solid %1;}").arg(t.danger.name()));
    this->body()->addWidget(m_table, 1);

    // One suggestion list below the table serves all new lines, and m_productLine remembers which
    // line is being typed in. Edit mode creates neither the list nor its model, so both pointers
    // stay null there.
    if (!isEdit) {
        std::shared_ptr<const LineProductIndex> index = container.read(lineProductIndexProvider).state();
        m_productModel = std::make_unique<EditLineProductModel>(index);
        m_products = new QListView(body);
        m_products->setObjectName(QStringLiteral("editLinesProducts"));
        // With uniform sizes the view can measure one row and assume the rest, so it need not read
        // every match just to lay out a long list.
        m_products->setUniformItemSizes(true);
        m_products->setModel(m_productModel.get());
        m_products->setMaximumHeight(180);
        m_products->hide();
        connect(m_products, &QListView::activated, this, [this](const QModelIndex& i) { chooseProduct(i.row()); });
        connect(m_products, &QListView::clicked, this, [this](const QModelIndex& i) { chooseProduct(i.row()); });
        this->body()->addWidget(m_products);
    }

    m_problem = new QLabel(body);
    m_problem->setObjectName(QStringLiteral("editLinesProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color:%1;").arg(t.warning.name()));
    this->body()->addWidget(m_problem);
    // Two cards side by side: the seller's (red), then the buyer's (blue).
    auto* cards = new QHBoxLayout();
    cards->addStretch(1);
    const auto card = [&](const char* name, const char* colour) {
        auto* label = new QLabel(body);
        label->setObjectName(QLatin1String(name));
        // refresh() fills these labels with HTML, so the format is fixed rather than left to Qt's
        // guess from the content.
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setFixedWidth(268);
        label->setStyleSheet(QStringLiteral("color:%1;border:1px solid %2;border-radius:8px;padding:8px;")
                                 .arg(t.textPrimary.name(), QLatin1String(colour)));
        cards->addWidget(label, 0, Qt::AlignTop);
        return label;
    };
    m_sellerTotals = card("editLinesSellerTotals", "#ff6b6b");
    m_totals = card("editLinesTotals", "#0095ff");
    this->body()->addLayout(cards);

    auto* buttons = new QHBoxLayout();
    if (!isEdit) {
        buttons->addWidget(new AdminDialogButton(QStringLiteral("+ Add Line"), false, [this] {
            m_sheet.addLine();
            rebuildRows();
        }, body));
    }
    buttons->addStretch(1);
    if (isEdit) {
        // Reset and Save start without a handler. refresh() gives them one or takes it away as the
        // sheet changes, and it uses m_save without a null check, so the button must exist before
        // the first rebuildRows().
        m_reset = new AdminDialogButton(QStringLiteral("Reset"), false, {}, body);
        m_reset->setObjectName(QStringLiteral("editLinesReset"));
        buttons->addWidget(m_reset);
    }
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, {}, body);
    m_save->setObjectName(QStringLiteral("editLinesSave"));
    buttons->addWidget(m_save);
    buttons->addWidget(new AdminDialogButton(QStringLiteral("Cancel"), false, [this] { reject(); }, body));
    this->body()->addLayout(buttons);

    // Restarting a single-shot timer pushes its deadline back, so a burst of typing leads to one
    // tax request. Edits at 0, 100 and 200 ms make it fire once, at about 450 ms.
    m_taxTimer = new QTimer(this);
    m_taxTimer->setSingleShot(true);
    m_taxTimer->setInterval(250);
    connect(m_taxTimer, &QTimer::timeout, this, [this] { runTax(); });
    if (bundleRule)
        loadBundleRule();
    // This must run before rebuildRows(), because the domestic check box is created only for lines
    // already marked as offering it, and refresh() does not add one later.
    offerDomesticOnPlacedLines();
    rebuildRows();
}

void EditLinesDialog::offerDomesticOnPlacedLines()
{
    std::shared_ptr<const LineProductIndex> index = m_container.read(lineProductIndexProvider).state();
    if (!index)
        return;
    std::map<int, std::vector<int>> wanted; // product id -> placed lines
    for (int i = 0; i < int(m_sheet.lines().size()); ++i)
        if (!m_sheet.lines()[std::size_t(i)].isNew)
            wanted[m_sheet.lines()[std::size_t(i)].productId].push_back(i);
    for (int row = 0; row < index->size() && !wanted.empty(); ++row) {
        const ProductRow product = index->productRow(row);
        if (!product)
            continue;
        const auto it = wanted.find(invoice_json::integer(*product, "id"));
        if (it == wanted.end())
            continue;
        for (int line : it->second)
            m_sheet.offerDomestic(line, invoice_json::flag(*product, "domestic_material_only"));
        // Dropping a product once it is found lets the loop stop as soon as the map is empty,
        // instead of walking the rest of the index. A later row with the same id is then ignored.
        wanted.erase(it);
    }
}

// The sheet carries a problem text from the start of the load. Success clears it, and failure
// replaces it with the error, so the rule is never silently absent while the user works.
void EditLinesDialog::loadBundleRule()
{
    m_sheet.setBundleRuleProblem(QStringLiteral("Loading the checkout configuration…"));
    QPointer<EditLinesDialog> self(this);
    // The container is held by plain pointer and used again after the first wait, so it has to
    // outlive this task. Only the dialog is guarded.
    ProviderContainer* container = &m_container;
    launch(QStringLiteral("[EditLines] checkout configuration"), [self, container]() -> QCoro::Task<void> {
        std::optional<AdminCheckoutConfig> config;
        QString error;
        try {
            config = co_await container->read(purchaseOrderServiceProvider).fetchAdminCheckoutConfig();
        } catch (...) {
            // The exception is turned into text here, and the sheet is touched only after the
            // dialog has been checked below.
            error = adminFailureMessage(std::current_exception());
        }
        if (!self)
            co_return;
        if (config) {
            // The multiplier of each order-weight bracket comes from the
            // reference data as it is now; without it the fee goes unmultiplied.
            try {
                ReferenceDataNotifier& referenceData = container->read(referenceDataProvider);
                co_await referenceData.fetch();
                if (!self)
                    co_return;
                const Json* map = referenceData.state().currentMap();
                if (!map)
                    throw std::runtime_error(referenceData.state().errorMessage.isEmpty()
                                                 ? std::string("no reference data")
                                                 : referenceData.state().errorMessage.toStdString());
                config = mergeCheckoutConfigWithReferenceData(*config, *map);
            } catch (const std::exception& e) {
                qWarning().noquote() << "[EditLines] volume pricing brackets unavailable:" << e.what();
            }
            if (!self)
                co_return;
        }
        if (config) {
            self->m_sheet.setBundleRule(std::move(config));
            self->m_sheet.setBundleRuleProblem({});
        } else {
            self->m_sheet.setBundleRuleProblem(QStringLiteral("The checkout configuration could not be loaded: ") + error);
        }
        // Lines may have been added while the configuration was loading. The rule can change their
        // fees and totals, so the cells are redrawn and the tax is asked for again.
        self->refresh();
        self->scheduleTax();
    });
}

// Takes over the quantity the sheet proposes for whole bundles. Setting the text from code does
// not emit textEdited, so the field's own handler stays quiet and the redraw and tax request are
// made here.
void EditLinesDialog::applyBundleQty(int line)
{
    m_sheet.applyBundleQty(line);
    if (QLineEdit* qty = qtyField(line))
        qty->setText(m_sheet.lines()[std::size_t(line)].qty);
    refresh();
    scheduleTax();
}

EditLinesDialog::~EditLinesDialog() = default;

// Null means the line has no editable field of this kind, as for a read-only line. The maps are
// keyed by row index and hold only the widgets made by the latest rebuildRows(). The three lookups
// below work the same way.
QLineEdit* EditLinesDialog::qtyField(int line) const
{
    const auto it = m_qty.find(line);
    return it == m_qty.end() ? nullptr : it->second;
}

QLineEdit* EditLinesDialog::priceField(int line) const
{
    const auto it = m_price.find(line);
    return it == m_price.end() ? nullptr : it->second;
}

QLineEdit* EditLinesDialog::sellerPriceField(int line) const
{
    const auto it = m_sellerPrice.find(line);
    return it == m_sellerPrice.end() ? nullptr : it->second;
}

QLineEdit* EditLinesDialog::productField(int line) const
{
    const auto it = m_product.find(line);
    return it == m_product.end() ? nullptr : it->second;
}

// Recreates each row from the sheet. It discards the field being typed in, so ordinary edits call
// refresh() instead, and this is kept for added, removed, reset or newly chosen lines.
void EditLinesDialog::rebuildRows()
{
    namespace d = edit_lines_dialog_detail;
    // The maps are emptied before the rows go, because the table owns the cell widgets and
    // discards them with their rows. A pointer left here would outlive its widget.
    m_qty.clear();
    m_price.clear();
    m_sellerPrice.clear();
    m_product.clear();
    m_domestic.clear();
    m_table->setRowCount(0);
    const auto& lines = m_sheet.lines();
    m_table->setRowCount(int(lines.size()));
    const auto numberField = [this](const QString& text, const QString& name, int i,
                                    void (EditLinesSheet::*set)(int, const QString&)) {
        auto* field = new QLineEdit(text);
        field->setObjectName(name.arg(i));
        field->setAlignment(Qt::AlignRight);
        // textEdited fires for typing only, so filling a field from code does not loop back into
        // the sheet. The handler keeps the row index i, which stays right only while the sheet's
        // lines keep their order.
        connect(field, &QLineEdit::textEdited, this, [this, i, set](const QString& typed) {
            (m_sheet.*set)(i, typed);
            refresh();
            scheduleTax();
        });
        return field;
    };
    const auto unitBox = [this](const QStringList& units, const QString& current, int i,
                                void (EditLinesSheet::*set)(int, const QString&)) {
        auto* box = new QComboBox();
        box->addItems(units);
        // The current unit is selected before the signal is connected, so building the box does
        // not write to the sheet or start a tax request. The box is disabled while there are no
        // units to choose from.
        box->setCurrentText(current.toUpper());
        box->setEnabled(!units.isEmpty());
        connect(box, &QComboBox::currentTextChanged, this, [this, i, set](const QString& unit) {
            (m_sheet.*set)(i, unit);
            refresh();
            scheduleTax();
        });
        return box;
    };
    for (int i = 0; i < int(lines.size()); ++i) {
        const EditLine& line = lines[std::size_t(i)];
        m_table->setItem(i, d::kStatus, d::statusCell(line));
        m_table->setItem(i, d::kLn, d::cell(QString::number(line.poLine)));
        // Edit mode changes the open placed lines; add mode only its new lines.
        const bool editable = line.isNew || (m_sheet.isEdit() && !line.isReadOnly());
        if (line.isNew) {
            auto* product = new QLineEdit(line.description);
            product->setObjectName(QStringLiteral("editLineProduct%1").arg(i));
            product->setPlaceholderText(QStringLiteral("Click to Enter Line"));
            connect(product, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                // Remembers the row for chooseProduct(), since the shared list cannot tell which
                // line it is serving. The list shows only while something matches.
                m_productLine = i;
                if (m_productModel) {
                    m_productModel->setQuery(text);
                    m_products->setVisible(m_productModel->rowCount() > 0);
                }
            });
            m_product[i] = product;
            m_table->setCellWidget(i, d::kProduct, product);
            m_table->setCellWidget(i, d::kQtyUnit, unitBox(line.qtyUnits, line.qtyUnit, i, &EditLinesSheet::setQtyUnit));
            m_table->setCellWidget(i, d::kPriceUnit,
                                   unitBox(line.priceUnits, line.priceUnit, i, &EditLinesSheet::setPriceUnit));
            // A small icon button that keeps to its own column.
            auto* remove = new QToolButton();
            remove->setText(QStringLiteral("✕"));
            remove->setAutoRaise(true);
            remove->setCursor(Qt::PointingHandCursor);
            remove->setToolTip(QStringLiteral("Remove line"));
            connect(remove, &QToolButton::clicked, this, [this, i] {
                // Deferred: removing rebuilds the rows, this button among them.
                QTimer::singleShot(0, this, [this, i] {
                    m_sheet.removeLine(i);
                    rebuildRows();
                });
            });
            m_table->setCellWidget(i, d::kRemove, remove);
        } else {
            QTableWidgetItem* product = d::cell(line.description);
            product->setToolTip(line.description);
            m_table->setItem(i, d::kProduct, product);
            m_table->setItem(i, d::kQtyUnit, d::cell(line.qtyUnit.toUpper()));
            m_table->setItem(i, d::kPriceUnit, d::cell(line.priceUnit.toUpper()));
        }
        if (line.domesticOffered) {
            auto* domestic = new QCheckBox();
            domestic->setObjectName(QStringLiteral("editLineDomestic%1").arg(i));
            domestic->setChecked(line.domesticOnly);
            domestic->setEnabled(editable);
            connect(domestic, &QCheckBox::toggled, this, [this, i](bool on) {
                m_sheet.setDomesticOnly(i, on);
                refresh();
            });
            m_domestic[i] = domestic;
            m_table->setCellWidget(i, d::kDomestic, domestic);
        }
        // A field is entered in its map exactly when it is created. refresh() reads a missing
        // entry as permission to write a plain text cell into that column.
        if (editable) {
            m_qty[i] = numberField(line.qty, QStringLiteral("editLineQty%1"), i, &EditLinesSheet::setQty);
            m_table->setCellWidget(i, d::kQty, m_qty[i]);
        }
        // Prices are typed on the open placed lines; new lines are priced.
        if (editable && !line.isNew) {
            m_price[i] = numberField(line.price, QStringLiteral("editLinePrice%1"), i, &EditLinesSheet::setPrice);
            m_table->setCellWidget(i, d::kPrice, m_price[i]);
            m_sellerPrice[i] =
                numberField(line.sellerPrice, QStringLiteral("editLineSellerPrice%1"), i, &EditLinesSheet::setSellerPrice);
            m_table->setCellWidget(i, d::kSellerPrice, m_sellerPrice[i]);
        }
    }
    // Quantities without a field, prices, weights, totals, invalid marks and button handlers are
    // filled in here, so a rebuilt table is not complete until this has run.
    refresh();
    scheduleTax();
}

// Brings everything computed in line with the sheet while leaving the input fields in place, so
// the cursor survives each keystroke. It can be called at any time after construction and does not
// itself start a tax request.
void EditLinesDialog::refresh()
{
    namespace d = edit_lines_dialog_detail;
    const auto& lines = m_sheet.lines();
    for (int i = 0; i < int(lines.size()); ++i) {
        const EditLine& line = lines[std::size_t(i)];
        // Writes text only where no input field exists.
        if (!m_qty.count(i))
            m_table->setItem(i, d::kQty, d::cell(line.qty, true));
        // A new line with the broken-bundle fee is priced by the pound, whatever unit was chosen.
        const QString per = line.isNew && line.bundleFeeApplied ? QStringLiteral(" / LB") : QString();
        const QString pending = QStringLiteral("Pricing…");
        if (!m_price.count(i))
            m_table->setItem(i, d::kPrice, d::cell(line.pricePending ? pending : line.price + per, true));
        if (!m_sellerPrice.count(i))
            m_table->setItem(i, d::kSellerPrice, d::cell(line.pricePending ? pending : line.sellerPrice + per, true));
        if (line.isNew) {
            if (auto* unit = qobject_cast<QComboBox*>(m_table->cellWidget(i, d::kPriceUnit)))
                unit->setToolTip(line.bundleFeeApplied ? QStringLiteral("Priced per LB with the broken-bundle fee") : QString());
        }
        // An unknown weight leaves the cell empty, while an unknown amount shows a dash, so
        // neither can be mistaken for a real zero.
        const auto weight = m_sheet.lineWeight(i);
        m_table->setItem(i, d::kWeight, d::cell(weight ? invoiceDecimalText(*weight, 2) : QString(), true));
        const auto cents = m_sheet.lineCents(i);
        m_table->setItem(i, d::kExtended, d::cell(cents ? d::dollars(*cents) : QStringLiteral("—"), true));
        const auto sellerCents = m_sheet.sellerLineCents(i);
        m_table->setItem(i, d::kSellerExtended, d::cell(sellerCents ? d::dollars(*sellerCents) : QStringLiteral("—"), true));
        // Runs after the cells above were replaced, because new items come with the default
        // colour. It covers closed or cancelled lines and, in add mode, each placed line. Columns
        // holding only a widget have no item and are passed over, and the status dot keeps its own
        // colour.
        if (line.isReadOnly() || (!m_sheet.isEdit() && !line.isNew)) {
            // Shown for reference only: dimmed.
            for (int c = 0; c < m_table->columnCount(); ++c)
                if (QTableWidgetItem* item = m_table->item(i, c); item && c != d::kStatus)
                    item->setForeground(QColor(AppTokens::dark().textMuted));
            if (line.cancelled)
                if (QTableWidgetItem* product = m_table->item(i, d::kProduct)) {
                    QFont font = product->font();
                    font.setStrikeOut(true);
                    product->setFont(font);
                }
        }
        if (QLineEdit* qty = qtyField(i))
            d::markInvalid(qty, m_sheet.qtyProblem(i));
        if (QLineEdit* price = priceField(i))
            d::markInvalid(price, m_sheet.priceProblem(i));
        if (QLineEdit* price = sellerPriceField(i))
            d::markInvalid(price, m_sheet.sellerPriceProblem(i));
        if (line.isNew && line.bundleFeeApplied) {
            const QString note = QStringLiteral("Includes the broken-bundle fee of %1").arg(d::dollars(line.bundleFeeCents));
            // Set on the items created earlier in this pass. The next refresh() replaces them, so
            // the note disappears by itself when the fee no longer applies.
            if (QTableWidgetItem* price = m_table->item(i, d::kPrice))
                price->setToolTip(note);
            if (QTableWidgetItem* extended = m_table->item(i, d::kExtended))
                extended->setToolTip(note);
        }
        // True only for the 14-column layout, as kBundle is 13. Other layouts have no such column
        // to fill.
        if (m_table->columnCount() > d::kBundle)
            showBundleCell(i);
    }
    const EditLinesTotals& t = m_sheet.totals();
    const QString tax = t.taxStatus == SplitTaxStatus::Ready    ? d::dollars(t.salesTaxCents)
                        : t.taxStatus == SplitTaxStatus::Failed ? QStringLiteral("<span style=\"color:#ff6b6b\">Could not calculate</span>")
                                                                : QStringLiteral("Recalculating…");
    m_sellerTotals->setText(QStringLiteral("Seller Ext. Total: <b>%1</b>").arg(d::dollars(t.sellerExtCents)));
    QString html = QStringLiteral("Buyer Ext. Total: <b>%1</b><br>Sales Tax: <b>%2</b>").arg(d::dollars(t.buyerExtCents), tax);
    if (m_sheet.isCashInAdvance())
        html += QStringLiteral("<br>Deposit: <b>%1</b>").arg(d::dollars(t.depositCents));
    if (t.restockingCents > 0)
        html += QStringLiteral("<br>Restocking Fee: <b>%1</b>").arg(d::dollars(t.restockingCents));
    // The total stays a dash until the tax is ready, so no figure appears that the tax would still
    // change.
    html += QStringLiteral("<br><span style=\"font-size:16px;color:#0095ff\">Total Purchase: <b>%1</b></span>")
                .arg(t.taxStatus == SplitTaxStatus::Ready ? d::dollars(t.totalCents) : QStringLiteral("—"));
    m_totals->setText(html);
    const QString problem = m_sheet.saveProblem();
    m_problem->setText(problem);
    // An untouched sheet shows no complaint, and waiting for tax is already visible in the totals
    // card. That case is recognised by its exact wording, so this text must stay equal to the one
    // saveProblem() returns.
    m_problem->setVisible(m_sheet.isDirty() && !problem.isEmpty() && problem != QLatin1String("Sales tax is being calculated."));
    QPointer<EditLinesDialog> self(this);
    // Save has a handler only while the sheet reports no problem and no save is running. Because
    // this is decided on each refresh, a change to m_saving needs a refresh() to reach the button.
    m_save->setOnPressed(problem.isEmpty() && !m_saving ? std::function<void()>([self] {
        if (self)
            launchDetached(QStringLiteral("[EditLines] save"), self->save());
    })
                                                       : std::function<void()>());
    if (m_reset) {
        m_reset->setOnPressed(m_sheet.isDirty() ? std::function<void()>([self] {
            if (!self)
                return;
            self->m_sheet.reset();
            self->rebuildRows();
        })
                                                : std::function<void()>());
    }
    emit changed();
}

// Three outcomes: a button when the fee applies and a bundle quantity is known, the fee as text
// when no such quantity exists, and an empty cell otherwise.
void EditLinesDialog::showBundleCell(int i)
{
    namespace d = edit_lines_dialog_detail;
    const EditLine& line = m_sheet.lines()[std::size_t(i)];
    const bool offer = line.isNew && line.bundleFeeApplied && line.bundleQty > 0;
    if (!offer) {
        // A cell widget covers the item beneath it, so the old button has to go before the text
        // can be seen.
        m_table->removeCellWidget(i, d::kBundle);
        m_table->setItem(i, d::kBundle, d::cell(line.isNew && line.bundleFeeApplied
                                                    ? QStringLiteral("Broken bundle +%1").arg(d::dollars(line.bundleFeeCents))
                                                    : QString()));
        return;
    }
    // Whole quantities drop their decimals: 24 reads "24", while 24.5 reads "24.50".
    const QString qty = formatGrouped(line.bundleQty, line.bundleQty == std::floor(line.bundleQty) ? 0 : 2);
    auto* apply = qobject_cast<AdminDialogButton*>(m_table->cellWidget(i, d::kBundle));
    const QString label = QStringLiteral("Use %1 %2").arg(qty, line.qtyUnit.toUpper());
    // refresh() comes through here on each edit. Keeping a button whose label still fits avoids
    // replacing it under the user's pointer.
    if (apply && apply->property("bundleLabel").toString() == label)
        return;
    QPointer<EditLinesDialog> self(this);
    // Deferred: applying rebuilds this cell, and the button must not go while it is pressed.
    apply = new AdminDialogButton(label, false, [self, i] {
        QTimer::singleShot(0, self, [self, i] {
            if (self)
                self->applyBundleQty(i);
        });
    });
    apply->setObjectName(QStringLiteral("editLineBundle%1").arg(i));
    apply->setProperty("bundleLabel", label);
    apply->setToolTip(QStringLiteral("Whole bundles avoid the broken-bundle fee of %1").arg(d::dollars(line.bundleFeeCents)));
    m_table->setCellWidget(i, d::kBundle, apply);
}

// Handles a pick from the suggestion list. It does nothing unless a product field was typed in
// before, which is what sets m_productLine, and the shown row still maps to a product.
void EditLinesDialog::chooseProduct(int shownRow)
{
    if (!m_productModel || m_productLine < 0)
        return;
    const int row = m_productModel->catalogueRow(shownRow);
    std::shared_ptr<const LineProductIndex> index = m_container.read(lineProductIndexProvider).state();
    if (row < 0 || !index)
        return;
    const ProductRow product = index->productRow(row);
    if (!product)
        return;
    const Json& json = *product;
    const int productId = invoice_json::integer(json, "id");
    m_sheet.setProduct(m_productLine, productId, index->description(row), json);
    const int line = m_productLine;
    m_products->hide();
    // The new product may bring other units and a domestic option, which need new widgets. The
    // price is requested afterwards and arrives later through refresh().
    rebuildRows();
    priceNewLine(line);
}

// Fetches the unit prices of one new line and hands them, or an error text, to the sheet. The
// request values are gathered up front and copied into the coroutine, because this function
// returns before the answer comes.
void EditLinesDialog::priceNewLine(int line)
{
    const auto& bundle = m_container.read(decryptionEntityProvider).state();
    const EditLine& target = m_sheet.lines()[std::size_t(line)];
    const int productId = target.productId;
    // Without a key no request is made. The line still gets an answer, with no prices and a
    // reason, so it does not wait for one that will not come.
    if (!bundle || bundle->excel_decryption_key.isEmpty()) {
        m_sheet.setUnitPrices(line, productId, std::nullopt, QStringLiteral("Prices are not available in this session."));
        refresh();
        scheduleTax();
        return;
    }
    // The order's weight sizes the price bracket, as the server prices it.
    InvoiceDecimal weight = 0;
    // Sums the placed lines that are not cancelled, counting an unknown weight as zero. New lines,
    // the one being priced included, are left out.
    for (int i = 0; i < int(m_sheet.lines().size()); ++i)
        if (!m_sheet.lines()[std::size_t(i)].isNew && !m_sheet.lines()[std::size_t(i)].cancelled)
            weight += m_sheet.lineWeight(i).value_or(0);
    // Weights are fixed-point numbers scaled by kInvoiceDecimalOne. Dividing by it and rounding
    // gives whole units, so a sum of 1234.5 is sent as 1235.
    const int orderSize = int(std::llround(double(weight) / double(kInvoiceDecimalOne)));
    const QString key = bundle->excel_decryption_key;
    const ApiClient client = m_container.read(apiClientProvider);
    const Json items = Json::array({Json{{"po_line", target.poLine}, {"product_id", productId}}});
    const QString po = m_sheet.poNumber();
    const QString zip = m_zip.isEmpty() ? QStringLiteral("00000") : m_zip;
    const QString buyerId = m_sheet.buyerId();
    SplitInvoiceService* service = &m_service;
    QPointer<EditLinesDialog> self(this);
    launch(QStringLiteral("[EditLines] price"),
           [self, service, client, key, items, orderSize, po, zip, buyerId, line, productId]() -> QCoro::Task<void> {
        std::optional<EditLinePrices> prices;
        QString error;
        if (!self)
            co_return;
        try {
            // The buyer's spread, read once per dialog.
            if (!self->m_spread) {
                // Stored only after the read succeeds, so a failed attempt leaves m_spread unset
                // and the next chosen product tries again. An order without a buyer id keeps the
                // default spread and sends no request for it.
                InvoiceBuyerSpread spread;
                if (!buyerId.isEmpty())
                    spread = co_await service->getBuyerSpread(buyerId);
                if (!self)
                    co_return;
                self->m_spread = spread;
            }
            const InvoiceBuyerSpread spread = *self->m_spread;
            // A new line takes the buyer's spread, never a placed line's own rates.
            const EditLineSpread multipliers =
                editLineSpreadMultipliers(spread.buyerSpreadRate, spread.isBuyerSpread, false, false, std::nullopt,
                                          std::nullopt, false, spread.sellerSpreadRate);
            const SupabasePricingGateway gateway(client);
            const std::vector<Json> rows = co_await gateway.fetchPoPrices(key, items, orderSize, po, zip);
            // Only one item was asked for. Rows with no prices are skipped, and if several carry
            // some, the last one counts. If none does, the error below is set.
            for (const Json& row : rows) {
                const Json answer = row.value("prices", Json::object());
                if (answer.is_object() && !answer.empty())
                    prices = editLineSpreadPrices(answer, multipliers);
            }
            if (!prices)
                error = QStringLiteral("No price came back for this product.");
        } catch (...) {
            error = adminFailureMessage(std::current_exception());
        }
        if (!self)
            co_return;
        // The product id goes back with the line index because the user can pick another product
        // for the line during the wait, and the answer belongs to the product it was asked for.
        self->m_sheet.setUnitPrices(line, productId, prices, error);
        self->refresh();
        self->scheduleTax();
    });
}

// Tax-exempt orders never start the timer, so they send no tax request. For the others, each call
// restarts the 250 ms wait.
void EditLinesDialog::scheduleTax()
{
    if (!m_sheet.isTaxExempt())
        m_taxTimer->start();
}

void EditLinesDialog::runTax()
{
    QPointer<EditLinesDialog> self(this);
    SplitInvoiceService* service = &m_service;
    // The revision is read together with the amounts and returned with the answer, so a reply can
    // be tied to the state of the sheet it was computed for, even if the user has typed since.
    const int revision = m_sheet.revision();
    const qint64 material = m_sheet.totals().buyerExtCents;
    const QStringList cart = m_sheet.taxCartExtendeds();
    const QString po = m_sheet.poNumber();
    const QString buyer = m_sheet.buyerId();
    const SplitInvoiceAddress shipping = m_shipping;
    launch(QStringLiteral("[EditLines] sales tax"),
           [self, service, revision, cart, material, po, buyer, shipping]() -> QCoro::Task<void> {
        const SplitInvoiceService::SalesTaxOutcome tax =
            co_await service->trySalesTax(po, buyer, revision, cart, material, shipping);
        if (!self)
            co_return;
        // This tests whether an amount came back, not its size, so a tax of zero cents is applied
        // like any other.
        if (tax.cents)
            self->m_sheet.applySalesTax(revision, *tax.cents);
        else
            self->m_sheet.failSalesTax(revision, tax.error);
        self->refresh();
    });
}

// Sends the lines and closes the dialog whether the server accepts them or not. A failure is
// reported through the result rather than thrown, so the caller learns of it after the dialog has
// closed.
QCoro::Task<void> EditLinesDialog::save()
{
    if (m_saving || !m_sheet.saveProblem().isEmpty())
        co_return;
    QPointer<EditLinesDialog> self(this);
    SplitInvoiceService* service = &m_service;
    // The flag is set before refresh(), which then takes the handler off the Save button. With the
    // check at the top, this keeps a second press from sending the lines twice.
    m_saving = true;
    refresh();
    SendInvoiceEmailResult result;
    try {
        const QString message = co_await service->saveOrderLines(m_sheet.poNumber(), m_sheet.isEdit(), m_sheet.saveBody());
        // This catch order matters: the API error carries its own message, and the catch-all after
        // it would otherwise swallow that and add the general wording.
        result = SendInvoiceEmailMessage{message};
    } catch (const InvoicingApiError& e) {
        result = SendInvoiceEmailFailure{e.message()};
    } catch (...) {
        result = SendInvoiceEmailFailure{QStringLiteral("Could not save the order lines. ") +
                                         adminFailureMessage(std::current_exception())};
    }
    if (!self)
        co_return;
    m_saving = false;
    // The result has to be in place before the dialog is answered, because showEditLinesDialog()
    // reads it as soon as the dialog finishes.
    m_result = result;
    answerWith(0);
}

// Opens the dialog and waits until it finishes. Cancelling before a save has finished leaves the
// result empty, so the caller can tell it from a save that failed. The order row is taken by value
// so that it lives in the coroutine across the wait.
QCoro::Task<std::optional<SendInvoiceEmailResult>> showEditLinesDialog(QWidget* context, ProviderContainer& container,
                                                                       Json orderItem, bool isEdit)
{
    QPointer<EditLinesDialog> dialog = new EditLinesDialog(context, container, orderItem, isEdit);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<SendInvoiceEmailResult> result;
    // The dialog can be destroyed while this waits, for instance together with its parent, and
    // then the answer is empty. Otherwise it is deleted through the event loop, since this code
    // may be resumed from the dialog's own finished signal.
    if (dialog) {
        result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}

} // namespace ferrolyn
