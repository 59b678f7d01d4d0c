// The row normaliser against a plain reference of its rules (edit the row
// member by member: copy, overwrite, erase), on seed catalogue rows and on
// rows where the rules interact: a member erased by one rule and read by
// the next, targets that already exist, lower-case and non-ASCII keys,
// dropdown texts with odd spacing or non-ASCII letters.

#include "core/encryption/crypto_routines.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "seed/seed_data.h"

#include <QtTest>

#include <zlib.h>

using namespace ferrolyn;

namespace {

// Goes through QString so that letters beyond ASCII are lowered too: É becomes é.
std::string lowered(const std::string& key) { return toStd(fromStd(key).toLower()); }

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A key that an earlier rule erased reads as null instead of failing. The value comes back as a
// copy, so adding a member to the row cannot disturb it.
Json getOrNull(const Json& row, const std::string& key)
{
    const auto it = row.find(key);
    return it == row.end() ? Json() : *it;
}

// Applies the rules one by one on its own copy of the row. The three key rules are separate ifs,
// not alternatives, so one key can meet them all, in this order.
Json referenceNormalised(Json row)
{
    // The keys are listed first because the loop adds and erases members, which would upset a
    // running iteration. Members newly added by a rule are not visited themselves.
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys.push_back(it.key());
    for (const std::string& key : keys) {
        const std::string lower = lowered(key);
        // The original pricing key stays beside its copy. The ea test is a plain substring search,
        // so Neutral_Pricing_Each would also give neutral_pricing_pc.
        if (has(lower, "neutral_pricing_"))
            row[has(lower, "ea") ? std::string("neutral_pricing_pc") : lower] = getOrNull(row, key);
        if (has(lower, "order_increment_")) {
            // A lower-case key without ea, such as order_increment_ft, is its own target; erasing
            // it then would lose the value.
            const std::string target = has(lower, "ea") ? std::string("order_increment_pc") : lower;
            row[target] = getOrNull(row, key);
            if (target != key)
                row.erase(key);
        }
        // This reads the key after the increment rule may have erased it: Order_Increment_EA_BDL
        // with 5 leaves order_increment_pc 5 and pc_bdl null.
        if (has(lower, "_bdl")) {
            const std::string target = has(lower, "ea") ? std::string("pc_bdl") : lower;
            row[target] = getOrNull(row, key);
            if (target != key)
                row.erase(key);
        }
    }
    for (const char* key : {"QUM_Dropdown_Options", "PUM_Dropdown_Options"}) {
        const auto it = row.find(key);
        if (it != row.end() && it->is_string()) {
            QStringList parts = fromStd(it->get<std::string>()).split(QLatin1Char(','));
            for (QString& part : parts)
                part = part.trimmed().toLower();
            QString joined = parts.join(QLatin1Char(','));
            // The search runs over the joined text and takes the first hit, so "FT, EA, EA"
            // becomes ft,ea,ea and then ft,pc,ea.
            const qsizetype at = joined.indexOf(QLatin1String("ea"));
            if (at >= 0)
                joined.replace(at, 2, QStringLiteral("pc"));
            *it = toStd(joined);
        }
    }
    return row;
}

Json rowOf(const char* text) { return Json::parse(text); }

} // namespace

class TestCatalogueNormaliser : public QObject {
    Q_OBJECT

private slots:
    void seedRowsMatchTheReference()
    {
        const Json rows = devbackend::catalogueRows(400, 3);
        for (const Json& row : rows) {
            const Json got = normalizeProductRow(row);
            const Json expected = referenceNormalised(row);
            // Comparing the dumped text makes the order of the members count as well as their
            // values.
            if (got.dump() != expected.dump())
                QFAIL(qPrintable(QStringLiteral("row %1 differs:\n%2\n%3")
                                     .arg(fromStd(row.dump()), fromStd(got.dump()), fromStd(expected.dump()))));
        }
    }

    // The whole download chain on a seed catalogue: the rows it opens and
    // normalises are nlohmann's rows of the text, normalised by the reference.
    void openedCatalogueMatchesTheReference()
    {
        const Json rows = devbackend::catalogueRows(1500, 5);
        const std::string text = rows.dump();
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        QByteArray packed(static_cast<qsizetype>(size), Qt::Uninitialized);
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                           reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 6),
                 Z_OK);
        // compressBound gives an upper limit and compress2 the real size; the tail beyond it is
        // uninitialised and must not be encoded.
        packed.truncate(static_cast<qsizetype>(size));
        const QString key = QStringLiteral("normaliser-test-key");
        const QString sealed = encryptDataZeroIv(QString::fromLatin1(packed.toBase64()), key);

        const OpenedCatalogue opened = openCatalogue(sealed, key, CatalogueForm::normalised);
        const OpenedCatalogue raw = openCatalogue(sealed, key, CatalogueForm::raw);
        const Json expectedRows = Json::parse(text);
        QCOMPARE(opened.rows->size(), expectedRows.size());
        QCOMPARE(raw.rows->size(), expectedRows.size());
        for (std::size_t i = 0; i < expectedRows.size(); ++i) {
            QVERIFY((*raw.rows)[i].toJson().dump() == expectedRows[i].dump());
            QVERIFY((*opened.rows)[i].toJson().dump() == referenceNormalised(expectedRows[i]).dump());
        }
        // Rows that share an id have one entry between them, so equal sizes mean that each seed
        // row has an id of its own.
        QCOMPARE(opened.mapping.size(), qsizetype(expectedRows.size()));
    }

    void interactingRulesMatchTheReference_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("erased by one rule, read by the next")
            << QByteArray("{\"a\":1,\"Order_Increment_EA_BDL\":5,\"z\":2}");
        // Ends as one lower-case key holding null: the increment rule stores 7 there and erases
        // the source, then the bundle rule reads the missing source and overwrites the 7.
        QTest::newRow("all three rules on one key") << QByteArray("{\"Neutral_Pricing_Order_Increment_X_BDL\":7}");
        QTest::newRow("target exists before and after")
            << QByteArray("{\"pc_bdl\":1,\"EA_BDL\":2,\"order_increment_pc\":3,\"Order_Increment_EA\":4,\"neutral_pricing_pc\":0}");
        QTest::newRow("already lower case") << QByteArray("{\"order_increment_ft\":1,\"ft_bdl\":2,\"neutral_pricing_lb\":3}");
        // The later key wins: order_increment_pc ends as 2 and neutral_pricing_pc as 4, with both
        // pricing sources kept.
        QTest::newRow("two keys onto one target")
            << QByteArray("{\"Order_Increment_EA\":1,\"ORDER_INCREMENT_Ea\":2,\"Neutral_Pricing_EA\":3,\"neutral_pricing_ea\":4}");
        // The first key lowers to order_increment_éa; éa is not ea, so it does not become pc.
        QTest::newRow("non-ASCII key") << QByteArray("{\"Order_Increment_\xc3\x89\x41\":1,\"Ft_Bdl\xc3\xa9\":2}");
        // Empty parts survive: the first text becomes ft,pc,,lb.
        QTest::newRow("dropdown spacing and case")
            << QByteArray("{\"QUM_Dropdown_Options\":\" Ft ,\\tEA,, lb \\n\",\"PUM_Dropdown_Options\":\"CWT\"}");
        QTest::newRow("dropdown non-ASCII") << QByteArray("{\"QUM_Dropdown_Options\":\"\xc3\x89\x41, EA\"}");
        QTest::newRow("dropdown not text") << QByteArray("{\"QUM_Dropdown_Options\":[\"EA\"],\"PUM_Dropdown_Options\":null}");
        QTest::newRow("nothing to do") << QByteArray("{\"id\":1,\"name\":\"Plate\"}");
        QTest::newRow("null values") << QByteArray("{\"Neutral_Pricing_EA\":null,\"EA_BDL\":null}");
    }
    void interactingRulesMatchTheReference()
    {
        QFETCH(QByteArray, row);
        const Json input = Json::parse(row.toStdString());
        QCOMPARE(QByteArray::fromStdString(normalizeProductRow(input).dump()),
                 QByteArray::fromStdString(referenceNormalised(input).dump()));
    }

    void nonObjectRowsAreLeftAlone()
    {
        QCOMPARE(QByteArray::fromStdString(normalizeProductRow(rowOf("[1,2]")).dump()), QByteArray("[1,2]"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCatalogueNormaliser)
#include "tst_catalogue_normaliser.moc"
