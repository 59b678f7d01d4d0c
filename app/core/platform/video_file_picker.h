#pragma once

// Picks a video file for the admin video tools.

#include <QCoroTask>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

struct PickedVideoFile {
    QString name;
    qint64 size = 0; // bytes, taken once when the file is chosen
    std::function<std::unique_ptr<QIODevice>()> openRead; // a new stream on every call
    QString path;
};

// The open-file dialog limited to "mp4", "mov", "wmv", "flv" and "avi"; none when cancelled.
QCoro::Task<std::optional<PickedVideoFile>> pickVideoFileImpl();

} // namespace ferrolyn
