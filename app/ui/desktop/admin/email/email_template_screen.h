#pragma once

// The e-mail template editor at "/admin/email-template": the top bar, the
// template picker, the block editor (palette, canvas, properties and
// variables), the source editor with its highlighter and validator, the
// preview and the HTML view, and the editor's dialogs.

#include "core/providers/provider.h"
#include "features/admin/email/email_template_actions.h"

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace ferrolyn {

class EmailTemplateCanvas;
class EmailTemplateBlockPalette;
class EmailTemplatePreviewSurface;
class EmailTemplateSnippetLibrary;
class ScaleBinding;
class ScreenRegistry;

// Indices of the templates matching `query` (lower-cased, not trimmed) by name, else by event.
std::vector<int> filterEmailTemplates(const std::vector<EmailTemplate>& templates, const QString& query);
// The suggested export file name: the name without characters files cannot hold, else "template"; ".html".
QString emailTemplateExportFileName(const QString& templateName);

// The send-test recipients typed: the valid addresses to send to, or the
// error that stops the send ("Invalid email: ..." and the others).
struct EmailSendTestRecipients {
    std::vector<QString> valid;
    std::optional<QString> error;
};
EmailSendTestRecipients readSendTestRecipients(const QString& text);

// Re-seeds a bound field only when the state holds another value, so typing
// in the middle of the text keeps the caret where it is.
void reseedLineEdit(QLineEdit* field, const QString& value);
void reseedPlainText(QPlainTextEdit* field, const QString& value);

class EmailHtmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit EmailHtmlHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};

// The source text with a gutter at its left: right-aligned line numbers in
// the hint colour and a marker beside each line with an HTML issue.
class EmailSourceTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kGutterWidth = 80;
    static constexpr int kGutterMargin = 10;

    explicit EmailSourceTextEdit(QWidget* parent = nullptr);
    QWidget* gutter() const { return m_gutter; }
    // Lines counted from 0.
    void setIssueLines(QList<int> lines);
    const QList<int>& issueLines() const { return m_issueLines; }
    // The gutter's picture: what paints it, also for tests.
    void paintGutter(QPainter& p, const QRect& area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_gutter;
    QList<int> m_issueLines;
};

class EmailTemplateSourceEditor : public QWidget {
    Q_OBJECT
public:
    EmailTemplateSourceEditor(EmailTemplateEditorController& editor, QWidget* parent = nullptr);
    EmailSourceTextEdit* textEdit() const { return m_text; }
    QListWidget* issueList() const { return m_issues; }
    void syncFromState();
    // Validates now instead of after the typing pause.
    void validateNow();

private:
    EmailTemplateEditorController& m_editor;
    EmailSourceTextEdit* m_text;
    QListWidget* m_issues;
    QTimer* m_validate;
    ListenerHandle m_listen;
};

// The preview's background: the e-mail background setting when it is a colour, else white.
QColor emailPreviewBackground(const EmailBlockSettings& settings);

// The preview: a device bar, then the e-mail on its background in a desktop
// card that fills the pane or on the screen of a phone frame that scrolls.
// The bar and the inset around the preview follow the UI scale; the box
// inside the inset (the card, or the phone's scroll box) is exactly the room
// left, and what it holds is drawn at the e-mail's own pixel size.
class EmailTemplatePreviewPane : public QWidget {
    Q_OBJECT
public:
    EmailTemplatePreviewPane(EmailTemplateEditorController& editor, QWidget* parent = nullptr);
    EmailTemplatePreviewSurface* surface() const { return m_surface; }
    QToolButton* desktopButton() const { return m_desktop; }
    QToolButton* mobileButton() const { return m_mobile; }
    QWidget* desktopCard() const { return m_card; }
    // The phone's body (391 by 828) and its screen (375 by 812).
    QWidget* phoneFrame() const;
    QWidget* phoneScreen() const;
    QScrollArea* phoneScroll() const { return m_phoneScroll; }
    // The box the e-mail is laid out in: the card's clip, or the phone's scroll box.
    QWidget* previewBox() const;
    const QColor& background() const { return m_background; }
    void refreshNow();

private:
    void applyScale();

    EmailTemplateEditorController& m_editor;
    EmailTemplatePreviewSurface* m_surface;
    QStackedWidget* m_views;
    QFrame* m_bar;
    QWidget* m_desktopPage;
    QWidget* m_phonePage;
    QWidget* m_card;
    QWidget* m_cardClip;
    QWidget* m_phone;
    QScrollArea* m_phoneScroll;
    QToolButton* m_desktop;
    QToolButton* m_mobile;
    QColor m_background = Qt::white;
    QTimer* m_debounce;
    ScaleBinding* m_scale;
    ListenerHandle m_listen;
};

class EmailTemplateScreen : public QWidget {
    Q_OBJECT
public:
    EmailTemplateScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~EmailTemplateScreen() override;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* subjectField() const { return m_subject; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* sendButton() const { return m_send; }
    QStackedWidget* content() const { return m_content; }
    QWidget* picker() const { return m_picker; }
    EmailTemplateSourceEditor* sourceEditor() const { return m_source; }
    EmailTemplateSnippetLibrary* snippetLibrary() const { return m_snippets; }
    EmailTemplatePreviewPane* previewPane() const { return m_preview; }
    // The sample-data field of a loop collection, once it was shown.
    QPlainTextEdit* collectionField(const QString& name) const;
    QPlainTextEdit* htmlView() const { return m_htmlView; }
    QPushButton* htmlCopyButton() const { return m_htmlCopy; }
    EmailTemplateCanvas* canvas() const { return m_canvas; }

    // The commands of the bar, also for tests.
    QCoro::Task<void> backToTemplates();
    QCoro::Task<void> confirmAndSave();
    QCoro::Task<void> exportTemplate();
    QCoro::Task<void> switchEditorMode(EmailTemplateEditorMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildPicker();
    QWidget* buildBlockEditor();
    void rebuild();
    void rebuildPickerTiles();
    void rebuildCanvas();
    void rebuildProperties();
    void rebuildVariables();
    void rebuildCollections();
    // Takes a collection field's text as its sample data when it is a JSON list.
    void commitCollection(const QString& name);
    void showSaveResult();

    ProviderContainer& m_container;
    ProviderSubscription<EmailTemplateEditorController> m_editor;
    ProviderSubscription<EmailTemplateSaveAction> m_saveAction;
    ProviderSubscription<EmailTemplateSendTestAction> m_sendAction;
    ProviderSubscription<EmailTemplateListNotifier> m_list;
    ListenerHandle m_editorListen;
    ListenerHandle m_saveListen;
    ListenerHandle m_listListen;

    // Top bar.
    QStackedWidget* m_barModes = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_subject = nullptr;
    QPushButton* m_blockMode = nullptr;
    QPushButton* m_sourceMode = nullptr;
    QPushButton* m_viewEdit = nullptr;
    QPushButton* m_viewPreview = nullptr;
    QPushButton* m_viewHtml = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_errorBadge = nullptr;

    // Content.
    QStackedWidget* m_content = nullptr;
    QWidget* m_picker = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_existingHeading = nullptr;
    QListView* m_tiles = nullptr;
    QLabel* m_tilesMessage = nullptr;
    QWidget* m_blockEditor = nullptr;
    EmailTemplateBlockPalette* m_palette = nullptr;
    EmailTemplateCanvas* m_canvas = nullptr;
    QWidget* m_properties = nullptr;
    QVBoxLayout* m_propertiesLayout = nullptr;
    QString m_propertiesFor;
    QWidget* m_variables = nullptr;
    QVBoxLayout* m_variablesLayout = nullptr;
    // Loop sample data: one field per collection seen while this template is open,
    // kept with what was typed even when the collection leaves the template.
    QWidget* m_collections = nullptr;
    QVBoxLayout* m_collectionsLayout = nullptr;
    QWidget* m_collectionsEmpty = nullptr;
    std::vector<std::pair<QString, QPlainTextEdit*>> m_collectionFields;
    EmailTemplateSourceEditor* m_source = nullptr;
    EmailTemplateSnippetLibrary* m_snippets = nullptr;
    QWidget* m_sourcePage = nullptr;
    QVBoxLayout* m_sourceSide = nullptr;
    QVBoxLayout* m_blockSide = nullptr;
    EmailTemplatePreviewPane* m_preview = nullptr;
    QWidget* m_htmlPage = nullptr;
    QPlainTextEdit* m_htmlView = nullptr;
    QPushButton* m_htmlCopy = nullptr;
    std::vector<EmailTemplate> m_shownTemplates;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

void registerEmailTemplateScreens(ScreenRegistry& screens);

} // namespace ferrolyn
