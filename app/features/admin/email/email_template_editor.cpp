/*
 * Keeps the state of an e-mail editor whose template can be worked on as a list of blocks or as
 * raw HTML. A change copies the whole state, edits the copy and hands it to setState() once, so no
 * half-made state is published. Blocks and source are both held, and editorMode decides which one
 * effectiveHtml() reads; setEditorMode() converts between them on a switch. blocksParsedFromSource
 * remembers what the last conversion to blocks gave, so that going there and back without an edit
 * keeps hand-written source. Opening, importing or creating a template starts from a fresh state
 * instead of a copy.
 */
#include "features/admin/email/email_template_editor.h"

#include "features/admin/email/email_template_block_parser.h"
#include "features/admin/email/email_template_naming.h"

#include <QRegularExpression>
#include <QStringList>

namespace ferrolyn {

// In source mode the raw text is returned as it is unless variables are to be resolved. Then it
// goes through the generator as a single html block, so both modes share one way of resolving.
QString EmailTemplateEditorState::effectiveHtml(bool resolveVariables) const
{
    if (editorMode == EmailTemplateEditorMode::block)
        return generateEmailTemplateHtml(blocks, blockSettings, variables, collections, resolveVariables, subjectLine,
                                         templateName);
    if (!resolveVariables)
        return sourceHtml;
    EmailTemplateBlock temp;
    temp.id = QStringLiteral("temp");
    temp.type = EmailTemplateBlockType::html;
    temp.content = sourceHtml;
    return generateEmailTemplateHtml({temp}, blockSettings, variables, collections, true, subjectLine, templateName);
}

QString emailTemplateWelcomeSource()
{
    // The lines are made once and joined at each call. The title holds the same text as the
    // subject that createBlankSourceTemplate() sets, so change both together.
    static const QStringList lines = {
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"),
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>Welcome to {{companyName}}!</title>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"),
        QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />"),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("body { margin: 0; padding: 0; background-color: #f4f4f4; }"),
        QStringLiteral("table { border-collapse: collapse; }"),
        QStringLiteral("@media only screen and (max-width: 620px) {"),
        QStringLiteral("  .responsive { width: 100% !important; }"),
        QStringLiteral("}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body style=\"margin: 0; padding: 0; background-color: #f4f4f4;\">"),
        QStringLiteral("<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td align=\"center\" style=\"padding: 20px 0;\">"),
        QStringLiteral("      <table role=\"presentation\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"600\" "
                       "style=\"background-color: #ffffff;\" class=\"responsive\">"),
        QStringLiteral("        <tr>"),
        QStringLiteral("          <td style=\"padding: 40px;\">"),
        QStringLiteral("            <h1 style=\"margin: 0; font-family: Arial, sans-serif; font-size: 32px; color: #333333; "
                       "text-align: center;\">"),
        QStringLiteral("              Welcome to {{companyName}}!"),
        QStringLiteral("            </h1>"),
        QStringLiteral("            <p style=\"margin: 20px 0 0 0; font-family: Arial, sans-serif; font-size: 16px; line-height: 1.6; "
                       "color: #555555;\">"),
        QStringLiteral("              Hello {{firstName}}, thank you for signing up! We're excited to have you on board."),
        QStringLiteral("            </p>"),
        QStringLiteral("          </td>"),
        QStringLiteral("        </tr>"),
        QStringLiteral("      </table>"),
        QStringLiteral("    </td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(u'\n');
}

// Writes into the state it is given and publishes nothing: the caller still has to call
// setState(). What was in sourceHtml is overwritten, and the snapshot in blocksParsedFromSource
// goes with it because it describes that older text.
void EmailTemplateEditorController::regenerateSource(EmailTemplateEditorState& s) const
{
    s.sourceHtml = generateEmailTemplateHtml(s.blocks, s.blockSettings, s.variables, {}, false, s.subjectLine, s.templateName);
    s.blocksParsedFromSource.reset();
}

// A fresh state drops the blocks, the selection and the dirty flag of the template before. The
// stored html is shown unchanged in source mode; blocks are made only when setEditorMode()
// switches to them.
void EmailTemplateEditorController::loadTemplate(const EmailTemplate& stored)
{
    EmailTemplateEditorState s;
    const EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(stored.htmlTemplate);
    s.editorMode = EmailTemplateEditorMode::source;
    s.sourceHtml = stored.htmlTemplate;
    s.templateName = stored.displayEvent.isEmpty() ? QStringLiteral("Untitled Template") : stored.displayEvent;
    s.subjectLine = stored.subject.isEmpty() ? extractEmailTemplateSubjectFromHtml(stored.htmlTemplate) : stored.subject;
    s.variables = extracted.variables;
    s.collections = extracted.collections;
    s.templateId = stored.id;
    s.templateEvent = stored.event.value_or(QString());
    s.templateVersion = stored.version;
    setState(std::move(s));
}

// Nothing stored stands behind an import: the id stays empty, the version stays 0, and it counts
// as unsaved from the start.
void EmailTemplateEditorController::importHtml(const QString& html, const QString& name)
{
    EmailTemplateEditorState s;
    const EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(html);
    s.editorMode = EmailTemplateEditorMode::source;
    s.sourceHtml = html;
    s.templateName = name;
    s.subjectLine = extractEmailTemplateSubjectFromHtml(html);
    s.variables = extracted.variables;
    s.collections = extracted.collections;
    s.isDirty = true;
    s.isImported = true;
    setState(std::move(s));
}

void EmailTemplateEditorController::createBlankSourceTemplate()
{
    EmailTemplateEditorState s;
    s.editorMode = EmailTemplateEditorMode::source;
    s.sourceHtml = emailTemplateWelcomeSource();
    s.templateName = QStringLiteral("Welcome Template");
    s.subjectLine = QStringLiteral("Welcome to {{companyName}}!");
    const EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(s.sourceHtml);
    s.variables = extracted.variables;
    s.collections = extracted.collections;
    setState(std::move(s));
}

// Block mode is the default of a fresh state, and sourceHtml stays empty until a switch to source
// generates it. The ids fit nextBlockId(): with block-0 and block-1 taken it gives block-2.
void EmailTemplateEditorController::createBlankBlockTemplate()
{
    EmailTemplateEditorState s;
    s.templateName = QStringLiteral("Welcome Template");
    s.subjectLine = QStringLiteral("Welcome to {{companyName}}!");
    EmailTemplateBlock heading;
    heading.id = QStringLiteral("block-0");
    heading.type = EmailTemplateBlockType::heading1;
    heading.content = QStringLiteral("Welcome to {{companyName}}!");
    heading.styles.color = QStringLiteral("#333333");
    heading.styles.fontSize = QStringLiteral("32px");
    heading.styles.textAlign = QStringLiteral("center");
    EmailTemplateBlock paragraph;
    paragraph.id = QStringLiteral("block-1");
    paragraph.type = EmailTemplateBlockType::paragraph;
    paragraph.content = QStringLiteral("Hello {{firstName}}, thank you for signing up!");
    paragraph.styles.color = QStringLiteral("#555555");
    paragraph.styles.fontSize = QStringLiteral("16px");
    paragraph.styles.textAlign = QStringLiteral("left");
    s.blocks = {heading, paragraph};
    // This text repeats the two contents above by hand. A placeholder added to a block must be
    // added here too, or it is missing from `variables`.
    s.variables =
        extractEmailTemplateVariables(QStringLiteral("Welcome to {{companyName}}! Hello {{firstName}}, thank you for signing up!"))
            .variables;
    setState(std::move(s));
}

void EmailTemplateEditorController::resetState() { setState(EmailTemplateEditorState{}); }

// Clearing the id, event and version cuts the tie to the stored template, so the copy counts as
// one that was never saved. The content, the mode and the selection are carried over.
void EmailTemplateEditorController::duplicate()
{
    EmailTemplateEditorState s = state();
    s.templateName = nextEmailTemplateCopyName(s.templateName);
    s.templateId.clear();
    s.templateEvent.clear();
    s.templateVersion = 0;
    s.isDirty = true;
    setState(std::move(s));
}

void EmailTemplateEditorController::setTemplateName(const QString& name)
{
    EmailTemplateEditorState s = state();
    s.templateName = name;
    s.isDirty = true;
    setState(std::move(s));
}

// Keeps the title in the source in step with the subject: the first title element is replaced, and
// html without a match stays as it is. The snapshot of parsed blocks is not reset, so with
// unedited blocks a switch back to source shows the new title.
void EmailTemplateEditorController::setSubjectLine(const QString& subject)
{
    EmailTemplateEditorState s = state();
    if (!s.sourceHtml.isEmpty()) {
        static const QRegularExpression title(QStringLiteral("<title>[^<]*</title>"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = title.match(s.sourceHtml);
        // Replaced by position rather than by pattern, since a pattern replacement would read "\1"
        // in a subject as a reference to a group.
        if (m.hasMatch())
            s.sourceHtml.replace(m.capturedStart(), m.capturedLength(),
                                 QStringLiteral("<title>") + escapeEmailHtmlText(subject) + QStringLiteral("</title>"));
    }
    s.subjectLine = subject;
    s.isDirty = true;
    setState(std::move(s));
}

// The variables and collections held so far go into the extraction, whose result replaces them.
// `blocks` is not touched here; the snapshot is dropped, as it no longer belongs to this text.
void EmailTemplateEditorController::setSourceHtml(const QString& html)
{
    EmailTemplateEditorState s = state();
    EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(html, s.variables, s.collections);
    s.sourceHtml = html;
    s.variables = std::move(extracted.variables);
    s.collections = std::move(extracted.collections);
    s.isDirty = true;
    s.blocksParsedFromSource.reset();
    setState(std::move(s));
}

void EmailTemplateEditorController::setHtmlErrorCount(int count)
{
    EmailTemplateEditorState s = state();
    s.htmlErrorCount = count;
    setState(std::move(s));
}

// To blocks, the source is parsed or wrapped whole, and a copy of the result is kept as the
// snapshot. To source, blocks equal to that snapshot leave the source alone, while changed ones
// overwrite it through regenerateSource(). Blocks that never came from a source have no snapshot,
// so they are generated. With an empty source, a switch to blocks keeps the blocks there are.
void EmailTemplateEditorController::setEditorMode(EmailTemplateEditorMode mode, EmailSourceToBlocks conversion)
{
    EmailTemplateEditorState s = state();
    // More than a shortcut: asking for block mode again would parse the source anew and lose the
    // edits made to the blocks.
    if (s.editorMode == mode)
        return;
    if (mode == EmailTemplateEditorMode::block && !s.sourceHtml.isEmpty()) {
        if (conversion == EmailSourceToBlocks::keepWhole) {
            EmailTemplateBlock whole;
            whole.id = QStringLiteral("block-html");
            whole.type = EmailTemplateBlockType::html;
            whole.content = s.sourceHtml;
            s.blocks = {whole};
        } else {
            s.blocks = parseEmailTemplateBlocksFromHtml(s.sourceHtml);
        }
        // Compared by value on the way back, so an edit that was undone counts as none.
        s.blocksParsedFromSource = s.blocks;
    } else if (mode == EmailTemplateEditorMode::source && !s.blocks.empty()) {
        // Unedited blocks from a parse: the source they came from stays.
        if (!(s.blocksParsedFromSource && *s.blocksParsedFromSource == s.blocks))
            regenerateSource(s);
    }
    s.editorMode = mode;
    setState(std::move(s));
}

// The view mode and the device size are no part of the template's content, so isDirty is left
// alone.
void EmailTemplateEditorController::setViewMode(EmailTemplateViewMode mode)
{
    EmailTemplateEditorState s = state();
    s.viewMode = mode;
    setState(std::move(s));
}

void EmailTemplateEditorController::setDeviceSize(EmailTemplateDeviceSize size)
{
    EmailTemplateEditorState s = state();
    s.deviceSize = size;
    setState(std::move(s));
}

void EmailTemplateEditorController::addBlock(const EmailTemplateBlock& block)
{
    EmailTemplateEditorState s = state();
    s.blocks.push_back(block);
    s.isDirty = true;
    setState(std::move(s));
}

// The block is taken out first and then put in at newIndex. In A, B, C, D a move from 0 to 2
// leaves B, C, D and gives B, C, A, D; the largest newIndex, 3, puts it last.
bool EmailTemplateEditorController::moveBlock(int oldIndex, int newIndex)
{
    EmailTemplateEditorState s = state();
    const int count = int(s.blocks.size());
    // The new index is into the list without the moved block.
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count - 1)
        return false;
    EmailTemplateBlock moved = s.blocks[size_t(oldIndex)];
    s.blocks.erase(s.blocks.begin() + oldIndex);
    s.blocks.insert(s.blocks.begin() + newIndex, std::move(moved));
    s.isDirty = true;
    setState(std::move(s));
    return true;
}

void EmailTemplateEditorController::updateBlock(const QString& id,
                                                const std::function<EmailTemplateBlock(const EmailTemplateBlock&)>& updater)
{
    EmailTemplateEditorState s = state();
    for (EmailTemplateBlock& block : s.blocks)
        if (block.id == id)
            block = updater(block);
    s.isDirty = true;
    // In source mode effectiveHtml() reads sourceHtml, so the block edit has to be written there,
    // replacing the html it held. In block mode that waits for the switch.
    if (s.editorMode == EmailTemplateEditorMode::source)
        regenerateSource(s);
    setState(std::move(s));
}

void EmailTemplateEditorController::removeBlock(const QString& id)
{
    EmailTemplateEditorState s = state();
    std::erase_if(s.blocks, [&](const EmailTemplateBlock& b) { return b.id == id; });
    if (s.selectedBlockId == id)
        s.selectedBlockId.reset();
    s.isDirty = true;
    setState(std::move(s));
}

void EmailTemplateEditorController::selectBlock(const std::optional<QString>& id)
{
    if (!id)
        return;
    EmailTemplateEditorState s = state();
    s.selectedBlockId = id;
    setState(std::move(s));
}

void EmailTemplateEditorController::setBlockSettings(const std::function<EmailBlockSettings(const EmailBlockSettings&)>& updater)
{
    EmailTemplateEditorState s = state();
    s.blockSettings = updater(s.blockSettings);
    s.isDirty = true;
    setState(std::move(s));
}

// Names are trimmed and then compared with case. One already listed keeps its default value, and a
// blank one is ignored.
void EmailTemplateEditorController::addVariable(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    EmailTemplateEditorState s = state();
    for (const EmailTemplateVariable& v : s.variables)
        if (v.name == trimmed)
            return;
    s.variables.push_back({trimmed, QString()});
    setState(std::move(s));
}

void EmailTemplateEditorController::removeVariable(const QString& name)
{
    EmailTemplateEditorState s = state();
    std::erase_if(s.variables, [&](const EmailTemplateVariable& v) { return v.name == name; });
    setState(std::move(s));
}

void EmailTemplateEditorController::updateVariableDefault(const QString& name, const QString& value)
{
    EmailTemplateEditorState s = state();
    for (EmailTemplateVariable& v : s.variables)
        if (v.name == name)
            v.defaultValue = value;
    setState(std::move(s));
}

// `items` replaces the whole list of that name, or starts a new entry at the end. The result is
// true in both cases.
bool EmailTemplateEditorController::updateCollectionJson(const QString& name, const std::vector<Json>& items)
{
    EmailTemplateEditorState s = state();
    bool replaced = false;
    for (auto& [key, list] : s.collections) {
        if (key == name) {
            list = items;
            replaced = true;
        }
    }
    if (!replaced)
        s.collections.emplace_back(name, items);
    setState(std::move(s));
    return true;
}

// One above the highest number in use, and at least the block count. For block-0, block-7 and
// block-html the numbers give 8 and the count 3, so block-8 is next; "html" is no number and is
// passed over. The id is not reserved: add the block before asking again, or the same id comes
// back.
QString EmailTemplateEditorController::nextBlockId() const
{
    int n = 0;
    for (const EmailTemplateBlock& block : state().blocks) {
        if (block.id.startsWith(QLatin1String("block-"))) {
            bool ok = false;
            const int value = block.id.mid(6).toInt(&ok);
            if (ok)
                n = std::max(n, value + 1);
        }
    }
    n = std::max(n, int(state().blocks.size()));
    return QStringLiteral("block-") + QString::number(n);
}

const Provider<EmailTemplateEditorController> emailTemplateEditorProvider("emailTemplateEditor", [](Ref&) {
    return std::make_shared<EmailTemplateEditorController>();
});

} // namespace ferrolyn
