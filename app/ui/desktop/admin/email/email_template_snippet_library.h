#pragma once

// The "SNIPPETS" column beside the HTML source: one row per ready-made
// snippet, whose add button hands the snippet's code to `insert`.

#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace ferrolyn {

class ScaleBinding;

class EmailTemplateSnippetLibrary : public QWidget {
    Q_OBJECT
public:
    explicit EmailTemplateSnippetLibrary(std::function<void(const QString& code)> insert, QWidget* parent = nullptr);

    // The insert button of the snippet at `index` (list order).
    QToolButton* insertButton(int index) const;
    int count() const;

private:
    void restyle();

    std::function<void(const QString&)> m_insert;
    QLabel* m_heading = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::vector<QHBoxLayout*> m_rowLayouts;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
