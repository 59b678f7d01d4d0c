#pragma once

// A transparent vertical scroll area that asks for its content's own size:
// a layout places it at the content's natural height, and it scrolls only
// where less room is given. Its minimum width is the content's, its minimum
// height 0.

#include <QScrollArea>

namespace ferrolyn {

class ContentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ContentScrollArea(QWidget* content, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A content that asks for another size passes the request on.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ferrolyn
