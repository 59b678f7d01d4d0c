#pragma once

// The United States drawn by state, each filled by its certificate status:
// the lower 48 in an Albers equal-area conic fitted to the box, Alaska and
// Hawaii in insets of their own. Display only.

#include "core/utils/json.h"

#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <vector>

namespace ferrolyn {

enum class UsStateStatus { none, active, expired };

struct UsRawState {
    QString id;
    std::vector<std::vector<QPointF>> rings; // x longitude, y latitude
};

struct UsProjectedState {
    QString id;
    QPainterPath path;
    QPointF labelCentre;
};

class UsMapGeometry {
public:
    // Throws std::runtime_error on a value of the wrong JSON kind.
    static std::shared_ptr<const UsMapGeometry> fromJson(const Json& collection);
    // The shipped outlines, read once per process; null when unreadable.
    static std::shared_ptr<const UsMapGeometry> load();

    const std::vector<UsRawState>& states() const { return m_states; }
    // Lower 48 first, then Alaska, then Hawaii.
    std::vector<UsProjectedState> projectInto(const QSizeF& size) const;

private:
    std::vector<UsRawState> m_states;
};

QColor usStateFill(UsStateStatus status);

class UsStateMap : public QWidget {
    Q_OBJECT
public:
    explicit UsStateMap(QWidget* parent = nullptr);
    void setStatuses(QHash<QString, UsStateStatus> statuses);
    const QHash<QString, UsStateStatus>& statuses() const { return m_statuses; }
    QSize sizeHint() const override { return QSize(480, 320); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const UsMapGeometry> m_geometry;
    QHash<QString, UsStateStatus> m_statuses;
};

} // namespace ferrolyn
