// OCR of image PDFs: every page rendered and read by the tesseract command,
// its words returned as OCR WORD blocks.

#include "server/pdf_ocr.h"

#include <poppler-qt6.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/resource.h>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace {

constexpr int kOcrMaxPages = 50;
// The reader is most accurate on text about 30 pixels high: a scan of 200
// dpi reads far better rendered up to 400.
constexpr int kOcrDpi = 400;
// A page renders at most this many pixels along its longer side (a Letter page at 400 dpi).
constexpr double kOcrMaxPageSide = 4400;
// Address space one tesseract run may take.
constexpr rlim_t kTesseractMemoryBytes = rlim_t(1) << 30;

// Bills of materials are written in capitals, digits and the marks of sizes
// and lengths; the reader keeps to those.
const QString kOcrCharacters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'\"-/.,#&()%+:*@ ");
constexpr double kNoiseConfidence = 60;

QString withoutSpecks(const QString& word)
{
    const auto speck = [](QChar c) { return c == u'-' || c == u'.' || c == u',' || c == u'='; };
    qsizetype from = 0;
    qsizetype to = word.size();
    while (from < to && speck(word[from]))
        ++from;
    while (to > from && speck(word[to - 1]))
        --to;
    return word.mid(from, to - from);
}

Json point(double x, double y)
{
    return Json{{"X", x}, {"Y", y}};
}

// The words tesseract reads on one rendered page, as OCR WORD blocks with
// coordinates in fractions of the page.
void appendWords(Json& blocks, const QString& tsv, int pageNumber, double width, double height)
{
    const QStringList lines = tsv.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        if (f.size() < 12 || f[0] != QLatin1String("5") || f[11].trimmed().isEmpty())
            continue;
        // Specks between the columns read, at low confidence, as a lone dash
        // or dot, or as one stuck to the front or back of a word.
        QString text = f[11].trimmed();
        if (f[10].toDouble() < kNoiseConfidence)
            text = withoutSpecks(text);
        if (text.isEmpty())
            continue;
        const double left = f[6].toDouble() / width;
        const double top = f[7].toDouble() / height;
        const double w = f[8].toDouble() / width;
        const double h = f[9].toDouble() / height;
        Json block = Json::object();
        block["BlockType"] = "WORD";
        block["Id"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
        block["Page"] = pageNumber;
        block["Text"] = text;
        block["TextType"] = "PRINTED";
        block["Confidence"] = std::max(0.0, f[10].toDouble());
        block["Geometry"] = Json{{"BoundingBox", Json{{"Width", w}, {"Height", h}, {"Left", left}, {"Top", top}}},
                                 {"Polygon", Json::array({point(left, top), point(left + w, top),
                                                          point(left + w, top + h), point(left, top + h)})}};
        blocks.push_back(std::move(block));
    }
}

OcrOutcome ocrFailure(int status, const char* code, const char* message)
{
    OcrOutcome out;
    out.status = status;
    out.code = QString::fromLatin1(code);
    out.message = QString::fromLatin1(message);
    return out;
}

OcrOutcome ocrTimedOut()
{
    return ocrFailure(504, "ocr_timeout", "Reading the PDF took too long.");
}

// The resolution a page renders at: the usual one, lowered so that neither side passes the cap.
double ocrPageDpi(const QSizeF& points)
{
    const double longer = std::max(points.width(), points.height());
    if (longer <= 0)
        return kOcrDpi;
    return std::min(double(kOcrDpi), kOcrMaxPageSide * 72.0 / longer);
}

} // namespace

OcrOutcome readPdfWithOcr(const QByteArray& pdf, const QDeadlineTimer& deadline, const std::atomic<bool>& stopping)
{
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc || doc->isLocked())
        return ocrFailure(422, "unreadable_pdf", "The PDF could not be opened.");
    if (doc->numPages() > kOcrMaxPages)
        return ocrFailure(422, "too_many_pages", "The PDF has too many pages to read.");
    QTemporaryDir dir;
    if (!dir.isValid())
        return ocrFailure(503, "ocr_failed", "The PDF could not be read by OCR.");
    OcrOutcome out;
    for (int i = 0; i < doc->numPages(); ++i) {
        if (stopping)
            return ocrFailure(503, "shutting_down", "The server is stopping.");
        if (deadline.hasExpired())
            return ocrTimedOut();
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        const double dpi = page ? ocrPageDpi(page->pageSizeF()) : kOcrDpi;
        const QImage image = page ? page->renderToImage(dpi, dpi) : QImage();
        const QString png = dir.filePath(QStringLiteral("page-%1.png").arg(i + 1));
        if (image.isNull() || !image.save(png))
            return ocrFailure(422, "unreadable_pdf", "A page of the PDF could not be read.");
        if (deadline.hasExpired())
            return ocrTimedOut();
        QProcess tesseract;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        tesseract.setProcessEnvironment(env);
        tesseract.setChildProcessModifier([] {
            const rlimit limit{kTesseractMemoryBytes, kTesseractMemoryBytes};
            setrlimit(RLIMIT_AS, &limit);
        });
        // One block of rows: columns are kept apart by the boxes drawn over them.
        tesseract.start(QStringLiteral("tesseract"),
                        {png, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6"), QStringLiteral("-c"),
                         QStringLiteral("tessedit_char_whitelist=") + kOcrCharacters, QStringLiteral("tsv")});
        if (!tesseract.waitForStarted(10000))
            return ocrFailure(503, "ocr_unavailable", "OCR is not available on this server.");
        // Waited for in slices, so a stop is noticed soon.
        bool finished = false;
        while (!finished && !stopping && !deadline.hasExpired())
            finished = tesseract.waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)))
                       || tesseract.state() == QProcess::NotRunning;
        if (!finished) {
            tesseract.kill();
            tesseract.waitForFinished(5000);
            return stopping ? ocrFailure(503, "shutting_down", "The server is stopping.") : ocrTimedOut();
        }
        if (tesseract.exitStatus() != QProcess::NormalExit || tesseract.exitCode() != 0)
            return ocrFailure(503, "ocr_failed", "The PDF could not be read by OCR.");
        appendWords(out.blocks, QString::fromUtf8(tesseract.readAllStandardOutput()), i + 1, image.width(),
                    image.height());
    }
    return out;
}


} // namespace ferrolyn::devbackend
