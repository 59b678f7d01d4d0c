#pragma once

// Where the app may write: its support folder and the temporary folder.

#include <QString>

namespace ferrolyn {

class AppPaths {
public:
    // Platform defaults (the app data location and the system temp folder).
    static AppPaths standard();
    // Both folders under `root`; for tests.
    static AppPaths under(const QString& root);

    AppPaths(QString supportDir, QString tempDir);

    const QString& supportDir() const { return m_supportDir; }
    const QString& tempDir() const { return m_tempDir; }

    // `name` joined to the support folder with the platform's separator.
    // Throws std::invalid_argument for a name that would leave the folder.
    QString supportFile(const QString& name) const;
    QString tempFile(const QString& name) const;

    // Creates the folders if missing; false when that fails.
    bool ensureExists() const;

private:
    QString m_supportDir;
    QString m_tempDir;
};

} // namespace ferrolyn
