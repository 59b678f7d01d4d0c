#pragma once

// The input for a list of e-mail addresses: each committed address becomes a
// pill in a wrapping row, followed by a small entry field for the next one.
// Pills can be edited in place or removed; the whole list is reported after
// every change.

#include "ui/desktop/common/email_tag_list.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace ferrolyn {

class FocusHandle;
class KitLineEdit;
class TextController;

// White 14 "Inter", letter spacing 0.56, line height 1.0.
TextStyle multiEmailPillLabelStyle();

struct EmailTagInputInputs {
    double width = 400;
    double minHeight = 40;
    double maxHeight = 80;
    int maxEmails = -1;
    QStringList initialEmails;
    std::function<void(const QStringList&)> onChanged;
    QString hintText;
    QString semanticLabel;
    FocusHandle* focus = nullptr; // the caller's; the input makes its own when absent
    bool disabled = false;
    bool hasError = false;
};

class EmailTagInput : public QWidget {
    Q_OBJECT
public:
    explicit EmailTagInput(EmailTagInputInputs inputs, QWidget* parent = nullptr);
    ~EmailTagInput() override;

    // New inputs: the list, the pill being edited and the typed text stay.
    void setInputs(EmailTagInputInputs inputs);
    const EmailTagInputInputs& inputs() const { return m_in; }

    QStringList emails() const { return m_list.emails(); }
    std::optional<int> editingIndex() const { return m_editingIndex; }
    KitLineEdit* entry() const { return m_entry; }
    KitLineEdit* pillEditor() const { return m_editor; }
    FocusHandle* entryFocus() const { return m_focus; }
    bool chromeFocused() const;

    // Widget-coordinate boxes for the pills (address and × target), empty when not shown.
    QRect pillLabelRect(int index) const;
    QRect pillRemoveRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Content;

    void commitEntry(std::optional<QString> text = std::nullopt);
    void onEntryEdited(const QString& text);
    void editAt(int index);
    void commitEdit();
    void removeAt(int index);
    void report();
    void rebuild();
    void relayout();
    bool onEntryKey(QKeyEvent* event);

    EmailTagInputInputs m_in;
    EmailTagList m_list;
    TextController* m_entryCtrl;
    TextController* m_editCtrl;
    QPointer<FocusHandle> m_focus;
    bool m_ownsFocus = false;
    FocusHandle* m_editFocus;
    std::optional<int> m_editingIndex;
    QScrollArea* m_scroll;
    Content* m_content;
    KitLineEdit* m_entry;
    KitLineEdit* m_editor;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
