#pragma once

// A copy of a freshly seeded data folder, kept in a cache folder and copied
// into the next new data folder seeded the same way: seeding costs seconds
// (most of a start under the sanitizers), a copy milliseconds. The folder's
// keys are not part of it; each copy gets keys of its own.

#include <QDir>
#include <QString>

#include <optional>

namespace ferrolyn::devbackend {

struct BackendSettings;

class SeedTemplate {
public:
    // The cache folder FERROLYN_DEV_SEED_CACHE names; none (no template) when unset.
    static SeedTemplate fromEnvironment(const BackendSettings& settings);
    // `cacheRoot` empty: no template. `key` names the seed's inputs.
    SeedTemplate(QString cacheRoot, QString key);

    bool enabled() const { return !m_root.isEmpty(); }
    // Copies the template into the new, empty `dataDir` and returns when it
    // was seeded (seconds since the epoch); nothing (and nothing copied) when
    // there is none.
    std::optional<qint64> copyInto(const QDir& dataDir) const;
    // Keeps a copy of `dataDir`, seeded at `seededAt` (its databases
    // checkpointed), unless a template with this key exists; a failure only
    // means no template.
    void publishFrom(const QDir& dataDir, qint64 seededAt) const;

    // The key of a seed by `settings` with this program at this time: the
    // same build and seed options within ten minutes share a template (the
    // seed dates its rows from the current time).
    static QString keyFor(const BackendSettings& settings);

private:
    QString m_root;
    QString m_key;
};

} // namespace ferrolyn::devbackend
