// The e-mail template engine: naming, generation and escaping, the template
// language, the validator, the CSS inliner and the HTML-to-blocks parser.

#include "features/admin/email/email_template_block_parser.h"
#include "features/admin/email/email_template_blocks.h"
#include "features/admin/email/email_template_css_inliner.h"
#include "features/admin/email/email_template_editor.h"
#include "features/admin/email/email_template_html_validator.h"
#include "features/admin/email/email_template_naming.h"
#include "features/admin/email/html_tree.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Builds the variable list from plain literals, in the order given. The order matters, as the
// lists are compared as a whole.
std::vector<EmailTemplateVariable> vars(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<EmailTemplateVariable> out;
    for (const auto& [name, value] : list)
        out.push_back({QString::fromUtf8(name), QString::fromUtf8(value)});
    return out;
}

// Stands outside the class under the same name as a test slot; inside the class the slot hides it,
// which is why the calls there are written ::render.
QString render(const QString& text, const std::vector<EmailTemplateVariable>& variables,
               const EmailTemplateCollections& collections = {})
{
    return resolveEmailTemplateVariables(text, variables, collections, true);
}

// Flattens each error to "line:message", so a comparison of two string lists checks position,
// text, number and order in one go.
QStringList messages(const std::vector<EmailTemplateHtmlError>& errors)
{
    QStringList out;
    for (const auto& e : errors)
        out << QString::number(e.line) + u':' + e.message;
    return out;
}

} // namespace

// Each test passes text to one part of the engine and checks what comes back, so they need no
// window and share no state. The parts build on each other: the inliner and the block parser work
// on HtmlTree and its selectors, while the generator, the variable resolver and the validator
// handle text.
class TestEmailTemplateHtml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("words") << "Order Shipped" << "ORDER_SHIPPED";
        // The extension is cut off before other signs become underscores, so ".html" leaves no
        // trace in the key.
        QTest::newRow("file") << "welcome-email.html" << "WELCOME_EMAIL";
        // Whatever follows the last dot is taken for an extension, even in a title: "Release 2.0
        // Notes" is cut to "Release 2" first.
        QTest::newRow("last dot is an extension") << "Release 2.0 Notes" << "RELEASE_2";
        QTest::newRow("empty") << "" << "NEW_TEMPLATE";
        // Nothing usable is left once the dots are gone, so the name falls back to the same key as
        // an empty one.
        QTest::newRow("dots only") << "..." << "NEW_TEMPLATE";
        // A run of blanks and hyphens gives one underscore, and none are left at the ends.
        QTest::newRow("runs collapse") << "  a -- b  " << "A_B";
    }
    void eventName()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(normalizeEmailTemplateEventName(name), key);
    }

    void copyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copy");
        QTest::newRow("first") << "Welcome" << "Welcome Copy";
        // A bare "Copy" counts as the first copy, so the next number is 2.
        QTest::newRow("second") << "Welcome Copy" << "Welcome Copy 2";
        // The ending is read as a number and not as a digit, so 9 goes to 10.
        QTest::newRow("ten") << "Welcome Copy 9" << "Welcome Copy 10";
        QTest::newRow("empty") << "  " << "New Template Copy";
        // Only a "Copy" at the very end is counted; the earlier one is part of the name.
        QTest::newRow("last copy counts") << "A Copy B Copy" << "A Copy B Copy 2";
    }
    void copyName()
    {
        QFETCH(QString, name);
        QFETCH(QString, copy);
        QCOMPARE(nextEmailTemplateCopyName(name), copy);
    }

    // Subject, title, links, image URLs and alt texts are escaped for their place.
    void generatorEscapesOutsideText()
    {
        EmailTemplateBlock button = defaultEmailTemplateBlock(EmailTemplateBlockType::button, QStringLiteral("b"));
        // The address holds an ampersand, a quote that would end the attribute and a tag that
        // would then start outside it. Each has to come out as an entity.
        button.setAttribute(QStringLiteral("href"), QStringLiteral("https://x.test/?a=1&b=\"><script>"));
        EmailTemplateBlock image = defaultEmailTemplateBlock(EmailTemplateBlockType::image, QStringLiteral("i"));
        // For an image block the content is the address, so it is written into an attribute and
        // needs the same escaping as the button's link.
        image.content = QStringLiteral("https://x.test/i.png\" onerror=\"alert(1)");
        image.setAttribute(QStringLiteral("alt"), QStringLiteral("a \"quoted\" <b>"));
        // The subject is written in two places with different rules: into the title, where markup
        // matters, and into a quoted string of an assign tag, where a quote or "%}" would end the
        // tag early. It contains trouble for both.
        const QString subject = QStringLiteral("Hi \" %} {% assign x = 1 %} </title><script>");
        const QString html = generateEmailTemplateHtml({button, image}, {}, {}, {}, false, subject, QStringLiteral("T"));
        QVERIFY(!html.contains(QLatin1String("<script>")));
        QVERIFY(html.contains(QLatin1String("href=\"https://x.test/?a=1&amp;b=&quot;&gt;&lt;script&gt;\"")));
        QVERIFY(html.contains(QLatin1String("src=\"https://x.test/i.png&quot; onerror=&quot;alert(1)\"")));
        QVERIFY(html.contains(QLatin1String("alt=\"a &quot;quoted&quot; &lt;b&gt;\"")));
        // In the title only the markup signs are replaced. The quote and the template braces stay
        // as typed, since they mean nothing to the HTML reader at that place.
        QVERIFY(html.contains(QLatin1String("<title>Hi \" %} {% assign x = 1 %} &lt;/title&gt;&lt;script&gt;</title>")));
        // One assign tag, closed where the skeleton closes it.
        const qsizetype assign = html.indexOf(QLatin1String("{% assign subject = \""));
        QVERIFY(assign >= 0);
        // Cuts out the one line with the assignment, from its opening to the line break, so that
        // the same signs elsewhere in the document are not counted.
        const QString line = html.mid(assign, html.indexOf(u'\n', assign) - assign);
        // The skeleton's own line has two of each. The raw subject would add two "%}", one "{%"
        // and one quote, making 4, 3 and 3, so the counts show that none of its signs got through.
        QCOMPARE(line.count(QLatin1String("%}")), 2);
        QCOMPARE(line.count(QLatin1String("{%")), 2);
        QCOMPARE(line.count(u'"'), 2);
        // Resolving removes the assignment and leaves the rest of the head intact.
        const QString resolved = generateEmailTemplateHtml({button}, {}, {}, {}, true, subject, QStringLiteral("T"));
        // Taking out the assignment must not pull its neighbours together or leave a half tag
        // behind, so the text on both sides is checked in one piece.
        QVERIFY(resolved.contains(QLatin1String("<meta name=\"x-apple-disable-message-reformatting\" />\n\n<!--[if !mso]>")));
        QVERIFY(!resolved.contains(QLatin1String("assign")));
    }

    void generatorRows()
    {
        EmailTemplateBlock button = defaultEmailTemplateBlock(EmailTemplateBlockType::button, QStringLiteral("b"));
        // Without attributes the button has no address, and the link falls back to "#".
        button.attributes.clear();
        // Outlook's button shape needs a percentage for its corners, which cannot be worked out
        // from "inherit". It gets 0%, while the ordinary style keeps the word as it was given.
        button.styles.borderRadius = QStringLiteral("inherit");
        const QString row = generateEmailTemplateBlockHtml(button, {});
        // One indented line a row, no line break before the first or after the last.
        QVERIFY(row.startsWith(QLatin1String("    <tr>\n      <td align=\"center\" style=\"padding: 20px 0;\">\n"
                                             "        <!--[if mso]>\n")));
        QVERIFY(row.endsWith(QLatin1String("\n        <![endif]-->\n      </td>\n    </tr>")));
        QVERIFY(row.contains(QLatin1String("arcsize=\"0%\"")));
        QVERIFY(row.contains(QLatin1String("<a href=\"#\"")));
        QVERIFY(row.contains(QLatin1String("border-radius: inherit;")));
        EmailBlockSettings georgia;
        // Only the font comes from the settings; size, colour and weight are the defaults of the
        // heading block.
        georgia.fontFamily = EmailTemplateFontFamily::georgia;
        const QString heading =
            generateEmailTemplateBlockHtml(defaultEmailTemplateBlock(EmailTemplateBlockType::heading2, QStringLiteral("h")), georgia);
        QVERIFY(heading.contains(QLatin1String("<h2 style=\"margin: 0; font-family: Georgia, sans-serif; font-size: 24px; "
                                               "color: #333333; font-weight: 600;\">")));
        // A whole document in one html block is used as it is; as a second block it is a row.
        EmailTemplateBlock whole;
        whole.type = EmailTemplateBlockType::html;
        whole.content = QStringLiteral("<html><body>{{a}}</body></html>");
        // The skeleton is left out, but variables are still filled in, so {{a}} becomes X inside
        // the author's own document.
        QCOMPARE(generateEmailTemplateHtml({whole}, {}, vars({{"a", "X"}}), {}, true, {}, {}), QStringLiteral("<html><body>X</body></html>"));
        // A tag whose name only starts with "html" is content to wrap, not a document.
        for (const char* content : {"<htmlx>A</htmlx><p>b</p>", "<body><html\u00cd>A</html\u00cd></body>"}) {
            // Such a part has to get the skeleton around it and still appear unchanged inside. If
            // it were taken for a document, the e-mail would go out without a proper head.
            EmailTemplateBlock part;
            part.type = EmailTemplateBlockType::html;
            part.content = QString::fromUtf8(content);
            const QString wrapped = generateEmailTemplateHtml({part}, {}, {}, {}, false, {}, {});
            QVERIFY2(wrapped.startsWith(QLatin1String("<!DOCTYPE")), content);
            QVERIFY(wrapped.contains(part.content));
        }
        // These texts have a real html tag or a doctype. A plain search would not do: a ">" in a
        // quoted value does not end its tag, and the reader has to know when it has left a style
        // or script element.
        for (const char* content : {"<html>x</html>", "<html lang=\"en\">x</html>", "<html\n>x</html>", "<!DOCTYPE html><p>x</p>",
                                    "<!-- c --><html>x</html>", "<p title=\"a>b\">x</p><html>",
                                    // A vertical tab belongs to the tag name; a blank after a raw-text end tag closes it.
                                    "<style\v><html>", "<script></script\t><html>", "<script></SCRIPT/><html>",
                                    // A long s is no 's': this is no script element.
                                    "<\u017fcript><html></script>"})
            QVERIFY2(isWholeEmailDocument(QString::fromUtf8(content)), content);
        // The letters "<html>" where a reader sees no html tag: inside another
        // tag's name or a quoted value, a comment, or a style or script.
        for (const char* content : {"<body><he<html>x</he<html></body>", "<p title=\"a>b<html x\">y</p>",
                                    "<!-- <html> -->", "<style>p{}<html></style>", "<SCRIPT>'<html>'</script>", "<p", "<!-- <html>",
                                    // "</scriptd" and "</title-x" end nothing.
                                    "<body><script></scriptd><html></script></body>", "<title>a</title-x<html></title>",
                                    "<script>x</script"})
            QVERIFY2(!isWholeEmailDocument(QString::fromUtf8(content)), content);
        // With two blocks the whole document is only one row among others, so the skeleton is
        // used. The empty subject makes the title fall back to the template's name, while the
        // assigned subject stays empty.
        const QString two = generateEmailTemplateHtml({button, whole}, {}, {}, {}, false, {}, QStringLiteral("Name"));
        QVERIFY(two.startsWith(QLatin1String("<!DOCTYPE")));
        QVERIFY(two.contains(QLatin1String("<title>Name</title>")));
        QVERIFY(two.contains(QLatin1String("{% assign subject = \"\" %}")));
    }

    void render_data()
    {
        // Each row renders one text with a single variable v, whose default is the middle column.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // of the variable v
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks inside braces") << "{{v}}|{{ v }}" << "x" << "x|x";
        // A variable without a default is shown by its name in brackets, so the gap is visible in
        // a preview.
        QTest::newRow("no default shows name") << "{{ v }}" << "" << "[v]";
        // In a condition the same empty value counts as false; the bracketed name must not be used
        // there, as it would read as true.
        QTest::newRow("no default is false") << "{% if v %}yes{% endif %}" << "" << "";
        // A comparison with a quoted text respects case, so "gold" does not match "Gold".
        QTest::newRow("quoted compare exact") << "{% if v == \"Gold\" %}G{% endif %}" << "gold" << "";
        QTest::newRow("quoted compare hit") << "{% if v == \"Gold\" %}G{% endif %}" << "Gold" << "G";
        // Without quotes, TRUE is a boolean word and is compared in any case, so "True" matches.
        QTest::newRow("boolean compare any case") << "{% if v == TRUE %}T{% endif %}" << "True" << "T";
        // The words for false are recognised in any case and with blanks around them.
        QTest::newRow("false words") << "{% if v %}x{% endif %}" << " Undefined " << "";
        // Any other text is true, even "no". Only the known words and an empty value are false.
        QTest::newRow("other word true") << "{% if v %}x{% endif %}" << "no" << "x";
        // The inner condition fails and takes only "b" with it. The outer block must end at its
        // own endif, not at the first one, or "c" would stand outside it.
        QTest::newRow("nested") << "{% if v %}a{% if v == \"z\" %}b{% endif %}c{% endif %}" << "y" << "ac";
        // An end tag written without blanks does not close a condition. With no end found, nothing
        // is evaluated: the tags are removed and the text between them stays, although v is empty.
        QTest::newRow("end without blanks not evaluated") << "{% if v %}body{%endif%}" << "" << "body";
        // Else is not part of the supported language; its tag is removed and the text on both
        // sides is kept.
        QTest::newRow("else keeps both sides") << "{% if v %}a{% else %}b{% endif %}" << "1" << "ab";
        // A value is put in once and not read again, so text that looks like a placeholder cannot
        // start an endless expansion.
        QTest::newRow("value is not expanded again") << "{{ v }}" << "{{ v }}" << "{{ v }}";
    }
    void render()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(::render(text, {{QStringLiteral("v"), value}}), expected);
    }

    void loops()
    {
        // One text for the whole loop syntax: the running number, members written with and without
        // blanks, a condition inside the body and a second loop over a collection that is never
        // supplied.
        const QString text = QStringLiteral("{% for row in rows %}{{forloop.index}}:{{ row.name }}={{row.value}}"
                                            "{% if row %}{% endif %};{% endfor %}|{% for x in none %}X{% endfor %}");
        const EmailTemplateExtractedVariables extracted = extractEmailTemplateVariables(text);
        QCOMPARE(extracted.collections.size(), size_t(2));
        QCOMPARE(extracted.collections[0].first, QStringLiteral("rows"));
        const EmailTemplateCollections collections = {{QStringLiteral("rows"), emailTemplateSampleItems()}};
        // The number starts at 1 and the body is repeated for both sample items. The empty
        // condition vanishes, and the loop over "none" leaves nothing, not even its body once.
        QCOMPARE(::render(text, {}, collections), QStringLiteral("1:Sample Item 1=Sample Value 1;2:Sample Item 2=Sample Value 2;|"));
        // The loop item is a variable with the loop default; a user's default survives re-extraction.
        const auto again = extractEmailTemplateVariables(QStringLiteral("{{ a }}{% for row in rows %}{% endfor %}"),
                                                         vars({{"a", "kept"}, {"gone", "x"}}), extracted.collections);
        // "a" keeps the default the user gave it, "gone" is dropped because the text no longer
        // mentions it, and "row" comes in as a loop item.
        QCOMPARE(again.variables, vars({{"a", "kept"}, {"row", "(loop item)"}}));
        // Collections are treated differently from variables: the text names only "rows", yet
        // "none" from the earlier extraction is still there.
        QCOMPARE(again.collections.size(), size_t(2));
    }

    void subjectHelpers()
    {
        // The subject line follows the rule of the body: a filled variable gives its value, an
        // empty one its name in brackets.
        QCOMPARE(processEmailTemplateVariablesInString(QStringLiteral("Hi {{ name }} {{x}}"), vars({{"name", "Ann"}, {"x", ""}})),
                 QStringLiteral("Hi Ann [x]"));
        // The tag is found in any case, only the first title counts, and the blanks inside it are
        // kept for the caller.
        QCOMPARE(extractEmailTemplateSubjectFromHtml(QStringLiteral("<TITLE> A </TITLE><title>B</title>")), QStringLiteral(" A "));
        QCOMPARE(extractEmailTemplateSubjectFromHtml(QStringLiteral("<p>x</p>")), QString());
    }

    void validator_data()
    {
        const QString dash = QStringLiteral(" \u2014 ");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("errors");
        // Elements that cannot have content need no end tag, a tag ending in "/>" counts as closed
        // whatever its name, and a stray "</br>" is tolerated.
        QTest::newRow("void and self-closing") << "<br><img src=x><br/><div/></br>" << QStringList{};
        // HTML lets a paragraph end without its tag, so the validator must not report it.
        QTest::newRow("optional ends dropped") << "<div><p>One<p>Two</div>" << QStringList{};
        QTest::newRow("unclosed inside closed")
            << "<div>\n<span></div>" << QStringList{QStringLiteral("2:Unclosed tag <span>")};
        // Here the text runs out before any end tag, so the longer message names the one that is
        // missing.
        QTest::newRow("open at end") << "<table>" << QStringList{"1:Unclosed tag <table>" + dash + "missing </table>"};
        QTest::newRow("unexpected td") << "</td>"
                                       << QStringList{"1:Unexpected closing tag </td>" + dash + "no matching opening tag found"};
        // Tags inside an ordinary comment are counted, but not those inside a conditional comment
        // for Outlook, as in the next row. Those hold opening tags whose partners sit in a later
        // comment, and counting them would flag correct templates.
        QTest::newRow("ordinary comment counts") << "<!-- <div> -->" << QStringList{"1:Unclosed tag <div>" + dash + "missing </div>"};
        QTest::newRow("conditional comment ignored") << "<!--[if mso]><table><tr><td><![endif]-->" << QStringList{};
        QTest::newRow("case-insensitive") << "<DIV>x</div>" << QStringList{};
        // Errors come in the order of discovery and not by line: the stray end tag is met while
        // reading, the table is only known to be open when the text ends.
        QTest::newRow("names in capitals written lower-case")
            << "<TABLE>\n</SPAN>"
            << QStringList{"2:Unexpected closing tag </span>" + dash + "no matching opening tag found",
                           "1:Unclosed tag <table>" + dash + "missing </table>"};
        // A tag's name ends at a word boundary, giving back what it must.
        QTest::newRow("name given back to a boundary")
            << "<div-->" << QStringList{"1:Unclosed tag <div>" + dash + "missing </div>"};
        // An underscore belongs to the word, so no shorter name ends at a boundary and neither
        // text is taken for a tag.
        QTest::newRow("no boundary after the name") << "<div_x></span_>" << QStringList{};
        QTest::newRow("tag ends at the first >")
            << "<p\n<b>>\n<i x='>'>"
            << QStringList{"3:Unclosed tag <i>" + dash + "missing </i>"};
        // Without a ">" there is no tag at all, and so nothing that could be unclosed.
        QTest::newRow("unended tag") << "<div\n<span" << QStringList{};
        // A lone half of a surrogate pair makes the text invalid. No errors are reported then, not
        // even for the open div.
        QTest::newRow("not UTF-16") << QString(QChar(0xD800)) + "<div>" << QStringList{};
        QTest::newRow("css fine") << "<style>a { color: red; }</style>" << QStringList{};
        // Lines are counted from the start of the document and not of the style element, so the
        // editor can jump to them directly.
        QTest::newRow("css outside rule")
            << "<style>\ncolor: red;\n</style>"
            << QStringList{"2:CSS: Declaration outside of a rule block" + dash + "missing opening brace \"{\"?"};
        // Blank lines and a comment do not make a declaration. The error points to the line with
        // the opening brace, not to the end of the block.
        QTest::newRow("css empty rule")
            << "<style>\np {\n\n/* x */\n}\n</style>" << QStringList{"2:CSS: Empty rule block" + dash + "no declarations found"};
        // Brackets inside quotes are skipped; otherwise the content value would close the rule too
        // early and the url would leave a bracket open.
        QTest::newRow("css braces in strings") << "<style>a { content: \"}\"; b: url('(') }</style>" << QStringList{};
        QTest::newRow("css apostrophe in comment")
            << "<style>\n/* don't */\n</style>" << QStringList{"2:CSS: Unclosed single quote" + dash + "missing closing quote"};
        // What is still open at the end is reported at the line where it was opened, braces before
        // parentheses.
        QTest::newRow("css unclosed brace and paren")
            << "<style>\na { b: f(\n</style>"
            << QStringList{"2:CSS: Unclosed brace \"{\"" + dash + "missing closing \"}\"",
                           "2:CSS: Unclosed parenthesis \"(\"" + dash + "missing closing \")\""};
        // Closing signs without a partner are reported as they are met, each with its own line.
        QTest::newRow("css stray closers")
            << "<style>}\n)</style>"
            << QStringList{"1:CSS: Unexpected closing brace \"}\"" + dash + "no matching opening brace",
                           "2:CSS: Unexpected closing parenthesis \")\"" + dash + "no matching opening parenthesis"};
    }
    void validator()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, errors);
        QCOMPARE(messages(validateEmailTemplateHtml(html)), errors);
    }

    void analyzerLines()
    {
        const auto issues = analyzeEmailTemplateHtml(QStringLiteral("</a>\n</b>"));
        QCOMPARE(issues.size(), size_t(2));
        // The analyzer counts lines from zero, while the validator's messages above start at one.
        // Mixing up the two puts a marker one line off.
        QCOMPARE(issues[0].line, 0);
        QCOMPARE(issues[1].line, 1);
    }

    void selectors_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rejected");
        // Two paragraphs stand in the table cell and one after the table, so a plain "p" finds
        // three while the selectors through the cell find two.
        QTest::newRow("type") << "p" << 3 << false;
        // Quotes in the selector are only syntax: they match the attribute although the page
        // writes it without any.
        QTest::newRow("descendant attr") << "table[role=\"presentation\"] td p" << 2 << false;
        QTest::newRow("child") << "td > p" << 2 << false;
        QTest::newRow("contains") << "a[style*=\"background\"]" << 1 << false;
        QTest::newRow("class and id") << "p.x#y" << 1 << false;
        // One heading and two links; a list gives the nodes that match any of its parts.
        QTest::newRow("list") << "h1, a" << 3 << false;
        QTest::newRow("pseudo") << "p:hover" << 0 << true;
        QTest::newRow("sibling") << "p + p" << 0 << true;
        QTest::newRow("id without a name") << "p#" << 0 << true;
        QTest::newRow("class without a name") << "p. a" << 0 << true;
        QTest::newRow("attribute without a name") << "a[=x]" << 0 << true;
        QTest::newRow("attribute without a value") << "a[href=]" << 0 << true;
        QTest::newRow("unclosed quote") << "a[href=\"x]" << 0 << true;
        QTest::newRow("unclosed attribute") << "a[href" << 0 << true;
        QTest::newRow("trailing combinator") << "td >" << 0 << true;
        QTest::newRow("empty part") << "p,,a" << 0 << true;
        // A single part that cannot be read refuses the whole list, even though "p" alone would be
        // fine.
        QTest::newRow("refused part") << "p, a:hover" << 0 << true;
    }
    void selectors()
    {
        QFETCH(QString, selector);
        QFETCH(int, count);
        QFETCH(bool, rejected);
        const HtmlTree tree = HtmlTree::parse(QStringLiteral(
            "<h1>H</h1><table role=presentation><tr><td><p class='x' id=y>a</p><p>b</p>"
            "<a style='background: red'>B</a><a>L</a></td></tr></table><p>c</p>"));
        // tryParse() answers with an empty optional where the constructor and select() throw. All
        // three have to agree on what is refused.
        const std::optional<HtmlSelectors> tried = HtmlSelectors::tryParse(selector);
        if (rejected) {
            QVERIFY_THROWS_EXCEPTION(HtmlSelectorError, tree.select(selector));
            QVERIFY_THROWS_EXCEPTION(HtmlSelectorError, HtmlSelectors{selector});
            QVERIFY(!tried);
            return;
        }
        QCOMPARE(int(tree.select(selector).size()), count);
        QVERIFY(tried);
        // Reading a selector first and using it later must not change the result, or the inliner's
        // rules would depend on how they were prepared.
        QVERIFY(tree.select(*tried) == tree.select(selector));
        // A list read once selects the same nodes every time it is used.
        const HtmlSelectors once(selector);
        QVERIFY(tree.select(once) == tree.select(selector));
        QVERIFY(tree.select(once) == tree.select(selector));
        // Over a list made once, the same nodes in the same order.
        QVERIFY(HtmlTree::selectAmong(tree.elements(), once) == tree.select(selector));
    }

    // The tag every match has: the inliner tries a rule only on elements of that tag.
    void requiredTag_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("tag");
        QTest::newRow("type") << "p" << "p";
        // The tag is given in lower case, as the tree stores its names, so the two can be compared
        // directly.
        QTest::newRow("written in capitals") << "P.x" << "p";
        // Only the last compound describes the element itself; "td" is a condition on its parent.
        QTest::newRow("last compound counts") << "td > p" << "p";
        QTest::newRow("with an attribute") << "a[style*=\"background\"]" << "a";
        // Every part of the list ends in the same tag, so the list as a whole still has one.
        QTest::newRow("list of one tag") << "p, td p" << "p";
        // Two different tags give an empty answer, which means that all elements have to be tried.
        // Naming either tag would lose matches of the other.
        QTest::newRow("list of two tags") << "p, a" << "";
        // The part ".x" fits any element, so the p of the other part must not narrow the search.
        QTest::newRow("one part of any tag") << "p, .x" << "";
        QTest::newRow("star") << "td > *" << "";
        QTest::newRow("class only") << ".x" << "";
    }
    void requiredTag()
    {
        QFETCH(QString, selector);
        QFETCH(QString, tag);
        const HtmlSelectors selectors(selector);
        QCOMPARE(selectors.requiredTag(), tag);
        const HtmlTree tree = HtmlTree::parse(QStringLiteral(
            "<table><tr><td><p class='x'>a</p><a style='background: red' class='x'>B</a></td></tr></table><p>c</p>"));
        const std::vector<HtmlNode*> all = tree.select(selectors);
        // Without a match the comparison at the end would hold for two empty lists and prove
        // nothing.
        QVERIFY(!all.empty());
        if (tag.isEmpty())
            return;
        std::vector<HtmlNode*> sameTag = tree.elements();
        // Erasing keeps the remaining elements in document order, and the result has to come out
        // in that order too.
        std::erase_if(sameTag, [&](const HtmlNode* node) { return node->tag != tag; });
        QVERIFY(HtmlTree::selectAmong(sameTag, selectors) == all);
    }

    // Deep nesting: every element is decided once per compound, and the
    // child combinator still binds to the parent alone.
    void deepSelectors_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<int>("count");
        // Twelve div steps over 300 nested divs can be combined in a vast number of ways, and the
        // leading "x" fits none of them. A search that tried the combinations one by one would not
        // finish.
        QString noMatch = QStringLiteral("x");
        for (int i = 0; i < 12; ++i)
            noMatch += QStringLiteral(" div");
        QTest::newRow("leftmost never matches") << noMatch + QStringLiteral(" span") << 0;
        // Every div but the outermost has another div above it: 300 - 1 = 299.
        QTest::newRow("descendants") << "div div" << 299;
        // The section's child is the outermost div, and the 299 below it match. The step through
        // all ancestors has to be free to reach up to that one.
        QTest::newRow("child then descendant") << "section > div div" << 299;
        // Only the second div has a parent that is itself a child of the section.
        QTest::newRow("child of the top only") << "section > div > div" << 1;
        // The span's parent and that parent's parent are both divs, and the section is somewhere
        // above them.
        QTest::newRow("child chain at the bottom") << "section div > div > span" << 1;
        // The section's own child holds another div and not the span, so there is no match. A
        // child step treated as any descendant would find one here.
        QTest::newRow("child chain too long") << "section > div > span" << 0;
        QTest::newRow("list") << "p, section > div span, b" << 1;
    }
    void deepSelectors()
    {
        QFETCH(QString, selector);
        QFETCH(int, count);
        const HtmlTree tree = HtmlTree::parse(QStringLiteral("<section>") + QStringLiteral("<div>").repeated(300)
                                              + QStringLiteral("<span>s</span>") + QStringLiteral("</div>").repeated(300)
                                              + QStringLiteral("</section>"));
        QCOMPARE(int(tree.select(selector).size()), count);
        QCOMPARE(int(HtmlTree::selectAmong(tree.elements(), HtmlSelectors(selector)).size()), count);
    }

    void inliner()
    {
        const QString plain = QStringLiteral("<p style=\"color: red\">x</p>");
        // With nothing to inline the text is returned as it was; writing the tree back would have
        // put html, head and body around it.
        QCOMPARE(inlineEmailTemplateStyles(plain), plain);
        const QString cell = inlineEmailTemplateStyles(
            QStringLiteral("<table><tr><td width=\"600\" bgcolor=\"#fff\" style=\"padding: 4px\">x</td></tr></table>"));
        // Width and background attributes are turned into declarations placed before the existing
        // ones. A later declaration wins, so a style the author wrote keeps priority over the old
        // attribute.
        QVERIFY2(cell.contains(QLatin1String("style=\"width: 600px; background-color: #fff; padding: 4px\"")), qPrintable(cell));
        // An important rule beats the element's own colour and takes its place. The word
        // !important itself is dropped, and the margin is left alone.
        const QString important = inlineEmailTemplateStyles(
            QStringLiteral("<style>p { color: red !important; }</style><p style=\"color: blue; margin: 0\">x</p>"));
        QVERIFY2(important.contains(QLatin1String("style=\"color: red;; margin: 0\"")), qPrintable(important));
        QVERIFY(!important.contains(QLatin1String("<style")));
        // Rules for narrow screens cannot be expressed in a style attribute and are left out;
        // those with a minimum width are taken as the normal case and applied. Of "p:hover, b"
        // only b can be applied. HtmlSelectors refuses such a list as a whole, so the parts have
        // to be tried one by one.
        const QString media = inlineEmailTemplateStyles(QStringLiteral(
            "<style>@media (max-width: 600px) { p { color: red; } } @media (min-width: 10px) { p { margin: 1px; } } "
            "p:hover, b { color: green; }</style><p>x</p><b>y</b>"));
        QVERIFY2(media.contains(QLatin1String("<p style=\"margin: 1px;\">")), qPrintable(media));
        QVERIFY2(media.contains(QLatin1String("<b style=\"color: green;\">")), qPrintable(media));
        QCOMPARE(stripEmailCssAtRuleBlocks(QStringLiteral("@import url(x); a{b:c}")), QString());
        QCOMPARE(stripEmailCssAtRuleBlocks(QStringLiteral("@charset 'x'; ")), QStringLiteral(" "));
        // Separate width, style and colour of one side are joined into a single declaration, in
        // that order. The second div shows that one of them alone is enough for the short form,
        // and that an empty element with a border gets a blank as content.
        const QString borders = inlineEmailTemplateStyles(QStringLiteral(
            "<div style=\"border-top-width: 1px; border-top-style: solid; border-top-color: #ccc\">a</div>"
            "<div style=\"border-color: red\"></div>"));
        QVERIFY2(borders.contains(QLatin1String("style=\"border-top: 1px solid #ccc\">a")), qPrintable(borders));
        QVERIFY2(borders.contains(QLatin1String("style=\"border: red\"> </div>")), qPrintable(borders));
        // Instead of the direction, the columns themselves are turned round: 1, 2, 3 become 3, 2,
        // 1 and the declaration goes away. Leaving it in would reverse them twice. The middle span
        // has no blank after its colon and must still be recognised as a column.
        const QString rtl = inlineEmailTemplateStyles(QStringLiteral(
            "<div style=\"direction: rtl; color: red\"><span style=\"display: inline-block\">1</span>"
            "<span style=\"display:inline-block\">2</span><span style=\"display: inline-block\">3</span></div>"));
        QVERIFY2(rtl.contains(QLatin1String("<div style=\"color: red\"><span style=\"display: inline-block\">3</span>"
                                            "<span style=\"display:inline-block\">2</span>")),
                 qPrintable(rtl));
        // A font size of zero is removed, since the declaration would hide the text when it is set
        // on the element itself.
        QVERIFY(inlineEmailTemplateStyles(QStringLiteral("<p style=\"font-size: 0px; color: red\">x</p>"))
                    .contains(QLatin1String("<p style=\"color: red\">")));
    }

    // A tree written back escapes what text and attribute values need, in any
    // place of the text, and leaves style text, comments and other tags as read.
    void treeWritten_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text entities") << QStringLiteral("<p>a &amp; b &lt; c &gt; d</p>")
                                       << QStringLiteral("<p>a &amp; b &lt; c &gt; d</p>");
        QTest::newRow("only an entity") << QStringLiteral("<p>&lt;</p>") << QStringLiteral("<p>&lt;</p>");
        QTest::newRow("no-break space") << QStringLiteral("<p>&nbsp;x&nbsp;</p>") << QStringLiteral("<p>&nbsp;x&nbsp;</p>");
        // In a value the quote, the ampersand and the no-break space have to be escaped, while "<"
        // may stay. Single quotes around the value are written back as double ones, which is why
        // the quote inside needs its entity.
        QTest::newRow("attribute") << QStringLiteral("<p title='a\"b&amp;c<d&nbsp;'>t</p>")
                                   << QStringLiteral("<p title=\"a&quot;b&amp;c<d&nbsp;\">t</p>");
        // The reader takes style text literally, so an entity written there would become part of
        // the CSS and break the selector.
        QTest::newRow("style text") << QStringLiteral("<style>a > b { x: '&' }</style>")
                                    << QStringLiteral("<style>a > b { x: '&' }</style>");
        // The missing html, head and body are added by the reader, after the leading comment. The
        // unknown tag keeps its name and its place.
        QTest::newRow("comment and unknown tag") << QStringLiteral("<!--c--><custom-tag data-x=\"1\">y</custom-tag>")
                                                 << QStringLiteral("<!--c--><html><head></head><body><custom-tag data-x=\"1\">y</custom-tag>");
        // A vertical tab is part of a tag name, so this is no second html tag.
        QTest::newRow("vertical tab in a tag name") << QStringLiteral("<p><HTML\v>x</p>") << QStringLiteral("<p><html\v>x</html\v></p>");
        // Far more of the reader's memory than one of its blocks, and texts
        // and values longer than a block's share.
        QString many;
        // Numbered titles and texts make every paragraph different, so a mixed-up or repeated node
        // would show in the result.
        for (int i = 0; i < 3000; ++i)
            many += QStringLiteral("<p title=\"t%1\">x%1</p>").arg(i);
        QTest::newRow("many elements") << many << many;
        // The ampersand sits deep inside the text, with long runs on both sides, so both runs have
        // to be copied whole around the one escaped sign.
        const QString longText = QString(40000, u'a') + QStringLiteral("&amp;") + QString(30000, u'b');
        QTest::newRow("long text") << QStringLiteral("<p>") + longText + QStringLiteral("</p><p>after</p>")
                                   << QStringLiteral("<p>") + longText + QStringLiteral("</p><p>after</p>");
        const QString longValue = QString(20000, u'v');
        // arg() fills every %1, so the same long value lands in two attributes of one element.
        QTest::newRow("long values") << QStringLiteral("<p title='%1' alt='%1'>x</p>").arg(longValue)
                                     << QStringLiteral("<p title=\"%1\" alt=\"%1\">x</p>").arg(longValue);
    }

    void treeWritten()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const QString written = HtmlTree::parse(html).serialize();
        // The written document also has the html, head and body around the part under test, so the
        // expected text is only searched for.
        QVERIFY2(written.contains(expected), qPrintable(written));
        // Reading and writing again must change nothing. A sign escaped twice, such as
        // "&amp;amp;", would show up here.
        QCOMPARE(HtmlTree::parse(written).serialize(), written);
    }

    // Property names and !important are matched in any case, and a rule's
    // declarations reach every element it selects.
    void inlinerAnyCase_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero font size") << QStringLiteral("<p style=\"FONT-SIZE: 0; color: red\">x</p>")
                                        << QStringLiteral("<p style=\"color: red\">x</p>");
        // Property and value are both recognised in capitals. The columns swap places with their
        // styles as written, and the div keeps an empty style attribute after losing its only
        // declaration.
        QTest::newRow("rtl columns") << QStringLiteral("<div style=\"DIRECTION: RTL\"><span style=\"DISPLAY: INLINE-BLOCK\">1</span>"
                                                       "<span style=\"Display: Inline-Block\">2</span></div>")
                                     << QStringLiteral("<div style=\"\"><span style=\"Display: Inline-Block\">2</span>"
                                                       "<span style=\"DISPLAY: INLINE-BLOCK\">1</span></div>");
        // Two of the three parts are enough to join, and the new declaration is written in lower
        // case whatever the originals looked like.
        QTest::newRow("border longhands") << QStringLiteral("<div style=\"BORDER-LEFT-WIDTH: 2px; Border-Left-Style: dashed\">a</div>")
                                          << QStringLiteral("<div style=\"border-left: 2px dashed\">a</div>");
        QTest::newRow("empty bordered") << QStringLiteral("<div style=\"BORDER: 1px solid\"></div>")
                                        << QStringLiteral("<div style=\"BORDER: 1px solid\"> </div>");
        // The rule has to reach both paragraphs: it replaces the colour of the first and gives the
        // second a style attribute it did not have.
        QTest::newRow("important on two elements")
            << QStringLiteral("<style>p { COLOR: red !IMPORTANT }</style><p style=\"color: blue\">a</p><p>b</p>")
            << QStringLiteral("<p style=\"COLOR: red\">a</p><p style=\"COLOR: red\">b</p>");
        // "direct" only resembles the property "direction", so the second value has to come out
        // untouched. The first shows that blanks at both ends are trimmed.
        QTest::newRow("no pattern word") << QStringLiteral("<p style=\" color: red \">x</p><p style=\"color: direct\">y</p>")
                                         << QStringLiteral("<p style=\"color: red\">x</p><p style=\"color: direct\">y</p>");
    }

    void inlinerAnyCase()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const QString inlined = inlineEmailTemplateStyles(html);
        QVERIFY2(inlined.contains(expected), qPrintable(inlined));
        // Given the caller's tree, the inliner rewrites that tree the same way.
        HtmlTree tree = HtmlTree::parse(html);
        // This overload works on the caller's tree and changes it, so the tree must not be used
        // afterwards as if it still held the source.
        QCOMPARE(inlineEmailTemplateStyles(html, tree), inlined);
        QCOMPARE(tree.serialize(), inlined);
    }

    void parserStyleDeclarations()
    {
        // A piece with a second colon is no declaration; blanks around either side are dropped.
        const auto blocks = parseEmailTemplateBlocksFromHtml(
            QStringLiteral("<p style=\"color: red; font-size: 12px:3; margin :  4px ;text-align:\">x</p>"));
        QCOMPARE(blocks.size(), size_t(1));
        QCOMPARE(blocks[0].styles.color, std::optional<QString>(QStringLiteral("red")));
        QCOMPARE(blocks[0].styles.margin, std::optional<QString>(QStringLiteral("4px")));
        QCOMPARE(blocks[0].styles.fontSize, std::optional<QString>());
        QCOMPARE(blocks[0].styles.textAlign, std::optional<QString>());
    }

    void parserWelcomeSource()
    {
        const auto blocks = parseEmailTemplateBlocksFromHtml(emailTemplateWelcomeSource());
        QCOMPARE(blocks.size(), size_t(2));
        QCOMPARE(blocks[0].id, QStringLiteral("block-0"));
        QCOMPARE(blocks[0].type, EmailTemplateBlockType::heading1);
        QCOMPARE(blocks[0].styles.margin, std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(blocks[0].styles.textAlign, std::optional<QString>(QStringLiteral("center")));
        // The source is indented and the block keeps those blanks, so they are trimmed here before
        // comparing.
        QCOMPARE(blocks[0].content.trimmed(), QStringLiteral("Welcome to {{companyName}}!"));
        QCOMPARE(blocks[1].type, EmailTemplateBlockType::paragraph);
        // Style values are kept as the texts in the source, with all four numbers, and are not
        // split by side.
        QCOMPARE(blocks[1].styles.margin, std::optional<QString>(QStringLiteral("20px 0 0 0")));
        QCOMPARE(blocks[1].styles.fontSize, std::optional<QString>(QStringLiteral("16px")));
    }

    void parserPaths_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("blocks"); // id:type index:content
        // Blocks are collected by kind, headings, then paragraphs, images and buttons, and not in
        // the order of the page. The blank paragraph gives no block but uses up number 2, so the
        // ids jump from 1 to 3. The second link has no background and is therefore no button.
        QTest::newRow("grouped by kind")
            << "<table role=\"presentation\"><tr><td><p>P1</p><h2>H</h2><img src=\"i.png\"><a href=\"u\" style=\"background-color: red\">B</a>"
               "<a href=\"n\">L</a><p> </p><p>P2</p></td></tr></table>"
            << QStringList{"block-0:1:H", "block-1:3:P1", "block-3:3:P2", "block-4:5:i.png", "block-5:4:B"};
        // Without tables the elements are read directly. Markup inside the paragraph is reduced to
        // its text, so the bold "y" loses its tag.
        QTest::newRow("no tables") << "<h1>T</h1><p>x <b>y</b></p>" << QStringList{"block-0:0:T", "block-1:3:x y"};
        // With no known element but some text, that text becomes one paragraph with an id of its
        // own.
        QTest::newRow("text only") << "<div>just text</div>" << QStringList{"block-text:3:just text"};
        QTest::newRow("nothing") << "<div> </div>" << QStringList{};
        // The word alone is enough for the source to be taken as made for Outlook. It is then kept
        // as one html block, because splitting it would lose what its conditional comments hold.
        QTest::newRow("outlook word") << "<p>outlook</p>" << QStringList{"block-html:8:<body><p>outlook</p></body>"};
        // A complete document is kept as it was written, while the fragment above came back inside
        // a body.
        QTest::newRow("full document kept")
            << "<html><!-- mso --><p>x</p></html>" << QStringList{"block-html:8:<html><!-- mso --><p>x</p></html>"};
    }
    void parserPaths()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, blocks);
        QStringList got;
        for (const auto& b : parseEmailTemplateBlocksFromHtml(html))
            got << b.id + u':' + QString::number(int(b.type)) + u':' + b.content;
        // Ids, kinds and contents are compared together and in order, so a block that only moved
        // is noticed as well.
        QCOMPARE(got, blocks);
        // Given the caller's tree, the same blocks, and the tree as it was.
        const HtmlTree tree = HtmlTree::parse(html);
        const QString before = tree.serialize();
        // The parser may use a tree the caller already has. It takes it as const and must leave it
        // unchanged, since the caller may go on to use it.
        QVERIFY(parseEmailTemplateBlocksFromHtml(html, tree) == parseEmailTemplateBlocksFromHtml(html));
        QCOMPARE(tree.serialize(), before);
    }

    void parserLimits()
    {
        // The paragraph is ordinary apart from its length. Past a certain size the parser does not
        // take the source apart and returns it as one html block.
        const QString big = QStringLiteral("<p>") + QString(5000, u'a') + QStringLiteral("</p>");
        const auto blocks = parseEmailTemplateBlocksFromHtml(big);
        QCOMPARE(blocks.size(), size_t(1));
        QCOMPARE(blocks[0].type, EmailTemplateBlockType::html);
        QString tables;
        for (int i = 0; i < 11; ++i)
            tables += QStringLiteral("<table></table>");
        // Too many tables have the same effect, even though the paragraph behind them could be
        // read.
        QCOMPARE(parseEmailTemplateBlocksFromHtml(tables + QStringLiteral("<p>x</p>"))[0].type, EmailTemplateBlockType::html);
        // Styles: only supported properties; none found gives the type's defaults.
        const auto styled = parseEmailTemplateBlocksFromHtml(
            QStringLiteral("<p style=\"font-weight: bold\">a</p><h1 style=\"color: red; background: url(http://x)\">b</h1>"));
        // Bold is not a property that blocks store, so nothing usable is found and the paragraph
        // gets its default styles.
        QCOMPARE(styled[0].styles, defaultEmailTemplateBlock(EmailTemplateBlockType::paragraph, {}).styles);
        // As soon as one property is found the defaults are not mixed in: the heading has its
        // colour and nothing else. The background is passed over; the colon in its address alone
        // keeps that piece from being a declaration.
        EmailTemplateBlockStyles red;
        red.color = QStringLiteral("red");
        QCOMPARE(styled[1].styles, red);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestEmailTemplateHtml)
#include "tst_email_template_html.moc"
