#pragma once

// The gallery's pages: each builds one window of kit components and lists the
// screenshots to take of it (an action to run first, then a file suffix).

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;

namespace ferrolyn::gallery {

struct Shot {
    QString suffix;                  // appended to the output name ("" = the name itself)
    std::function<void()> before;    // run before the grab; may open menus
    std::function<QWidget*()> what;  // what to grab; the page window when absent
    std::function<void()> after;     // run after the grab
};

struct Page {
    QString name;
    std::unique_ptr<QWidget> window;
    std::vector<Shot> shots;
};

using PageBuilder = std::function<Page(int width)>;

// Name and builder of every page, in order.
const std::vector<std::pair<QString, PageBuilder>>& pages();

// Grid of captioned cells: `columns` caption/widget pairs per row.
class CaptionGrid {
public:
    CaptionGrid(QWidget* window, int columns);
    void add(const QString& caption, QWidget* widget);
    void finish();

private:
    QWidget* m_window;
    QGridLayout* m_grid;
    int m_columns;
    int m_index = 0;
};

} // namespace ferrolyn::gallery
