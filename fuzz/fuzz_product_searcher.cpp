// A small catalogue (up to eight rows) and a query made from the input go
// through the matcher: lines before the last are row descriptions (with "|"
// separating key columns), the last line is "shape|grade|dims|length"; every
// third row is a safe product. Every product returned must be a catalogue row, the
// confidence must stay in range, and the matcher's view without safe
// products must answer exactly as a matcher loaded with only the other rows.

#include "features/bom_pdf_extractor/services/confidence_calculator.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// "Key<k>", made once for each k.
const std::string& keyName(qsizetype k)
{
    static std::vector<std::string> names;
    while (qsizetype(names.size()) < k)
        names.push_back("Key" + std::to_string(names.size() + 1));
    return names[std::size_t(k - 1)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // At most 1 KB and eight rows: the matcher's branches need a few rows of
    // catalogue-sized text; long descriptions are the parser targets' work.
    if (size > 1024)
        return -1;
    using ferrolyn::Json;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = text.split(u'\n');
    const QStringList query = lines.takeLast().split(u'|');
    if (lines.size() > 8)
        return -1;
    // Rows go into the matchers' own form through one builder each; the
    // rows without the safe ones are only made when there is a safe one.
    std::vector<Json> all;
    all.reserve(std::size_t(lines.size()));
    int id = 0;
    for (const auto& line : lines) {
        const QStringList parts = line.split(u'|');
        Json row(Json::value_t::object);
        // Every name differs: members are appended without a lookup.
        auto& members = row.get_ref<Json::object_t&>();
        members.reserve(std::size_t(parts.size()) + 3);
        members.emplace_back("Product_ID", ++id);
        members.emplace_back("UI_Description", ferrolyn::toStd(QString(parts.first()).replace(u'~', u'\n')));
        for (qsizetype k = 1; k < parts.size(); ++k)
            members.emplace_back(keyName(k), ferrolyn::toStd(parts[k]));
        if (id % 2 == 0)
            members.emplace_back("order_increment_ft", ferrolyn::toStd(parts.last()));
        if (id % 3 == 0)
            members.emplace_back("is_safe_product_code", true);
        all.push_back(std::move(row));
    }
    const auto rows = std::make_shared<const ferrolyn::ProductRows>(all);
    std::shared_ptr<const ferrolyn::ProductRows> notSafe = rows;
    if (all.size() >= 3) {
        std::vector<Json> kept;
        for (std::size_t i = 0; i < all.size(); ++i)
            if ((i + 1) % 3 != 0)
                kept.push_back(std::move(all[i]));
        notSafe = std::make_shared<const ferrolyn::ProductRows>(kept);
    }
    auto field = [&](int i) -> std::optional<QString> {
        if (i >= query.size() || query[i].isEmpty())
            return std::nullopt;
        return query[i];
    };
    ferrolyn::ProductSearcher searcher;
    searcher.init(rows);
    const ferrolyn::SearchCriteria criteria{field(0), field(1), field(2), field(3)};
    const auto result = searcher.search(criteria);
    for (const auto& p : result.products) {
        const int pid = p["Product_ID"].get<int>();
        if (pid < 1 || pid > id)
            std::abort();
    }
    const int confidence = ferrolyn::calculateConfidence(result.products);
    if (confidence < 0 || confidence > 100)
        std::abort();

    // Without a safe row the other matcher would hold the same rows: the first one's answer stands for it.
    std::optional<ferrolyn::ProductSearcher> others;
    if (notSafe != rows) {
        others.emplace();
        others->init(notSafe);
    }
    const auto viewed = searcher.withoutSafeProducts().search(criteria);
    const auto expected = others ? others->search(criteria) : result;
    if (viewed.message != expected.message || viewed.products.size() != expected.products.size())
        std::abort();
    for (qsizetype i = 0; i < viewed.products.size(); ++i)
        if (viewed.products[i].product.dump() != expected.products[i].product.dump()
            || viewed.products[i].isExact != expected.products[i].isExact
            || viewed.products[i].product["Product_ID"].get<int>() % 3 == 0)
            std::abort();
    for (const auto& line : lines)
        (void)searcher.rowsContaining(line);
    return 0;
}
