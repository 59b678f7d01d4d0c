// The e-mail template editor's state changes and its mode switches.

#include "features/admin/email/email_template_editor.h"

#include <QtTest>

using namespace ferrolyn;

// Each test makes its own controller, so nothing carries over from one to the next. Changes go in
// through the controller's methods and are read back from state(), where texts, blocks, variables,
// selection and the dirty flag live together.
class TestEmailTemplateEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadAndDuplicate()
    {
        EmailTemplateEditorController c;
        EmailTemplate t;
        t.id = QStringLiteral("7");
        // No name is set, so the default name is used. The title supplies the subject, and the two
        // variables are "name" and the loop item "r"; "rows" is a collection and is not counted.
        t.htmlTemplate = QStringLiteral("<title>Hi {{ name }}</title>{% for r in rows %}{% endfor %}");
        t.version = 3;
        c.loadTemplate(t);
        QCOMPARE(c.state().templateName, QStringLiteral("Untitled Template"));
        QCOMPARE(c.state().subjectLine, QStringLiteral("Hi {{ name }}"));
        QCOMPARE(c.state().editorMode, EmailTemplateEditorMode::source);
        QCOMPARE(c.state().variables.size(), size_t(2));
        QCOMPARE(c.state().templateVersion, qint64(3));
        QVERIFY(!c.state().isDirty);
        // A copy must not pass for the template it came from: id and version are cleared, and it
        // is dirty at once because it has not been stored anywhere.
        c.duplicate();
        QCOMPARE(c.state().templateName, QStringLiteral("Untitled Template Copy"));
        QVERIFY(c.state().templateId.isEmpty());
        QCOMPARE(c.state().templateVersion, qint64(0));
        QVERIFY(c.state().isDirty);
    }

    void subjectRewritesFirstTitleEscaped()
    {
        EmailTemplateEditorController c;
        c.importHtml(QStringLiteral("<title>a</title><title>b</title>"), QStringLiteral("x"));
        c.setSubjectLine(QStringLiteral("A & B </title><script>"));
        // Only the first title is rewritten, and the subject is escaped so that its "</title>"
        // cannot end the element early. The state keeps the subject as typed, so it is not escaped
        // twice on the next change.
        QCOMPARE(c.state().sourceHtml, QStringLiteral("<title>A &amp; B &lt;/title&gt;&lt;script&gt;</title><title>b</title>"));
        QCOMPARE(c.state().subjectLine, QStringLiteral("A & B </title><script>"));
    }

    void moveBlock_data()
    {
        QTest::addColumn<int>("from");
        // The target is an index in the list after the block was taken out. Moving 0 to 2 in "abc"
        // leaves "bc", and inserting at 2 gives "bca". Target 3 is therefore past the end,
        // although three blocks exist.
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order"); // empty: refused
        QTest::newRow("first to last") << 0 << 2 << "bca";
        QTest::newRow("last to first") << 2 << 0 << "cab";
        QTest::newRow("old past end") << 3 << 0 << "";
        QTest::newRow("new past end of shortened list") << 0 << 3 << "";
        QTest::newRow("negative") << -1 << 0 << "";
    }
    void moveBlock()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        EmailTemplateEditorController c;
        for (const char* id : {"a", "b", "c"})
            c.addBlock(defaultEmailTemplateBlock(EmailTemplateBlockType::paragraph, QString::fromLatin1(id)));
        const bool moved = c.moveBlock(from, to);
        QCOMPARE(moved, !order.isEmpty());
        QString got;
        for (const auto& b : c.state().blocks)
            got += b.id;
        // A refused move must also leave the order as it was, not only return false.
        QCOMPARE(got, order.isEmpty() ? QStringLiteral("abc") : order);
    }

    // Source to blocks and back: the hand-written source survives unless the
    // blocks were edited; keeping it whole loses nothing.
    void sourceSurvivesRoundTrip()
    {
        EmailTemplateEditorController c;
        c.createBlankSourceTemplate();
        // The comment is something no block can hold, so it is lost whenever the source is
        // generated anew from the blocks.
        const QString handWritten = c.state().sourceHtml + QStringLiteral("\n<!-- note -->");
        c.setSourceHtml(handWritten);
        c.setEditorMode(EmailTemplateEditorMode::block);
        QCOMPARE(c.state().blocks.size(), size_t(2));
        // Nothing was edited in between, so the remembered source comes back letter for letter,
        // comment included.
        c.setEditorMode(EmailTemplateEditorMode::source);
        QCOMPARE(c.state().sourceHtml, handWritten);

        c.setEditorMode(EmailTemplateEditorMode::block);
        // The callback gets the block as const and returns a changed copy. This edit is what makes
        // the remembered source out of date.
        c.updateBlock(QStringLiteral("block-1"), [](const EmailTemplateBlock& b) {
            EmailTemplateBlock next = b;
            next.content = QStringLiteral("Edited");
            return next;
        });
        // After an edit the source has to be written from the blocks, or the change would be lost
        // on the way back.
        c.setEditorMode(EmailTemplateEditorMode::source);
        QVERIFY(c.state().sourceHtml.contains(QLatin1String("Edited")));
        QVERIFY(c.state().sourceHtml.contains(QLatin1String("mso")));

        c.setSourceHtml(handWritten);
        // With keepWhole the source is not parsed but put into a single block. As that block is a
        // whole document, effectiveHtml() returns it without a frame around it.
        c.setEditorMode(EmailTemplateEditorMode::block, EmailSourceToBlocks::keepWhole);
        QCOMPARE(c.state().blocks.size(), size_t(1));
        QCOMPARE(c.state().blocks[0].content, handWritten);
        QCOMPARE(c.state().effectiveHtml(false), handWritten);
    }

    void blankBlockTemplateAndVariables()
    {
        EmailTemplateEditorController c;
        c.createBlankBlockTemplate();
        QVERIFY(!c.state().isDirty);
        QCOMPARE(c.state().variables.size(), size_t(2));
        // The name is trimmed before it is compared, so the second call finds "extra" already
        // present and adds nothing: two variables become three, not four.
        c.addVariable(QStringLiteral("  extra "));
        c.addVariable(QStringLiteral("extra"));
        QCOMPARE(c.state().variables.back().name, QStringLiteral("extra"));
        QCOMPARE(c.state().variables.size(), size_t(3));
        c.updateVariableDefault(QStringLiteral("companyName"), QStringLiteral("Acme"));
        // With true the defaults are filled in; with false the placeholders stay, so the stored
        // template never contains a default.
        QVERIFY(c.state().effectiveHtml(true).contains(QLatin1String("Welcome to Acme!")));
        QVERIFY(c.state().effectiveHtml(false).contains(QLatin1String("Welcome to {{companyName}}!")));
        // Adding variables and changing their defaults is not counted as an edit of the template.
        QVERIFY(!c.state().isDirty);
        c.selectBlock(QStringLiteral("block-0"));
        // Passing no id does not clear the selection. Removing the selected block does, as an id
        // without a block would otherwise remain.
        c.selectBlock(std::nullopt);
        QCOMPARE(c.state().selectedBlockId, std::optional<QString>(QStringLiteral("block-0")));
        c.removeBlock(QStringLiteral("block-0"));
        QVERIFY(!c.state().selectedBlockId);
        // The number of the removed block is not handed out again, so an old id cannot come to
        // mean a new block.
        QCOMPARE(c.nextBlockId(), QStringLiteral("block-2"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestEmailTemplateEditor)
#include "tst_email_template_editor.moc"
