#pragma once

// The one editor state of the e-mail template editor and the controller that
// changes it. Block mode edits a list of blocks; source mode edits raw HTML.

#include "core/providers/provider.h"
#include "features/admin/email/email_template_blocks.h"
#include "features/admin/email/email_template_service.h"

#include <functional>
#include <optional>

namespace ferrolyn {

enum class EmailTemplateEditorMode { block, source };
enum class EmailTemplateViewMode { edit, preview, html };
enum class EmailTemplateDeviceSize { desktop, mobile };

// How a switch from source to blocks treats the source.
enum class EmailSourceToBlocks {
    parse,    // into editable blocks; markup the blocks cannot hold is lost
    keepWhole // the source as one html block, unchanged
};

struct EmailTemplateEditorState {
    EmailTemplateEditorMode editorMode = EmailTemplateEditorMode::block;
    QString sourceHtml;
    std::vector<EmailTemplateBlock> blocks;
    EmailBlockSettings blockSettings;
    std::optional<QString> selectedBlockId;
    QString templateName = QStringLiteral("New Template");
    QString subjectLine;
    std::vector<EmailTemplateVariable> variables;
    EmailTemplateCollections collections;
    bool isDirty = false;
    bool isImported = false;
    QString templateId;
    QString templateEvent;
    int htmlErrorCount = 0;
    EmailTemplateViewMode viewMode = EmailTemplateViewMode::edit;
    EmailTemplateDeviceSize deviceSize = EmailTemplateDeviceSize::desktop;
    // The stored version the template was loaded at (0: never saved).
    qint64 templateVersion = 0;
    // The blocks as last parsed from `sourceHtml`: while they are unchanged a
    // switch back to source keeps the hand-written source.
    std::optional<std::vector<EmailTemplateBlock>> blocksParsedFromSource;
    bool operator==(const EmailTemplateEditorState&) const = default;

    bool hasContent() const { return !blocks.empty() || !sourceHtml.isEmpty(); }
    QString effectiveHtml(bool resolveVariables) const;
};

QString emailTemplateWelcomeSource();

class EmailTemplateEditorController : public Notifier<EmailTemplateEditorState> {
public:
    EmailTemplateEditorController() = default;

    void loadTemplate(const EmailTemplate& stored);
    void importHtml(const QString& html, const QString& name);
    void createBlankSourceTemplate();
    void createBlankBlockTemplate();
    void resetState();
    void duplicate();
    void setTemplateName(const QString& name);
    void setSubjectLine(const QString& subject);
    void setSourceHtml(const QString& html);
    void setHtmlErrorCount(int count);
    void setEditorMode(EmailTemplateEditorMode mode, EmailSourceToBlocks conversion = EmailSourceToBlocks::parse);
    void setViewMode(EmailTemplateViewMode mode);
    void setDeviceSize(EmailTemplateDeviceSize size);
    void addBlock(const EmailTemplateBlock& block);
    // Returns false (and changes nothing) when an index is outside the list.
    bool moveBlock(int oldIndex, int newIndex);
    void updateBlock(const QString& id, const std::function<EmailTemplateBlock(const EmailTemplateBlock&)>& updater);
    void removeBlock(const QString& id);
    void selectBlock(const std::optional<QString>& id);
    void setBlockSettings(const std::function<EmailBlockSettings(const EmailBlockSettings&)>& updater);
    void addVariable(const QString& name);
    void removeVariable(const QString& name);
    void updateVariableDefault(const QString& name, const QString& value);
    bool updateCollectionJson(const QString& name, const std::vector<Json>& items);
    // A fresh block id not used by any block.
    QString nextBlockId() const;

private:
    void regenerateSource(EmailTemplateEditorState& s) const;
};

extern const Provider<EmailTemplateEditorController> emailTemplateEditorProvider;

} // namespace ferrolyn
