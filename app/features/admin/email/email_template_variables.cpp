/*
 * Finds and fills template tags in plain HTML text by regular expression, without building a tree.
 * Extraction gathers outputs first, then conditions, then loops, so the first use of a name
 * decides its place in the list, and values already known are kept. Rendering has a fixed order as
 * well: loops are copied out per item, outputs are replaced, conditions are judged, and tags still
 * left are stripped. Both work on names looked up in hashes built for the one call; the shared
 * state is limited to constant patterns and strings.
 */
#include "features/admin/email/email_template_variables.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ferrolyn {

namespace email_template_variables_detail {

// Captures the raw name with its spaces; the caller trims it. The name cannot hold a closing
// brace.
const QRegularExpression& outputTag()
{
    static const QRegularExpression re(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    return re;
}
// The name lands in group 1 when written in braces and in group 2 when bare. A compared value is
// matched but not captured, because extraction needs the name alone.
const QRegularExpression& conditionTag()
{
    static const QRegularExpression re(
        QStringLiteral("\\{%\\s*if\\s+(?:\\{(\\w+)\\}|(\\w+))(?:\\s*==\\s*(?:\"[^\"]+\"|'[^']+'|[^\\s%}]+))?\\s*%\\}"));
    return re;
}
const QRegularExpression& loopTag()
{
    static const QRegularExpression re(QStringLiteral("\\{%\\s*for\\s+(\\w+)\\s+in\\s+(\\w+)\\s*%\\}"));
    return re;
}
// The body in group 3 is matched lazily and so stops at the first endfor; a greedy match would
// swallow the text between two loops in a row.
const QRegularExpression& loopWithBody()
{
    static const QRegularExpression re(
        QStringLiteral("\\{%\\s*for\\s+(\\w+)\\s+in\\s+(\\w+)\\s*%\\}([\\s\\S]*?)\\{%\\s*endfor\\s*%\\}"));
    return re;
}
// Unlike conditionTag, this captures the compared value too: group 3 for double quotes, 4 for
// single quotes, 5 for a bare word. At most one of the three is set.
const QRegularExpression& renderCondition()
{
    static const QRegularExpression re(QStringLiteral(
        "\\{%\\s*if\\s+(?:\\{(\\w+)\\}|(\\w+))(?:\\s*==\\s*(?:\"([^\"]+)\"|'([^']+)'|(\\w+)))?\\s*%\\}"));
    return re;
}
// Any output; the name inside is looked up, so one pass serves every variable
// and a value that itself holds an output is not expanded again.
const QRegularExpression& anyOutput()
{
    static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([^}]*?)\\s*\\}\\}"));
    return re;
}


// Replaces every output whose trimmed name `lookup` knows; others stay.
template <typename Lookup>
QString replaceOutputs(const QString& text, Lookup lookup)
{
    // Every output starts "{{".
    if (!text.contains(QLatin1String("{{")))
        return text;
    QString out;
    out.reserve(text.size());
    // End of the last replaced output. Text is copied only when a replacement happens, so an
    // unknown output stays part of the next stretch and is carried over unchanged.
    qsizetype last = 0;
    auto it = anyOutput().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The lookup returns a pointer that must stay valid until the value is appended below, so
        // callers point into a hash that outlives this call.
        const QString* value = lookup(m.captured(1));
        if (!value)
            continue;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += *value;
        last = m.capturedEnd();
    }
    // A replaced output ends past index 0, so 0 here means that nothing was replaced.
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

// Decides a condition without a comparison. Case and outer spaces don't count: " False " is false,
// while "0.0" and "no" are true.
bool truthy(const QString& value)
{
    const QString t = value.trimmed().toLower();
    return !t.isEmpty() && t != QLatin1String("0") && t != QLatin1String("false") && t != QLatin1String("null")
        && t != QLatin1String("undefined");
}

// The index just past the end tag of the condition opened before `from`, or -1.
qsizetype endOfCondition(const QString& text, qsizetype from, qsizetype* endTagStart)
{
    // Both marks are searched with exactly this spacing. The steps of 5 and 11 below are their
    // lengths and must change with them.
    static const QString open = QStringLiteral("{% if");
    static const QString close = QStringLiteral("{% endif %}");
    int depth = 1;
    qsizetype pos = from;
    while (true) {
        const qsizetype nextClose = text.indexOf(close, pos);
        if (nextClose < 0)
            return -1;
        // Whichever mark comes first decides. In "a{% if y %}b{% endif %}c{% endif %}" from 0, the
        // opening at 1 raises the depth to 2, the end tag at 12 lowers it to 1, and the one at 24
        // closes the condition, giving 35.
        const qsizetype nextOpen = text.indexOf(open, pos);
        if (nextOpen >= 0 && nextOpen < nextClose) {
            ++depth;
            pos = nextOpen + 5;
            continue;
        }
        if (depth == 1) {
            *endTagStart = nextClose;
            return nextClose + close.size();
        }
        --depth;
        pos = nextClose + 11;
    }
}

// Resolves one condition per round, for at most 100 rounds, and then matches again, because each
// replacement shifts the positions held by the other matches. Taking the last opening first
// settles an inner condition before the one around it.
QString evaluateConditionals(QString text, const QHash<QString, QString>& values)
{
    // Every condition starts "{%".
    if (!text.contains(QLatin1String("{%")))
        return text;
    for (int round = 0; round < 100; ++round) {
        std::vector<QRegularExpressionMatch> matches;
        auto it = renderCondition().globalMatch(text);
        while (it.hasNext())
            matches.push_back(it.next());
        if (matches.empty())
            return text;
        bool applied = false;
        for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
            qsizetype endTagStart = 0;
            const qsizetype end = endOfCondition(text, m->capturedEnd(), &endTagStart);
            // An opening without an end tag is passed over and the one before it is tried; if none
            // has an end, the loop stops.
            if (end < 0)
                continue;
            const QString name = m->hasCaptured(1) ? m->captured(1) : m->captured(2);
            const QString value = values.value(name);
            // The caller stores "[name]" for a variable without a value, so that placeholder has
            // to count as empty. Otherwise an unset variable would make its condition true.
            const bool empty = value.isEmpty() || value == u'[' + name + u']';
            QString compare;
            bool hasCompare = false;
            for (int g = 3; g <= 5; ++g) {
                if (m->hasCaptured(g)) {
                    compare = m->captured(g);
                    hasCompare = true;
                }
            }
            bool keep = false;
            // An empty value drops the body in both forms, even when it is compared with
            // something.
            if (!hasCompare) {
                keep = !empty && truthy(value);
            } else if (!empty) {
                const QString a = value.trimmed();
                const QString b = compare.trimmed();
                static const QRegularExpression boolean(QStringLiteral("^(true|false)$"),
                                                        QRegularExpression::CaseInsensitiveOption);
                // Against true or false the case is ignored, so "True" equals "true"; other values
                // must match exactly after trimming.
                keep = boolean.match(b).hasMatch() ? a.toLower() == b.toLower() : a == b;
            }
            const QString body = text.mid(m->capturedEnd(), endTagStart - m->capturedEnd());
            text = text.left(m->capturedStart()) + (keep ? body : QString()) + text.mid(end);
            applied = true;
            break;
        }
        if (!applied)
            return text;
    }
    return text;
}

} // namespace email_template_variables_detail

std::vector<Json> emailTemplateSampleItems()
{
    return {Json{{"name", "Sample Item 1"}, {"value", "Sample Value 1"}},
            Json{{"name", "Sample Item 2"}, {"value", "Sample Value 2"}}};
}

// Returns a pointer into the given vector, or null for an unknown name. Adding to or changing that
// vector can invalidate the pointer.
const std::vector<Json>* findEmailTemplateCollection(const EmailTemplateCollections& collections, const QString& name)
{
    for (const auto& [key, items] : collections)
        if (key == name)
            return &items;
    return nullptr;
}

// Lists each name once, with its existing default where there is one. Existing collections are all
// carried over, but an existing variable the template no longer uses is left out.
EmailTemplateExtractedVariables extractEmailTemplateVariables(const QString& html,
                                                              const std::vector<EmailTemplateVariable>& existingVariables,
                                                              const EmailTemplateCollections& existingCollections)
{
    namespace d = email_template_variables_detail;
    EmailTemplateExtractedVariables out;
    out.collections = existingCollections;
    QHash<QString, QString> existing;
    // The first entry of a repeated name wins.
    for (const EmailTemplateVariable& v : existingVariables)
        if (!existing.contains(v.name))
            existing.insert(v.name, v.defaultValue);
    QSet<QString> seen;
    // The fallback serves only names without an existing entry; an existing empty default stays
    // empty.
    auto addIfNew = [&](const QString& name, const QString& fallback) {
        if (seen.contains(name))
            return;
        seen.insert(name);
        const auto found = existing.constFind(name);
        out.variables.push_back({name, found != existing.cend() ? *found : fallback});
    };
    // The patterns cannot match without their opening braces.
    if (html.contains(QLatin1String("{{")))
        for (auto it = d::outputTag().globalMatch(html); it.hasNext();)
            addIfNew(it.next().captured(1).trimmed(), QString());
    if (!html.contains(QLatin1String("{%")))
        return out;
    for (auto it = d::conditionTag().globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.hasCaptured(1) ? m.captured(1) : m.captured(2);
        if (!name.isEmpty())
            addIfNew(name, QString());
    }
    for (auto it = d::loopTag().globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString item = m.captured(1).trimmed();
        const QString collection = m.captured(2).trimmed();
        // The search covers collections added in this run, so two loops over the same new list add
        // it once.
        if (!findEmailTemplateCollection(out.collections, collection))
            out.collections.emplace_back(collection, emailTemplateSampleItems());
        // If the bare item name was already seen as an output or condition, this call changes
        // nothing and the marker is not used.
        addIfNew(item, QStringLiteral("(loop item)"));
    }
    return out;
}

// Without `resolve` the template is returned untouched. Otherwise the stages build on each other:
// loops go first, as their bodies may hold outputs that only the current item can fill.
QString resolveEmailTemplateVariables(const QString& html, const std::vector<EmailTemplateVariable>& variables,
                                      const EmailTemplateCollections& collections, bool resolve)
{
    namespace d = email_template_variables_detail;
    if (!resolve)
        return html;
    // Loops (each starts "{%").
    QString text;
    if (!html.contains(QLatin1String("{%"))) {
        text = html;
    } else {
        qsizetype last = 0;
        for (auto it = d::loopWithBody().globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            text += QStringView(html).mid(last, m.capturedStart() - last);
            // Moved on before the collection is looked up, so a loop over an unknown collection
            // vanishes along with its body.
            last = m.capturedEnd();
            const QString item = m.captured(1);
            const QString body = m.captured(3);
            const std::vector<Json>* items = findEmailTemplateCollection(collections, m.captured(2));
            if (!items)
                continue;
            const qsizetype count = qsizetype(items->size());
            for (qsizetype i = 0; i < count; ++i) {
                const Json& entry = (*items)[size_t(i)];
                QHash<QString, QString> fields;
                // Keys join the loop's item name and the field: item "row" with field "name"
                // serves {{ row.name }}. An entry that is not an object offers only the forloop
                // values.
                if (entry.is_object())
                    for (auto field = entry.begin(); field != entry.end(); ++field)
                        fields.insert(item + u'.' + QString::fromStdString(field.key()), jsonToText(field.value()));
                fields.insert(QStringLiteral("forloop.index"), QString::number(i + 1));
                fields.insert(QStringLiteral("forloop.index0"), QString::number(i));
                fields.insert(QStringLiteral("forloop.first"), i == 0 ? QStringLiteral("true") : QStringLiteral("false"));
                fields.insert(QStringLiteral("forloop.last"), i == count - 1 ? QStringLiteral("true") : QStringLiteral("false"));
                // Outputs that are not fields of this item stay as they are, for the pass over the
                // variables below.
                text += d::replaceOutputs(body, [&](const QString& name) {
                    const auto found = fields.constFind(name);
                    return found != fields.cend() ? &*found : nullptr;
                });
            }
        }
        text += QStringView(html).mid(last);
    }
    // A variable without a default shows as its name in brackets. Here the last entry of a
    // repeated name wins.
    QHash<QString, QString> values;
    for (const EmailTemplateVariable& v : variables)
        values.insert(v.name, v.defaultValue.isEmpty() ? u'[' + v.name + u']' : v.defaultValue);
    text = d::replaceOutputs(text, [&](const QString& name) {
        const auto found = values.constFind(name);
        return found != values.cend() ? &*found : nullptr;
    });
    // Must follow the loops, which copy the conditions in their bodies, and needs the same hash
    // with its bracket placeholders.
    text = d::evaluateConditionals(std::move(text), values);
    // Removes the tags but not the text between them: "{% foo %}x" becomes "x". A tag with a
    // percent sign inside is not matched.
    static const QRegularExpression leftOver(QStringLiteral("\\{%[^%]*%\\}"));
    if (text.contains(QLatin1String("{%")))
        text.remove(leftOver);
    return text;
}

// Replaces outputs only, with the same bracket placeholder for empty defaults; loop and condition
// tags stay in the text. The first entry of a repeated name wins.
QString processEmailTemplateVariablesInString(const QString& text, const std::vector<EmailTemplateVariable>& variables)
{
    if (text.isEmpty())
        return text;
    QHash<QString, QString> values;
    for (const EmailTemplateVariable& v : variables)
        if (!values.contains(v.name))
            values.insert(v.name, v.defaultValue.isEmpty() ? u'[' + v.name + u']' : v.defaultValue);
    return email_template_variables_detail::replaceOutputs(text, [&](const QString& name) {
        const auto found = values.constFind(name);
        return found != values.cend() ? &*found : nullptr;
    });
}

// Works on the text, not on a tree: the opening tag must have no attributes and the title no "<".
// Spaces and entities come back as written.
QString extractEmailTemplateSubjectFromHtml(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace ferrolyn
