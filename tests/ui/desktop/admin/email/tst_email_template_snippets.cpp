// The snippet library of the source editor: the nine snippets in their
// order with their exact code, and in the editor's own window the add
// button appends a snippet at the end of the source (after a line break,
// wherever the caret is), twice when pressed twice, into the editor state,
// as one step that undo takes back.

#include "core/theme/app_theme.h"
#include "features/admin/email/email_template_editor.h"
#include "features/admin/email/email_template_snippets.h"
#include "ui/desktop/admin/email/email_template_screen.h"
#include "ui/desktop/admin/email/email_template_snippet_library.h"

#include "ui/app_window_tree.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace email_template_snippets_test {

// Looks a snippet up by its exact, case-sensitive name and returns the position of the first
// match, or -1 when there is none. A caller that indexes with the result must use a name that
// exists, because -1 cast to std::size_t becomes the largest possible index.
int snippetIndex(const QString& name)
{
    const auto list = emailTemplateSnippets();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}

} // namespace email_template_snippets_test

using namespace email_template_snippets_test;

// The first tests read emailTemplateSnippets() directly and need no window. The last one drives
// the real screen and uses the same positions to find the row buttons, so the library has to show
// its rows in list order.
class TstEmailTemplateSnippets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this once before the first test, so the theme is in place before any widget is
    // built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void theListIsFixed()
    {
        QStringList names;
        for (const EmailTemplateSnippet& s : emailTemplateSnippets())
            names << s.name;
        // Comparing whole lists checks order, count and spelling together: an added, missing,
        // doubled or moved snippet fails here.
        QCOMPARE(names, QStringList({QStringLiteral("Basic Table"), QStringLiteral("Button"), QStringLiteral("Responsive Image"),
                                     QStringLiteral("Two Column"), QStringLiteral("Liquid For Loop"), QStringLiteral("Liquid If Statement"),
                                     QStringLiteral("Variable"), QStringLiteral("Spacer"), QStringLiteral("Divider")}));
    }

    void codeIsExact_data()
    {
        // The column names and types must match what codeIsExact() fetches, since QtTest looks
        // them up by name at run time.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("variable keeps the blanks inside the braces") << "Variable" << "{{ variable_name }}";
        // The adjacent literals join into one string, so the row line is indented by two blanks
        // and the cell line by four.
        QTest::newRow("table with its indents")
            << "Basic Table"
            << "<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n  <tr>\n    "
               "<td>Content here</td>\n  </tr>\n</table>";
        QTest::newRow("loop") << "Liquid For Loop" << "{% for item in items %}\n  <p>{{ item.name }}</p>\n{% endfor %}";
        QTest::newRow("spacer") << "Spacer"
                                << "<tr>\n  <td height=\"20\" style=\"font-size: 0; line-height: 0;\">\n    &nbsp;\n  </td>\n</tr>";
    }
    void codeIsExact()
    {
        QFETCH(QString, name);
        const int index = snippetIndex(name);
        // Stops the test on an unknown name before the index is used below.
        QVERIFY(index >= 0);
        QTEST(emailTemplateSnippets()[std::size_t(index)].code, "code");
    }

    // Longer snippets are pinned by their line count and last line instead of their full text. An
    // empty "last" means that the last line is not compared.
    void linesAndEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("last");
        QTest::newRow("button") << "Button" << 12 << "<![endif]-->";
        QTest::newRow("two column") << "Two Column" << 24 << "</table>";
        QTest::newRow("if") << "Liquid If Statement" << 5 << "{% endif %}";
        QTest::newRow("divider") << "Divider" << 9 << "</tr>";
        // This snippet is a single line, so its end is left to
        // theImageCarriesItsAttributesInOrder(), which checks the whole of it.
        QTest::newRow("image") << "Responsive Image" << 1 << "";
    }
    void linesAndEnds()
    {
        QFETCH(QString, name);
        QFETCH(QString, last);
        const QString code = emailTemplateSnippets()[std::size_t(snippetIndex(name))].code;
        // Each insert brings its own line break in front, so a snippet must not end with one. It
        // would also raise the count below: "a\nb" splits into 2 parts, "a\nb\n" into 3.
        QVERIFY(!code.endsWith(QLatin1Char('\n')));
        QTEST(int(code.split(QLatin1Char('\n')).size()), "lines");
        if (!last.isEmpty())
            QCOMPARE(code.split(QLatin1Char('\n')).last(), last);
    }

    void theImageCarriesItsAttributesInOrder()
    {
        const QString code = emailTemplateSnippets()[std::size_t(snippetIndex(QStringLiteral("Responsive Image")))].code;
        // The anchors make the pattern cover the whole snippet, so extra text or another attribute
        // order fails. Only the image source may vary, as long as it is not empty and holds no
        // quote.
        static const QRegularExpression form(QStringLiteral(
            "^<img src=\"[^\"]+\" alt=\"Description\" style=\"display: block; max-width: 100%; height: auto;\" width=\"600\" />$"));
        QVERIFY2(form.match(code).hasMatch(), qPrintable(code));
    }

    // In the editor: the caret sits mid-source, yet each insert lands at the end.
    void insertingAppendsAtTheEnd_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void insertingAppendsAtTheEnd()
    {
        QFETCH(int, width);
        // The width picks the height, giving windows of 1366 x 800 and 1920 x 1080.
        AppWindowTree tree(width, width == 1366 ? 800 : 1080);
        ProviderContainer container;
        auto* layout = new QVBoxLayout(tree.page);
        // Without margins the screen fills the page, so the column is measured as it is laid out
        // at this window size.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new EmailTemplateScreen(container, tree.page);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        EmailTemplateEditorController& editor = container.read(emailTemplateEditorProvider);
        // A source template is what brings up the source editor with the snippet column. The
        // column appears through the event loop, hence the wait that follows.
        editor.createBlankSourceTemplate();
        QTRY_VERIFY(screen->snippetLibrary()->isVisible());
        EmailTemplateSnippetLibrary* library = screen->snippetLibrary();
        QCOMPARE(library->count(), 9);
        // Every row's button lies whole inside the column once laid out.
        for (int i = 0; i < library->count(); ++i) {
            QToolButton* add = library->insertButton(i);
            // The button's corner is mapped into the library's coordinates first, because its own
            // geometry is relative to its direct parent. The next check also fails when another
            // widget clips or covers part of the button.
            QTRY_VERIFY(library->rect().contains(QRect(add->mapTo(library, QPoint(0, 0)), add->size())));
            QTRY_VERIFY(add->visibleRegion().boundingRect().size() == add->size());
        }
        // The column is 180 units wide, converted with the window's own scale factor rather than
        // compared as raw pixels.
        QCOMPARE(library->width(), scaledPx(180, tree.scale->factor()));

        QPlainTextEdit* text = screen->sourceEditor()->textEdit();
        const QString start = text->toPlainText();
        // With more than 10 characters, half the length is at least 5 and short of the end, so the
        // caret really sits inside the text.
        QVERIFY(start.size() > 10);
        QTextCursor caret = text->textCursor();
        caret.setPosition(int(start.size() / 2));
        text->setTextCursor(caret);
        text->setFocus();

        QToolButton* variable = library->insertButton(snippetIndex(QStringLiteral("Variable")));
        QVERIFY(variable && variable->isVisible());
        QCOMPARE(variable->toolTip(), QStringLiteral("Insert snippet"));
        // Two separate presses must give two copies, each on its own line. The caret set above
        // must not draw either of them into the middle.
        QTest::mouseClick(variable, Qt::LeftButton);
        QTest::mouseClick(variable, Qt::LeftButton);
        const QString twice = start + QStringLiteral("\n{{ variable_name }}\n{{ variable_name }}");
        QCOMPARE(text->toPlainText(), twice);
        // The state is read without waiting, so the edit has to reach the editor controller during
        // the click itself.
        QCOMPARE(editor.state().sourceHtml, twice);

        // A click on the row's name inserts nothing.
        auto* name = library->findChildren<QLabel*>(QStringLiteral("emailSnippetName")).at(0);
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(text->toPlainText(), twice);

        QTest::mouseClick(library->insertButton(snippetIndex(QStringLiteral("Liquid For Loop"))), Qt::LeftButton);
        // This snippet has three lines, which makes it the useful case for undo below: line break
        // and lines must all go in one step.
        QVERIFY(text->toPlainText().endsWith(QStringLiteral("\n{{ variable_name }}\n{% for item in items %}\n  <p>{{ item.name }}</p>\n{% endfor %}")));
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/email-snippets-%1.png").arg(width));
        // One undo leads back to the text with two variables, not to the start, so each press is a
        // step of its own. The editor state has to follow the undo as well.
        text->undo();
        QCOMPARE(text->toPlainText(), twice);
        QCOMPARE(editor.state().sourceHtml, twice);
    }
};

FERROLYN_TEST_MAIN(TstEmailTemplateSnippets)
#include "tst_email_template_snippets.moc"
