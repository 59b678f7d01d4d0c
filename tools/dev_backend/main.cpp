// ferrolyn-dev-backend: the local development backend on 127.0.0.1.

#include "seed/pricing_workbook_seed.h"
#include "server/backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace ferrolyn::devbackend;

// Parses the options, then either writes the workbook and exits or fills BackendSettings and runs
// the server. Checks run in order and stop at the first bad value. The exit code is 2 for a value
// rejected here, 1 for a failure while writing, starting or running, and otherwise what the event
// loop returns.
int main(int argc, char** argv)
{
#ifdef Q_OS_UNIX
    // Everything the backend writes (data folder, database, uploads) is the owner's only.
    ::umask(077);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ferrolyn-dev-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local development backend for Ferrolyn."));
    parser.addHelpOption();
    // Defaults are given as text and pass through the same conversion and range checks as typed
    // values, so a changed default must still satisfy the check further down.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (seeded when new)."),
                                  QStringLiteral("dir"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print only the listening line."));
    const QCommandLineOption ttl(QStringLiteral("token-ttl"), QStringLiteral("Access token lifetime in seconds."),
                                 QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption editLease(QStringLiteral("edit-lease"),
                                       QStringLiteral("Seconds an unrenewed edit-mode hold keeps an order from sellers."),
                                       QStringLiteral("seconds"), QStringLiteral("300"));
    const QCommandLineOption reuse(QStringLiteral("refresh-reuse"),
                                   QStringLiteral("Seconds a used refresh token still works (0: single use)."),
                                   QStringLiteral("seconds"), QStringLiteral("10"));
    // Has no default value here, because the fallback to the environment is chosen later by
    // whether the option was set.
    const QCommandLineOption demoPassword(
        QStringLiteral("demo-password"),
        QStringLiteral("Password of the demo accounts when the data folder is seeded"
                       " (default: $FERROLYN_DEV_DEMO_PASSWORD, else the built-in demo password)."),
        QStringLiteral("password"));
    const QCommandLineOption testFaults(QStringLiteral("test-faults"),
                                        QStringLiteral("Accept fault injections on /__dev/faults (tests only)."));
    const QCommandLineOption seedOrders(QStringLiteral("seed-orders"),
                                        QStringLiteral("Extra placed orders to seed into a new data folder (load tests)."),
                                        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption linkTtl(QStringLiteral("document-link-ttl"),
                                     QStringLiteral("Seconds a signed order-document link works."),
                                     QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption catalogueRows(QStringLiteral("catalogue-rows"),
                                           QStringLiteral("Catalogue rows of a new data folder (load tests: 50000)."),
                                           QStringLiteral("count"), QStringLiteral("6000"));
    const QCommandLineOption seedVideos(QStringLiteral("seed-videos"),
                                        QStringLiteral("Extra library videos of a new data folder (load tests: 2000)."),
                                        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption impersonationTtl(QStringLiteral("impersonation-ttl"),
                                              QStringLiteral("Longest life of an impersonated session in seconds."),
                                              QStringLiteral("seconds"), QStringLiteral("7200"));
    const QCommandLineOption externalApi(QStringLiteral("external-api"),
                                         QStringLiteral("The app-config turns the external API on."));
    const QCommandLineOption sandboxFromEnv(QStringLiteral("admin-sandbox-from-env"),
                                            QStringLiteral("The app-config sends admin sandbox calls to the sandbox backend."));
    const QCommandLineOption consoleClient(
        QStringLiteral("client"),
        QStringLiteral("The client build the demo tenant's console runs as (default: $FERROLYN_CLIENT_ID)."),
        QStringLiteral("slug"));
    const QCommandLineOption writeWorkbook(QStringLiteral("write-pricing-workbook"),
                                           QStringLiteral("Write the full-size pricing workbook to a file and exit (upload tests)."),
                                           QStringLiteral("file"));
    const QCommandLineOption heartbeatTimeout(QStringLiteral("heartbeat-timeout"),
                                              QStringLiteral("Seconds a silent realtime socket stays open."),
                                              QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption ocrDeadline(QStringLiteral("ocr-deadline"),
                                         QStringLiteral("Seconds one OCR job may take."), QStringLiteral("seconds"),
                                         QStringLiteral("120"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Append a timed line per request and realtime send to FILE."),
                                   QStringLiteral("FILE"));
    // An option missing from this list is unknown to the parser, and process() would refuse it on
    // the command line.
    parser.addOptions({trace, port, data, quiet, ttl, editLease, reuse, demoPassword, testFaults, seedOrders, linkTtl, catalogueRows,
                       seedVideos, impersonationTtl, externalApi, sandboxFromEnv, writeWorkbook, heartbeatTimeout,
                       ocrDeadline, consoleClient});
    // Ends the process itself for --help, an unknown option or a missing value, so the code below
    // sees only well-formed options. Whether a value makes sense is still to be checked.
    parser.process(app);

    // Handled before the settings are checked, so this mode needs no --data and starts no backend.
    if (parser.isSet(writeWorkbook)) {
        try {
            QFile out(parser.value(writeWorkbook));
            // Built before the file is opened: if building throws, an existing file at that path
            // has not been truncated.
            const QByteArray bytes = seededPricingWorkbook();
            // A write that takes fewer bytes than were built counts as a failure, just like a file
            // that can't be opened.
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "ferrolyn-dev-backend: cannot write %s\n", qPrintable(out.fileName()));
                return 1;
            }
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ferrolyn-dev-backend: %s\n", e.what());
            return 1;
        }
    }

    BackendSettings settings;
    // Shared by the numeric conversions below. Each one overwrites it, so it has to be tested
    // before the next conversion runs.
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // toUInt() refuses text such as "-1", and the range test catches 65536 and up. Without it the
    // cast to quint16 would turn 65536 into 0, which asks for any free port.
    if (!ok || portValue > 65535) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --port must be 0..65535\n");
        return 2;
    }
    settings.port = quint16(portValue);
    settings.tokenTtlSeconds = parser.value(ttl).toInt(&ok);
    // toInt() reports failure through ok for text, for an empty value and for numbers beyond int,
    // such as 3000000000. The field is already assigned by then, but the return keeps it from
    // reaching the Backend. The checks below follow the same pattern.
    if (!ok || settings.tokenTtlSeconds < 1) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --token-ttl must be a positive number of seconds\n");
        return 2;
    }
    settings.editLeaseSeconds = parser.value(editLease).toInt(&ok);
    if (!ok || settings.editLeaseSeconds < 1) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --edit-lease must be a positive number of seconds\n");
        return 2;
    }
    settings.refreshReuseSeconds = parser.value(reuse).toInt(&ok);
    // Zero is allowed here, unlike for the lifetimes around it, because it stands for single use.
    if (!ok || settings.refreshReuseSeconds < 0) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --refresh-reuse must be 0 or more seconds\n");
        return 2;
    }
    settings.impersonationSeconds = parser.value(impersonationTtl).toInt(&ok);
    if (!ok || settings.impersonationSeconds < 1) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --impersonation-ttl must be a positive number of seconds\n");
        return 2;
    }
    settings.realtimeHeartbeatTimeoutSeconds = parser.value(heartbeatTimeout).toInt(&ok);
    if (!ok || settings.realtimeHeartbeatTimeoutSeconds < 1) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --heartbeat-timeout must be a positive number of seconds\n");
        return 2;
    }
    settings.ocrDeadlineSeconds = parser.value(ocrDeadline).toInt(&ok);
    if (!ok || settings.ocrDeadlineSeconds < 1) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --ocr-deadline must be a positive number of seconds\n");
        return 2;
    }
    settings.externalApi = parser.isSet(externalApi);
    // The test is whether the option was given, not whether its value is empty, so an explicit
    // --client wins over the environment variable.
    settings.consoleClient = parser.isSet(consoleClient) ? parser.value(consoleClient)
                                                         : qEnvironmentVariable("FERROLYN_CLIENT_ID");
    settings.adminSandboxFromEnv = parser.isSet(sandboxFromEnv);
    settings.seedOrders = parser.value(seedOrders).toInt(&ok);
    // Zero adds no extra orders. The upper bound is inclusive, so 100000 passes and 100001 ends
    // with code 2.
    if (!ok || settings.seedOrders < 0 || settings.seedOrders > 100000) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --seed-orders must be 0..100000\n");
        return 2;
    }
    settings.seedVideos = parser.value(seedVideos).toInt(&ok);
    if (!ok || settings.seedVideos < 0 || settings.seedVideos > 20000) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --seed-videos must be 0..20000\n");
        return 2;
    }
    settings.catalogueRows = parser.value(catalogueRows).toInt(&ok);
    // The lower bound is 1, not 0 as for orders and videos, so a catalogue without rows can't be
    // requested.
    if (!ok || settings.catalogueRows < 1 || settings.catalogueRows > 200000) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --catalogue-rows must be 1..200000\n");
        return 2;
    }
    settings.documentLinkSeconds = parser.value(linkTtl).toInt(&ok);
    if (!ok || settings.documentLinkSeconds < 1) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --document-link-ttl must be a positive number of seconds\n");
        return 2;
    }
    settings.dataDir = parser.value(data);
    // value() gives an empty string when the option is absent, so this catches both a missing
    // --data and an empty one. It comes after the numeric checks, so a bad number is reported
    // first.
    if (settings.dataDir.isEmpty()) {
        std::fprintf(stderr, "ferrolyn-dev-backend: --data DIR is required\n");
        return 2;
    }
    // The command line wins over the environment. With neither set the field stays empty; the
    // built-in password named in the help text is not filled in here.
    settings.demoPassword = parser.isSet(demoPassword) ? parser.value(demoPassword)
                                                       : qEnvironmentVariable("FERROLYN_DEV_DEMO_PASSWORD");
    settings.quiet = parser.isSet(quiet);
    // Stays empty when --trace is not given, since the option has no default.
    settings.traceFile = parser.value(trace);
    settings.testFaults = parser.isSet(testFaults);
    // Set before the Backend is constructed, so messages from its constructor are filtered too.
    // The rule names no message type and so also mutes warnings in these categories; the printf
    // and stderr lines of this function don't go through logging and still appear.
    if (settings.quiet)
        QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.devbackend.*=false"));

    try {
        // Constructed inside the try block so that a constructor that throws ends in a message and
        // code 1. It lives until the event loop returns and is destroyed before app.
        Backend backend(settings);
        const quint16 bound = backend.listen();
        // A bound port of 0 means that listening failed. It can't be confused with --port 0, since
        // a successful listen reports the port really chosen.
        if (bound == 0) {
            std::fprintf(stderr, "ferrolyn-dev-backend: cannot listen on 127.0.0.1:%u\n", portValue);
            return 1;
        }
        // Prints the bound port, not the requested one: with --port 0 this line is how a caller
        // learns where to connect.
        std::printf("listening on http://127.0.0.1:%u\n", unsigned(bound));
        // Output to a pipe is normally buffered in full, so without the flush a process waiting
        // for this line could wait as long as exec() runs.
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ferrolyn-dev-backend: %s\n", e.what());
        return 1;
    }
}
