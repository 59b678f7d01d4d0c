#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>

namespace ferrolyn::devbackend {

// The outcome of one OCR job: the blocks, or the refusal to answer with.
struct OcrOutcome {
    Json blocks = Json::array();
    int status = 0; // 0: read
    QString code;
    QString message;
};

// Renders every page of `pdf` and reads it with the tesseract command (an
// argument list, no shell, its memory capped), all within `deadline`;
// `stopping` ends it early. The words come back as OCR WORD blocks with
// coordinates in fractions of the page.
OcrOutcome readPdfWithOcr(const QByteArray& pdf, const QDeadlineTimer& deadline, const std::atomic<bool>& stopping);

} // namespace ferrolyn::devbackend
