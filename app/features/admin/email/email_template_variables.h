#pragma once

// The template language of e-mail templates: {{ name }} outputs,
// {% if name %} / {% if name == "v" %} conditions and {% for item in list %}
// loops. Extraction lists what a template uses; rendering fills in the
// preview values. Saved templates keep the tags unresolved.

#include "core/utils/json.h"

#include <QString>

#include <utility>
#include <vector>

namespace ferrolyn {

struct EmailTemplateVariable {
    QString name;
    QString defaultValue;
    bool operator==(const EmailTemplateVariable&) const = default;
};

// Insertion-ordered collection name -> sample items (each normally an object).
using EmailTemplateCollections = std::vector<std::pair<QString, std::vector<Json>>>;

struct EmailTemplateExtractedVariables {
    std::vector<EmailTemplateVariable> variables;
    EmailTemplateCollections collections;
};

std::vector<Json> emailTemplateSampleItems();
const std::vector<Json>* findEmailTemplateCollection(const EmailTemplateCollections& collections, const QString& name);

EmailTemplateExtractedVariables extractEmailTemplateVariables(const QString& html,
                                                              const std::vector<EmailTemplateVariable>& existingVariables = {},
                                                              const EmailTemplateCollections& existingCollections = {});
QString resolveEmailTemplateVariables(const QString& html, const std::vector<EmailTemplateVariable>& variables,
                                      const EmailTemplateCollections& collections, bool resolve);
QString processEmailTemplateVariablesInString(const QString& text, const std::vector<EmailTemplateVariable>& variables);
// The text of the first title element, or "".
QString extractEmailTemplateSubjectFromHtml(const QString& html);

} // namespace ferrolyn
