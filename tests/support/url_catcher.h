#pragma once

// Stands in for the system's URL handler: keeps the addresses the app hands
// to it (register with QDesktopServices::setUrlHandler(scheme, catcher, "open")).

#include <QList>
#include <QObject>
#include <QUrl>

namespace ferrolyn::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

} // namespace ferrolyn::test
