#pragma once

// The upload dialog's player as if its media played: a frame arrives in its
// sink, then it reports ready and its first play.

#include "ui/desktop/admin/video/admin_video_dialog.h"

#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace ferrolyn::test {

inline void playAdminClipWithFrame(AdminVideoClipPlayer* player, quint32 colour = 0xff3366cc)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(64, 36), QVideoFrameFormat::Format_BGRX8888));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < 36; ++y)
        std::fill_n(reinterpret_cast<quint32*>(frame.bits(0) + y * frame.bytesPerLine(0)), 64, colour);
    frame.unmap();
    player->videoSink()->setVideoFrame(frame);
    emit player->ready();
    emit player->firstPlay();
}

} // namespace ferrolyn::test
