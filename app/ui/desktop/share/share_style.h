#pragma once

// Looks the share window's parts have in common.

#include <QString>

namespace ferrolyn {

// An always visible thin scrollbar on a transparent scroll area.
inline QString shareThinScrollStyle(int minThumb)
{
    return QStringLiteral("QScrollArea { background: transparent; }"
                          "QScrollBar:vertical { background: transparent; width: 4px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: rgba(255,255,255,90); border-radius: 2px; "
                          "min-height: %1px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(minThumb);
}

} // namespace ferrolyn
