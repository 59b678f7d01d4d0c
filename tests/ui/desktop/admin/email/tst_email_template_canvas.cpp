// The block editor's canvas in the app's window: palette drops append a
// block and mark the sheet while over it, a block's handle moves it, and
// each block is drawn from its content and styles with text kept as text.

#include "features/admin/email/email_template_editor.h"
#include "ui/desktop/admin/email/email_template_canvas.h"
#include "ui/desktop/admin/email/email_template_preview.h"
#include "ui/desktop/admin/email/email_template_screen.h"

#include "ui/app_window_tree.h"
#include "ui/desktop/admin/email/email_block_drop.h"
#include "support/png_bytes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace email_template_canvas_test {

// Exercises the block editor's canvas through real drag, mouse and key events, and checks both the
// editor's state and the widgets drawn from it. The rig puts the whole screen into a window; the
// screen and the tests share one editor controller from the same container, so an edit on either
// side is seen by the other. State is compared right after an event, while widgets are polled
// because they follow later. Drops go through dropOnEmailCanvas, which takes window coordinates
// and reports how far the drag got. One test uses the canvas without its screen and has to sync it
// by hand.
struct CanvasRig {
    AppWindowTree tree;
    ProviderContainer container;
    EmailTemplateScreen* screen = nullptr;
    explicit CanvasRig(int width = 1366) : tree(width, 800)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new EmailTemplateScreen(container, tree.page);
        layout->addWidget(screen);
    }
    // Reads the controller from the container that the screen was given, so the tests edit the
    // very state that the canvas shows.
    EmailTemplateEditorController& editor() { return container.read(emailTemplateEditorProvider); }
    EmailTemplateCanvas* canvas() { return screen->canvas(); }
    // A block template holding exactly `blocks`.
    void load(const std::vector<EmailTemplateBlock>& blocks)
    {
        // A new blank template comes with two blocks of its own, so these are removed before the
        // wanted ones go in.
        editor().createBlankBlockTemplate();
        EmailTemplateEditorController& e = editor();
        // The first id is read from the live state on each pass, since every removal changes which
        // block is in front.
        while (!e.state().blocks.empty())
            e.removeBlock(e.state().blocks.front().id);
        for (const EmailTemplateBlock& b : blocks)
            e.addBlock(b);
    }
    // Converts a point inside a widget to window coordinates, the form in which dropOnEmailCanvas
    // looks for the widget under the pointer.
    QPoint windowPointOf(QWidget* w, QPoint local) { return w->mapTo(&tree.window, local); }
    // A wrong index throws instead of reading past the end. Tests wait for the expected number of
    // widgets before they call this.
    EmailTemplateCanvasBlock* shown(int i) { return canvas()->blockWidgets().at(size_t(i)); }
};

// Starts from the default block of the given type, so styles and other settings are the ones a new
// block would have.
EmailTemplateBlock block(EmailTemplateBlockType type, const QString& id, const QString& content = {})
{
    EmailTemplateBlock b = defaultEmailTemplateBlock(type, id);
    // Null, the default argument, keeps the type's own content. A string that is empty but not
    // null replaces it, which isEmpty could not tell apart.
    if (!content.isNull())
        b.content = content;
    return b;
}

// Lists the ids in block order, so that one comparison checks both which blocks exist and where
// they stand.
QStringList ids(const EmailTemplateEditorState& s)
{
    QStringList out;
    for (const auto& b : s.blocks)
        out << b.id;
    return out;
}

} // namespace email_template_canvas_test

using namespace email_template_canvas_test;

class TstEmailTemplateCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cssColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QColor>("colour");
        // Blanks around the value are ignored, and the next row shows that the hash is optional
        // and the case of the digits does not matter.
        QTest::newRow("six digits in blanks") << "  #f4f4f4 " << true << QColor(0xf4, 0xf4, 0xf4, 255);
        QTest::newRow("no hash") << "007BFF" << true << QColor(0x00, 0x7b, 0xff, 255);
        // Eight digits are read with alpha first: FF is the alpha and FFFF00 an opaque yellow.
        // Read with alpha last, the same text would be a fully transparent white.
        QTest::newRow("alpha first") << "FFFFFF00" << true << QColor(255, 255, 0, 255);
        QTest::newRow("half alpha") << "#80ff0000" << true << QColor(255, 0, 0, 0x80);
        QTest::newRow("seven") << "#1234567" << false << QColor();
        // QColor itself accepts this short form and names such as "red", so the parser is stricter
        // than simply handing the text to QColor.
        QTest::newRow("shorthand") << "#fff" << false << QColor();
        QTest::newRow("name") << "red" << false << QColor();
        QTest::newRow("not hex") << "#zzzzzz" << false << QColor();
        QTest::newRow("empty") << "" << false << QColor();
    }
    void cssColour()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(QColor, colour);
        const std::optional<QColor> got = parseEmailTemplateCssColor(text);
        QCOMPARE(got.has_value(), parses);
        // The packed value includes alpha, so a colour with the right hue but the wrong
        // transparency fails too.
        if (parses)
            QCOMPARE(got->rgba(), colour.rgba());
    }

    // A chip dropped anywhere on the canvas, even on a block, appends its
    // block, selects it and marks the template changed; the sheet is marked
    // only while the drag is over it.
    void paletteDropAppends_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("onFirstBlock");
        QTest::newRow("1366 on a block") << 1366 << true;
        QTest::newRow("1366 below the blocks") << 1366 << false;
        QTest::newRow("1920 on a block") << 1920 << true;
    }
    void paletteDropAppends()
    {
        QFETCH(int, width);
        QFETCH(bool, onFirstBlock);
        CanvasRig rig(width);
        QVERIFY(rig.tree.show());
        rig.editor().createBlankBlockTemplate(); // two blocks, unchanged
        QVERIFY(!rig.editor().state().isDirty);
        // The widgets are built after the state has changed, so their number is polled rather than
        // compared at once.
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(2));
        QVERIFY(!rig.canvas()->dropHighlighted());
        QWidget* over = onFirstBlock ? static_cast<QWidget*>(rig.shown(0)) : rig.canvas()->sheet();
        // Either the middle of the first block or a point 20 pixels above the lower edge of the
        // sheet, below its blocks.
        const QPoint local = onFirstBlock ? over->rect().center() : QPoint(over->width() / 2, over->height() - 20);
        const auto data = emailTemplateBlockTypeDragData(EmailTemplateBlockType::button);
        const EmailDropOutcome out = dropOnEmailCanvas(rig.canvas(), rig.windowPointOf(over, local), *data);
        QVERIFY(out.entered);
        // This was sampled between the move and the drop, so it shows the marker while the drag
        // was still over the canvas. The marker has to be gone once the drop is done.
        QVERIFY(out.highlighted);
        QVERIFY(out.dropped);
        QVERIFY(!rig.canvas()->dropHighlighted());
        const EmailTemplateEditorState& s = rig.editor().state();
        QCOMPARE(s.blocks.size(), size_t(3));
        // The new block is the last one even when the chip landed on the first block; a palette
        // drop has no regard for position.
        QCOMPARE(s.blocks.back().type, EmailTemplateBlockType::button);
        QCOMPARE(s.selectedBlockId, std::optional<QString>(s.blocks.back().id));
        QVERIFY(s.isDirty);
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(3));
        // Selection has to reach the widgets as well as the state, and it must mark the new block
        // without marking the first.
        QVERIFY(rig.shown(2)->isSelected());
        QVERIFY(!rig.shown(0)->isSelected());
    }

    // A drag that leaves clears the marker and adds nothing; a foreign payload is refused.
    void leftOrForeignDragAddsNothing()
    {
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        rig.load({block(EmailTemplateBlockType::divider, QStringLiteral("d"))});
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(1));
        QVERIFY(!rig.canvas()->emptyHint()->isVisible());
        const QPoint at = rig.windowPointOf(rig.canvas()->sheet(), rig.canvas()->sheet()->rect().center());
        const auto data = emailTemplateBlockTypeDragData(EmailTemplateBlockType::image);
        // The last argument ends the drag by leaving instead of dropping, after the marker has
        // been seen.
        const EmailDropOutcome left = dropOnEmailCanvas(rig.canvas(), at, *data, true);
        QVERIFY(left.highlighted);
        QVERIFY(!rig.canvas()->dropHighlighted());
        QMimeData text;
        text.setText(QStringLiteral("<p>pasted</p>"));
        // Plain text is refused on entering already, so neither a move nor a drop follows.
        QVERIFY(!dropOnEmailCanvas(rig.canvas(), at, text).entered);
        QMimeData bogus;
        bogus.setData(QString::fromLatin1(kEmailBlockTypeMime), "99");
        // The format is the right one, but 99 names no block type. Only the drop has to fail here;
        // whether the drag may enter is left open.
        QVERIFY(!dropOnEmailCanvas(rig.canvas(), at, bogus).dropped);
        // Three attempts were made, and the single divider is still the only block.
        QCOMPARE(rig.editor().state().blocks.size(), size_t(1));
    }

    // A canvas with no blocks asks for a drop; the first drop fills it.
    void emptyCanvas()
    {
        AppWindowTree tree;
        // A controller that has not been given a template has no blocks, which is the state wanted
        // here.
        EmailTemplateEditorController editor;
        auto* layout = new QVBoxLayout(tree.page);
        auto* canvas = new EmailTemplateCanvas(editor, tree.page);
        layout->addWidget(canvas);
        // There is no screen here to pass state changes on, so the canvas is synced by hand, now
        // and again after the drop.
        canvas->syncFromState();
        QVERIFY(tree.show());
        QVERIFY(canvas->emptyHint()->isVisible());
        QCOMPARE(canvas->emptyHint()->text(), QStringLiteral("Drag a block here to get started"));
        // Even without blocks the sheet keeps a height of at least 400 pixels, so there is an area
        // to drop on.
        QVERIFY(canvas->sheet()->height() >= 400);
        const auto data = emailTemplateBlockTypeDragData(EmailTemplateBlockType::heading3);
        QVERIFY(dropOnEmailCanvas(canvas, canvas->sheet()->mapTo(&tree.window, canvas->sheet()->rect().center()), *data)
                    .dropped);
        QCOMPARE(editor.state().blocks.size(), size_t(1));
        canvas->syncFromState();
        QVERIFY(!canvas->emptyHint()->isVisible());
        QCOMPARE(canvas->blockWidgets().size(), size_t(1));
    }

    // A block's handle dropped at another place moves it there.
    void handleDropMoves_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("dropOver"); // the block whose lower or upper edge it lands on
        QTest::addColumn<bool>("upperHalf");
        QTest::addColumn<QStringList>("order");
        // The upper half means in front of the target: c, dropped on the upper edge of a, goes to
        // the very top.
        QTest::newRow("last to top") << 2 << 0 << true << QStringList{"c", "a", "b"};
        // The lower half of b is the gap after index 1. Counted with a still in the list this is
        // place 2, but once a is taken out it ends at index 1, giving b, a, c.
        QTest::newRow("first below second") << 0 << 1 << false << QStringList{"b", "a", "c"};
        QTest::newRow("first to bottom") << 0 << 2 << false << QStringList{"b", "c", "a"};
        // Dropping a block on itself is still accepted as a drop but leaves the order as it was.
        QTest::newRow("onto itself") << 1 << 1 << true << QStringList{"a", "b", "c"};
    }
    void handleDropMoves()
    {
        QFETCH(int, moved);
        QFETCH(int, dropOver);
        QFETCH(bool, upperHalf);
        QFETCH(QStringList, order);
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        rig.load({block(EmailTemplateBlockType::paragraph, QStringLiteral("a"), QStringLiteral("A")),
                  block(EmailTemplateBlockType::paragraph, QStringLiteral("b"), QStringLiteral("B")),
                  block(EmailTemplateBlockType::paragraph, QStringLiteral("c"), QStringLiteral("C"))});
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(3));
        // Until the layout has run, the blocks may lie on top of each other and the drop would hit
        // the wrong one. So the test waits until they stand one below the other.
        QTRY_VERIFY(rig.shown(0)->geometry().bottom() < rig.shown(1)->y()
                    && rig.shown(1)->geometry().bottom() < rig.shown(2)->y());
        EmailTemplateCanvasBlock* target = rig.shown(dropOver);
        // Three pixels inside the upper or lower edge, clearly within the half that decides
        // between before and after.
        const QPoint local(target->width() / 2, upperHalf ? 3 : target->height() - 3);
        // Turns the index into the block's id: 0 gives "a" and 2 gives "c", matching the ids
        // loaded above.
        const auto data = emailTemplateBlockMoveDragData(QString(QChar(u'a' + moved)));
        QVERIFY(dropOnEmailCanvas(rig.canvas(), rig.windowPointOf(target, local), *data).dropped);
        QCOMPARE(ids(rig.editor().state()), order);
        // The widgets have to be put in the new order as well, not just the list in the state.
        QTRY_COMPARE(rig.shown(0)->block().id, order.front());
    }

    // What each block looks like, from its styles; outside text is never markup.
    void blockBodies()
    {
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        EmailTemplateBlock spacerBad = block(EmailTemplateBlockType::spacer, QStringLiteral("s1"));
        // A height that is no number falls back to 20 pixels, while "35" below is taken as pixels
        // even without a unit.
        spacerBad.styles.height = QStringLiteral("tall");
        EmailTemplateBlock spacerNum = block(EmailTemplateBlockType::spacer, QStringLiteral("s2"));
        spacerNum.styles.height = QStringLiteral("35");
        EmailTemplateBlock redButton = block(EmailTemplateBlockType::button, QStringLiteral("b1"), QStringLiteral("<b>Pay</b>"));
        // Colour names do not parse, so the button face has to fall back to the default blue
        // checked below.
        redButton.styles.backgroundColor = QStringLiteral("red");
        redButton.styles.textAlign = QStringLiteral("right");
        EmailTemplateBlock heading = block(EmailTemplateBlockType::heading2, QStringLiteral("h1"),
                                           QStringLiteral("<img src=x onerror=alert(1)>Hello"));
        heading.styles.color = QStringLiteral("#ff0000");
        heading.styles.textAlign = QStringLiteral("center");
        // Blanks and a line break alone count as an empty HTML block and bring up the hint text
        // instead of an empty area.
        const EmailTemplateBlock blankHtml = block(EmailTemplateBlockType::html, QStringLiteral("x1"), QStringLiteral("  \n "));
        const EmailTemplateBlock scriptHtml = block(
            EmailTemplateBlockType::html, QStringLiteral("x2"),
            QStringLiteral("<style>p{color:#00ff00}</style><p>Shown</p><script>bad()</script>"
                           "<img src=\"https://tracker.test/p.png\">"));
        const EmailTemplateBlock remoteImage =
            block(EmailTemplateBlockType::image, QStringLiteral("i1"), QStringLiteral("https://tracker.test/a.png"));
        const EmailTemplateBlock emptyImage = block(EmailTemplateBlockType::image, QStringLiteral("i2"), QString(""));
        // The checks below address the widgets by index, so they depend on this order.
        rig.load({spacerBad, spacerNum, redButton, heading, blankHtml, scriptHtml, remoteImage, emptyImage});
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(8));

        QCOMPARE(rig.shown(0)->body()->findChild<QWidget*>(QStringLiteral("emailCanvasSpacer"))->height(), 20);
        QCOMPARE(rig.shown(1)->body()->findChild<QWidget*>(QStringLiteral("emailCanvasSpacer"))->height(), 35);

        auto* face = rig.shown(2)->body()->findChild<QLabel*>(QStringLiteral("emailCanvasButtonFace"));
        QCOMPARE(face->textFormat(), Qt::PlainText);
        QCOMPARE(face->text(), QStringLiteral("<b>Pay</b>"));
        QVERIFY(face->styleSheet().contains(QLatin1String("#ff007bff")));
        // The right edge lies within 20 pixels of the body's edge, which a button aligned left or
        // centred would miss.
        QVERIFY(face->geometry().right() > rig.shown(2)->body()->width() - 20); // right-aligned
        QCOMPARE(rig.shown(2)->handle()->findChildren<QLabel*>().last()->text(), QStringLiteral("BUTTON"));

        QPlainTextEdit* text = rig.shown(3)->textField();
        QVERIFY(text);
        // The whole tag stays visible as typed: the field shows the content as text and neither
        // loads the picture nor runs its handler.
        QCOMPARE(text->toPlainText(), heading.content);
        QCOMPARE(text->font().pixelSize(), 21);
        QVERIFY(text->font().bold());
        // The colour is written with alpha first, so the opaque #ff0000 appears as #ffff0000.
        QVERIFY(text->styleSheet().contains(QLatin1String("#ffff0000")));
        QCOMPARE(text->document()->defaultTextOption().alignment(), Qt::AlignHCenter);

        QCOMPARE(rig.shown(4)->body()->findChild<QLabel*>(QStringLiteral("emailCanvasHtmlEmpty"))->text(),
                 QStringLiteral("Empty HTML block"));
        auto* html = rig.shown(5)->body()->findChild<EmailTemplatePreviewSurface*>(QStringLiteral("emailCanvasHtml"));
        QVERIFY(html);
        QVERIFY(html->toPlainText().contains(QLatin1String("Shown")));
        // The HTML block is the one kind that is rendered, so its script has to be gone from the
        // document and not just hidden.
        QVERIFY(!html->toHtml().contains(QLatin1String("bad()")));
        QVERIFY(html->toHtml().contains(QLatin1String("#00ff00"))); // the style rule was inlined
        // The image address is recorded as refused, which shows that the surface met it and did
        // not load it.
        QVERIFY(html->refusedResources().contains(QStringLiteral("https://tracker.test/p.png")));
        // A tall HTML block is held to 480 pixels at most.
        QVERIFY(html->height() <= 480);

        auto* remote = rig.shown(6)->body()->findChild<QLabel*>(QStringLiteral("emailCanvasImagePlaceholder"));
        QVERIFY(remote);
        QCOMPARE(remote->height(), 80);
        // Remote and empty images share one placeholder object name, so this property is what
        // tells them apart.
        QVERIFY(!remote->property("emailImageEmpty").toBool());
        auto* empty = rig.shown(7)->body()->findChild<QLabel*>(QStringLiteral("emailCanvasImagePlaceholder"));
        QVERIFY(empty && empty->property("emailImageEmpty").toBool());
    }

    // An inline image is drawn; a broken inline one falls back to the placeholder.
    void inlineImage()
    {
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        const QByteArray png = solidPng(QSize(4, 2), Qt::red);
        rig.load({block(EmailTemplateBlockType::image, QStringLiteral("ok"),
                        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())),
                  block(EmailTemplateBlockType::image, QStringLiteral("bad"), QStringLiteral("data:image/png;base64,AAAA"))});
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(2));
        auto* picture = rig.shown(0)->body()->findChild<QWidget*>(QStringLiteral("emailCanvasImage"));
        QVERIFY(picture);
        // The picture is only 2 pixels high, but its widget still takes 100.
        QCOMPARE(picture->height(), 100);
        // The second address claims to be a PNG, but its data is no picture, so the failure shows
        // only on decoding.
        QVERIFY(rig.shown(1)->body()->findChild<QLabel*>(QStringLiteral("emailCanvasImagePlaceholder")));
    }

    // Typing in the middle of a heading changes only its content and keeps the caret there.
    void typingInABlock()
    {
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        EmailTemplateBlock h = block(EmailTemplateBlockType::heading1, QStringLiteral("h"), QStringLiteral("Helo"));
        // A colour and an attribute unknown to the editor are set so that the checks below would
        // notice if typing rebuilt the block from its text alone.
        h.styles.color = QStringLiteral("#123456");
        h.setAttribute(QStringLiteral("data-x"), QStringLiteral("1"));
        rig.load({h, block(EmailTemplateBlockType::paragraph, QStringLiteral("p"), QStringLiteral("Other"))});
        QTRY_COMPARE(rig.canvas()->blockWidgets().size(), size_t(2));
        QPlainTextEdit* text = rig.shown(0)->textField();
        // The text edit is a scroll area whose viewport receives the mouse, so the click goes
        // there and not to the edit itself.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(rig.shown(0)->isSelected());
        QTextCursor c = text->textCursor();
        // Puts the caret after "Hel". Typing "lo w" there gives "Hel" + "lo w" + "o", which is
        // "Hello wo".
        c.setPosition(3);
        text->setTextCursor(c);
        QTest::keyClicks(text, QStringLiteral("lo w"));
        const EmailTemplateEditorState& s = rig.editor().state();
        QCOMPARE(s.blocks[0].content, QStringLiteral("Hello wo"));
        QCOMPARE(s.blocks[0].styles, h.styles);
        QCOMPARE(s.blocks[0].attributes, h.attributes);
        QCOMPARE(s.blocks[1].content, QStringLiteral("Other"));
        // Three characters before the caret plus four typed make 7. A caret thrown to the end by a
        // refresh would stand at 8.
        QCOMPARE(text->textCursor().position(), 7);
        // Replacing the field on each key would lose focus and caret, so the widget has to survive
        // its own edits.
        QCOMPARE(rig.shown(0)->textField(), text); // the same field, not a rebuilt one
    }

    // The sheet is never wider than the template's width, and fills narrower windows.
    void sheetWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("maxWidth");
        QTest::newRow("300 on 1920") << 1920 << 300;
        QTest::newRow("600 on 1366") << 1366 << 600;
        // The template is wider than the window, so here the room in the canvas sets the limit and
        // not the template.
        QTest::newRow("2000 on 1366") << 1366 << 2000;
    }
    void sheetWidth()
    {
        QFETCH(int, window);
        QFETCH(int, maxWidth);
        CanvasRig rig(window);
        QVERIFY(rig.tree.show());
        rig.load({block(EmailTemplateBlockType::paragraph, QStringLiteral("p"), QStringLiteral("Text"))});
        // The setter takes a function from the old settings to the new ones, so everything except
        // the width stays as it was.
        rig.editor().setBlockSettings([maxWidth](EmailBlockSettings s) {
            s.maxWidth = maxWidth;
            return s;
        });
        QTRY_VERIFY(rig.canvas()->sheet()->width() > 0);
        // The viewport is measured rather than the window, since only that part of the canvas can
        // show the sheet.
        const int room = rig.canvas()->viewport()->width();
        QVERIFY(rig.canvas()->sheet()->width() <= std::min(room, maxWidth));
        // The exact width is demanded only if the room exceeds it by more than 40 pixels, which
        // leaves space for margins. With 2000 on a 1366 window this check is left out.
        if (maxWidth < room - 40)
            QCOMPARE(rig.canvas()->sheet()->width(), maxWidth);
        QVERIFY(rig.shown(0)->width() <= rig.canvas()->sheet()->width());
    }

    // Screenshots of the block editor when FERROLYN_SHOT_DIR is set.
    void shots()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR not set");
        for (int width : {1366, 1920}) {
            CanvasRig rig(width);
            QVERIFY(rig.tree.show());
            rig.editor().createBlankBlockTemplate();
            // The id is fixed before the block is added, so the same block can be selected by it
            // further down.
            EmailTemplateBlock b = block(EmailTemplateBlockType::button, rig.editor().nextBlockId(), QStringLiteral("View Order"));
            rig.editor().addBlock(b);
            rig.editor().addBlock(block(EmailTemplateBlockType::divider, rig.editor().nextBlockId()));
            rig.editor().addBlock(block(EmailTemplateBlockType::html, rig.editor().nextBlockId(),
                                        QStringLiteral("<style>td{color:#aa3300}</style><table><tr><td><b>Order</b> "
                                                       "{{ orderNumber }}</td></tr></table>")));
            rig.editor().addBlock(block(EmailTemplateBlockType::image, rig.editor().nextBlockId()));
            rig.editor().selectBlock(b.id);
            QTest::qWait(100);
            const auto data = emailTemplateBlockTypeDragData(EmailTemplateBlockType::spacer);
            QWidget* sheet = rig.canvas()->sheet();
            QWidget* window = &rig.tree.window;
            // childAt gives the innermost widget under the point, which may not take drops itself,
            // so the loop climbs to the nearest parent that does.
            QWidget* target = window->childAt(sheet->mapTo(window, QPoint(sheet->width() / 2, sheet->height() - 10)));
            while (target && !target->acceptDrops())
                target = target->parentWidget();
            QVERIFY(target);
            // The event is built by hand because dropOnEmailCanvas always ends the drag, and the
            // picture needs it still hovering. The position has to be in the target's own
            // coordinates.
            QDragEnterEvent enter(sheet->mapTo(target, QPoint(sheet->width() / 2, sheet->height() - 10)),
                                  Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(rig.canvas()->dropHighlighted());
            QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/canvas_drag_over_%1.png").arg(width)));
            QDragLeaveEvent leave;
            // Leaving takes the marker down again, so the second picture shows the canvas at rest
            // with the button block selected.
            QApplication::sendEvent(target, &leave);
            QTest::qWait(50);
            QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/canvas_%1.png").arg(width)));
        }
    }
};

FERROLYN_TEST_MAIN(TstEmailTemplateCanvas)
#include "tst_email_template_canvas.moc"
