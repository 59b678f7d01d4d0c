#pragma once
// Merges the text runs of a PDF page into phrases: runs that share a line and
// lie close together become one phrase.
#include <QList>
#include <QString>

namespace ferrolyn {

// One run as the PDF engine reports it; PDF page space, y upward (top >= bottom).
struct RawTextFragment {
    QString text;
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    friend bool operator==(const RawTextFragment&, const RawTextFragment&) = default;
};

struct CoalescedFragment {
    QString text;
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
    QList<RawTextFragment> fragments; // left to right
};

QList<CoalescedFragment> coalesceFragmentsIntoPhrases(const QList<RawTextFragment>& fragments);

namespace bom_detail {
// Lines in the order they were started (bottom of the page upward).
QList<QList<RawTextFragment>> groupIntoLines(const QList<RawTextFragment>& fragments);
// The largest gap that still joins two neighbours of a line (sorted by left).
double adaptiveGapThreshold(const QList<RawTextFragment>& line);
} // namespace bom_detail

} // namespace ferrolyn
