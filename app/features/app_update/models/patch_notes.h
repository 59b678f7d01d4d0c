#pragma once

// Release notes of a code-push patch, and notes text split into display lines.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct NoteLine {
    QString text;
    bool bullet = false;
    bool blank = false;

    bool operator==(const NoteLine&) const = default;
};

struct PatchNotes {
    int patchNumber = 0;
    QString notes;          // trimmed, never blank
    QString releaseVersion; // "1.4.0+27"; empty when the file names none

    bool operator==(const PatchNotes&) const = default;

    // None for anything but an object with an integer "patch_number", a
    // non-blank text "notes" and an optional text (or null) "release_version".
    static std::optional<PatchNotes> tryParse(const QByteArray& body);

    // Lines for display: bullets for "- " and "* " items, single blank lines
    // between blocks, none at the start or the end.
    static std::vector<NoteLine> parseLines(const QString& text);
};

} // namespace ferrolyn
