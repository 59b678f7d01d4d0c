/*
 * Joins text runs into phrases in two steps: runs are gathered into lines by their vertical
 * centres, then each line is sorted by left edge and cut at its wide gaps. The cut-off is worked
 * out per line, so that sort must come first: both the threshold and the cuts measure gaps between
 * list neighbours.
 */
#include "features/bom_pdf_extractor/services/pdf_text_coalescing.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

double centre(const RawTextFragment& f)
{
    return (f.top + f.bottom) / 2;
}

double height(const RawTextFragment& f)
{
    return f.top - f.bottom;
}

double gap(const RawTextFragment& a, const RawTextFragment& b)
{
    return b.left - a.right;
}

// The list must not be empty, since an even size reads `values[m - 1]`; the caller passes at least
// one gap.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

CoalescedFragment mergeRun(const QList<RawTextFragment>& run)
{
    CoalescedFragment c;
    c.left = run.first().left;
    c.bottom = run.first().bottom;
    c.right = run.first().right;
    c.top = run.first().top;
    for (const RawTextFragment& f : run) {
        // No blank is put between runs: a space in a phrase comes only from the runs' own text.
        c.text += f.text;
        c.left = std::min(c.left, f.left);
        c.bottom = std::min(c.bottom, f.bottom);
        c.right = std::max(c.right, f.right);
        c.top = std::max(c.top, f.top);
    }
    c.fragments = run;
    return c;
}

QList<CoalescedFragment> mergeLineIntoPhrases(const QList<RawTextFragment>& line)
{
    const double threshold = bom_detail::adaptiveGapThreshold(line);
    QList<CoalescedFragment> phrases;
    QList<RawTextFragment> run{line.first()};
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (gap(run.last(), line[i]) > threshold) {
            phrases.append(mergeRun(run));
            run.clear();
        }
        run.append(line[i]);
    }
    phrases.append(mergeRun(run));
    return phrases;
}

} // namespace

namespace bom_detail {

QList<QList<RawTextFragment>> groupIntoLines(const QList<RawTextFragment>& fragments)
{
    QList<RawTextFragment> sorted = fragments;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RawTextFragment& a, const RawTextFragment& b) { return centre(a) < centre(b); });
    QList<QList<RawTextFragment>> lines;
    for (const RawTextFragment& f : sorted) {
        if (!lines.isEmpty()) {
            QList<RawTextFragment>& last = lines.last();
            double sum = 0;
            for (const RawTextFragment& g : last)
                sum += centre(g);
            // Centres arrive in ascending order, so only the newest line can take the run. With
            // height 10, centres 100 and 104 join (4 <= 5) and average 102; a centre of 107 still
            // joins, 108 starts a new line.
            if (std::abs(centre(f) - sum / last.size()) <= 0.5 * height(f)) {
                last.append(f);
                continue;
            }
        }
        lines.append(QList<RawTextFragment>{f});
    }
    return lines;
}

double adaptiveGapThreshold(const QList<RawTextFragment>& line)
{
    double sum = 0;
    for (const RawTextFragment& f : line)
        sum += height(f);
    const double heightPart = 0.75 * sum / line.size();
    if (line.size() < 2)
        return heightPart;
    QList<double> gaps;
    for (qsizetype i = 1; i < line.size(); ++i)
        gaps.append(gap(line[i - 1], line[i]));
    // Heights of 10 with gaps 1, 1, 20 give max(7.5, 2.5), so the 20 splits. Evenly spaced gaps of
    // 8 give 20 and stay together.
    return std::max(heightPart, 2.5 * median(gaps));
}

} // namespace bom_detail

QList<CoalescedFragment> coalesceFragmentsIntoPhrases(const QList<RawTextFragment>& fragments)
{
    QList<CoalescedFragment> out;
    if (fragments.isEmpty())
        return out;
    for (QList<RawTextFragment> line : bom_detail::groupIntoLines(fragments)) {
        std::stable_sort(line.begin(), line.end(),
                         [](const RawTextFragment& a, const RawTextFragment& b) { return a.left < b.left; });
        out.append(mergeLineIntoPhrases(line));
    }
    return out;
}

} // namespace ferrolyn
