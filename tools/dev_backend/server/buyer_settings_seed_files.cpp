/*
 * Stores the PDFs of the settings buyer's documents and then the records that point at them. One
 * helper turns an object name into its URL, and the same name goes to writeObject and to that
 * helper, so record and file agree. The W-9 link goes into a settings document that must already
 * be in the meta table, while the certificate list is built here and handed over in one call.
 */
#include "server/buyer_settings_seed_files.h"

#include "seed/buyer_settings_seed.h"
#include "server/backend.h"
#include "server/pdf_writer.h"
#include "server/storage_objects.h"

#include <QDate>

namespace ferrolyn::devbackend {


void seedSettingsBuyerFiles(Store& store, const QDir& dataDir, const DemoAccount& account, qint64 userId)
{
    // Accounts other than the settings buyer leave without writing a file or a record.
    if (!isSettingsBuyer(account))
        return;
    const QString bucket = QStringLiteral("velk-uploads");
    const QString folder = account.tenant + QLatin1Char('/') + QString::number(userId);
    const auto publicUrl = [&bucket](const QString& name) {
        return QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/') + name;
    };
    const QString pdf = QStringLiteral("application/pdf");

    // The W-9 the company names, stored where the document says.
    const QString w9 = folder + QStringLiteral("/w9/seed-w9.pdf");
    writeObject(store, dataDir, bucket, w9, exportPdf(Json{{"document", "Form W-9"}, {"name", "Bulk Steel Works"}}, Json::array()),
                pdf, userId);
    const QString key = QStringLiteral("buyer_settings:") + QString::number(userId);
    // Parsing with exceptions off turns missing or broken text into a discarded value, which
    // is_object() refuses. The link is then left out, though the PDF stays stored, so the settings
    // have to be seeded before this runs.
    Json stored = Json::parse(store.meta(key).toStdString(), nullptr, false);
    if (stored.is_object() && stored["company"].is_object()) {
        stored["company"]["w9_pdf_url"] = toStd(publicUrl(w9));
        store.setMeta(key, QString::fromUtf8(dumpJson(stored)));
    }

    struct Certificate {
        const char* state;
        const char* status;
        QString expiry;
        bool deletable;
    };
    const QString nextYear = QDate::currentDate().addYears(1).toString(QStringLiteral("MM/dd/yyyy"));
    const Certificate certificates[] = {
        {"IN", "Approved", QStringLiteral("never_expires"), true},
        {"OH", "Approved", nextYear, true},
        {"TX", "Pending", nextYear, true},
        {"KY", "Rejected", nextYear, false},
    };
    Json list = Json::array();
    for (const Certificate& c : certificates) {
        // E-mail and state code together feed the id, so the rows differ by state. The same id
        // names the PDF and the list entry.
        const QString id = settingsBuyerStableId(account.email + QStringLiteral(":certificate:") + QLatin1String(c.state));
        const QString name = folder + QStringLiteral("/resale-certificates/resalecert-") + id + QStringLiteral(".pdf");
        writeObject(store, dataDir, bucket, name,
                    exportPdf(Json{{"document", "Resale Certificate"}, {"state", c.state}}, Json::array()), pdf, userId);
        list.push_back(Json{{"id", toStd(id)},
                            {"file_name", toStd(QStringLiteral("resale-%1.pdf").arg(QString::fromLatin1(c.state).toLower()))},
                            {"cerificate_url_s3", toStd(publicUrl(name))},
                            {"state_id", Json::array({stateIdForCode(std::string(c.state))})},
                            {"state_code", Json::array({c.state})},
                            {"expiration_date", toStd(c.expiry)},
                            {"status", c.status},
                            {"is_deletable", c.deletable ? 1 : 0}});
    }
    setUserList(store, kResaleCertificateList, userId, list);
}

} // namespace ferrolyn::devbackend
