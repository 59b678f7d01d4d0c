/*
 * Holds a scanner that reads a limited subset of XML against QXmlStreamReader, which serves as the
 * standard. Two walkers turn the same bytes into one text form, so a single expected string can be
 * compared with both. Input outside the subset has to be refused by scan(), and the scanner has to
 * be usable again straight after. The remaining tests pack parts into whole workbooks, read them
 * once per XlsxXmlPath value, and compare rows and error lines as text. In each walk scan() comes
 * first and has to succeed before next() is called.
 */
#include "core/files/xlsx_reader.h"
#include "core/files/xlsx_reader_scanner.h"

#include "support/xlsx_fixture.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace ferrolyn;
using namespace ferrolyn::test;
using ferrolyn::xlsx_reader_detail::XmlScanner;

namespace tst_xlsx_reader_scanner_detail {

// Pieces appended in turn (QStringView has no + here).
template <class... Pieces>
void add(QString& out, const Pieces&... pieces)
{
    (out.append(pieces), ...);
}

// Names are compared without their prefix, so x:t counts as t. Both walks ask this one function,
// because a text element is read with readElementText(), which also uses up the end tag. If the
// two walks disagreed on the names, their texts would differ for reasons that have nothing to do
// with the parsers.
bool isTextElement(QStringView name)
{
    return name == u"v" || name == u"f" || name == u"t";
}

// The walk as text: "<name attr{uri}=value>", a text element's text in
// brackets, "</name>".
QString scannerWalk(XmlScanner& scanner)
{
    QString out;
    // next() stops at start and end elements alike, and a self-closing tag gives one of each, so
    // <b/> comes out as <b></b>. For a text element the end tag is used up by readElementText(),
    // so the walk writes it itself and the loop does not meet it again.
    while (scanner.next()) {
        if (scanner.isEndElement()) {
            add(out, u"</", scanner.name(), u">");
            continue;
        }
        add(out, u"<", scanner.name());
        for (const XmlScanner::Attribute attribute : scanner.attributes())
            add(out, u" ", attribute.qualifiedName(), u"{", attribute.namespaceUri(), u"}=", attribute.value());
        out += u'>';
        if (isTextElement(scanner.name()))
            add(out, u"[", scanner.readElementText(), u"]</", scanner.name(), u">");
    }
    return out;
}

// The same walk through QXmlStreamReader; "error" when it fails.
QString streamWalk(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QString out;
    // readNext() gives Invalid on an error, and atEnd() turns true once the end of the document is
    // reached. Character data and other tokens match neither branch below and add nothing, which
    // is how text outside v, f and t drops out of the walk.
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isEndElement()) {
            add(out, u"</", reader.name(), u">");
        } else if (reader.isStartElement()) {
            add(out, u"<", reader.name());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                add(out, u" ", attribute.qualifiedName(), u"{", attribute.namespaceUri(), u"}=", attribute.value());
            out += u'>';
            if (isTextElement(reader.name())) {
                // name() is a view into the reader's current token and readElementText() moves
                // past that token. The arguments of add() may also be evaluated in either order,
                // so the name is copied before the call.
                const QString name = reader.name().toString();
                add(out, u"[", reader.readElementText(), u"]</", name, u">");
            }
        }
    }
    // What was written before a failure is dropped, so a document that breaks halfway yields the
    // bare word and cannot match a walk by its good beginning.
    return reader.hasError() ? QStringLiteral("error") : out;
}

// Every sheet's rows and the error, if any, as text.
QString readWorkbook(const QByteArray& bytes, XlsxXmlPath path)
{
    QString out;
    try {
        // The reader is built inside the try block, so an error from opening the workbook becomes
        // text just like one from reading a sheet. Rows already written stay in front of the error
        // line, and the comparison therefore also covers how far each path got.
        XlsxReader reader(bytes, XlsxLimits{}, path);
        for (const QString& name : reader.sheetNames()) {
            out += name + u'\n';
            reader.readSheet(name, [&](const XlsxRow& row) {
                out += QString::number(row.number) + u':';
                // A cell prints as column/kind/text/formula/hasReference with the column counted
                // from zero. B1 holding the number 12 gives " 1/0/12//1": column 1, kind 0, text
                // 12, no formula, and a reference present.
                for (const XlsxCell& cell : row.cells)
                    out += QStringLiteral(" %1/%2/%3/%4/%5").arg(cell.column).arg(int(cell.kind)).arg(cell.text, cell.formula).arg(cell.hasReference);
                out += u'\n';
                return true;
            });
        }
    } catch (const XlsxError& e) {
        // Kind and message both go into the text, so the two paths have to fail in the same way
        // and not merely both fail.
        out += QStringLiteral("error %1: %2").arg(int(e.kind())).arg(e.message());
    }
    return out;
}

// Wraps row markup in a complete worksheet part. The rows go in as raw bytes, so a caller can pass
// damaged markup and have the damage sit inside an otherwise good part.
QByteArray sheetPart(const QByteArray& rows)
{
    // The declaration and its line end take 39 bytes, 38 and 1. The "doctype" row cuts off exactly
    // that many, so a change to this line has to be matched there.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
         + rows + "</sheetData></worksheet>";
}

} // namespace tst_xlsx_reader_scanner_detail

using namespace tst_xlsx_reader_scanner_detail;

// Qt Test pairs each slot ending in _data with the slot of the same name and runs that slot once
// per row. The column names and types given in the one have to match the QFETCH lines in the
// other.
class TestXlsxReaderScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the scanner reads in its subset, and that QXmlStreamReader reads the same.
    void subsetReadsAsTheStreamReaderReadsIt_data()
    {
        // Each row gives a document and the walk expected from both parsers. Elements appear under
        // their local name, attributes under their qualified name with the namespace in braces,
        // which stay empty when there is none.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("walk");
        QTest::newRow("declaration, self-closing tags")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a><b/><c x='1'/></a>")
            << "<a><b></b><c x{}=1></c></a>";
        QTest::newRow("lower-case encoding, no declaration spaces") << QByteArray("<?xml version='1.0' encoding='utf-8'?><a/>") << "<a></a>";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<a/>") << "<a></a>";
        // The numeric forms cover decimal, hex, a code point above U+FFFF and leading zeros: &#65;
        // is A, &#x42; is B, and &#0009; is 9, a tab.
        QTest::newRow("named and numeric references")
            << QByteArray("<a><t>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x1F600;&#0009;</t></a>") << QString::fromUtf8("<a><t>[<>&\"'AB\U0001F600\t]</t></a>");
        // Raw line ends are normalised before references are expanded. The raw \r\n and the lone
        // \r each become \n, while &#13; still yields a real \r.
        QTest::newRow("line ends in text") << QByteArray("<a><v>1\r\n2\r3&#13;4</v></a>") << "<a><v>[1\n2\n3\r4]</v></a>";
        // Each raw tab or line end in a value turns into one space, and \r\n counts as one line
        // end, so it gives one space and not two. The newline written as &#10; is kept.
        QTest::newRow("white space in attribute values")
            << QByteArray("<a x=\"1\t2\n3\r\n4\r5&#10;6\"/>") << "<a x{}=1 2 3 4 5\n6></a>";
        QTest::newRow("quotes and > inside values") << QByteArray("<a x='say \"hi\"' y=\"it's\" z=\"a>b\"/>") << "<a x{}=say \"hi\" y{}=it's z{}=a>b></a>";
        QTest::newRow("spaces around = and before >") << QByteArray("<a  x = \"1\"  ></a  >") << "<a x{}=1></a>";
        // The attribute j has no prefix and gets no namespace although a default one is declared,
        // because default namespaces apply to elements and not to attributes.
        QTest::newRow("prefixes resolve, declarations are no attributes")
            << QByteArray("<x:a xmlns:x=\"urn:x\" xmlns=\"urn:d\" x:k=\"1\" j=\"2\"><x:row r=\"3\"/></x:a>")
            << "<a x:k{urn:x}=1 j{}=2><row r{}=3></row></a>";
        // The prefix is used before it is declared, so it can be resolved only after the whole tag
        // has been read.
        QTest::newRow("a declaration after its use in the same tag") << QByteArray("<a p:k=\"1\" xmlns:p=\"urn:p\"/>") << "<a p:k{urn:p}=1></a>";
        // The inner binding ends with b. For c the prefix p means urn:1 again, so a scanner that
        // just overwrote the binding would print urn:2 there.
        QTest::newRow("an inner declaration hides an outer one")
            << QByteArray("<a xmlns:p=\"urn:1\"><b xmlns:p=\"urn:2\" p:k=\"x\"/><c p:k=\"y\"/></a>")
            << "<a><b p:k{urn:2}=x></b><c p:k{urn:1}=y></c></a>";
        // The prefix xml is bound by the XML namespace rules themselves and needs no declaration.
        // The row also checks that the spaces around the text are kept.
        QTest::newRow("xml:space") << QByteArray("<si><t xml:space=\"preserve\"> a </t></si>")
                                   << "<si><t xml:space{http://www.w3.org/XML/1998/namespace}=preserve>[ a ]</t></si>";
        QTest::newRow("text outside text elements is passed over") << QByteArray("<a>free &amp; text<v>1</v> </a>") << "<a><v>[1]</v></a>";
        // A self-closing t still goes through readElementText(), which has to return an empty text
        // and use up the end that the tag implies.
        QTest::newRow("empty and self-closing text elements") << QByteArray("<a><v></v><t/></a>") << "<a><v>[]</v><t>[]</t></a>";
        QTest::newRow("UTF-8 text and values") << QByteArray("<a n=\"Größe\"><t>Ø 12 – ½</t></a>") << QString::fromUtf8("<a n{}=Größe><t>[Ø 12 – ½]</t></a>");
        QTest::newRow("names with dots, dashes, underscores and digits")
            << QByteArray("<_a.b-c1 d_2.e-f=\"\"/>") << "<_a.b-c1 d_2.e-f{}=></_a.b-c1>";
        // The name is 36 bytes long, four words of eight and four bytes more, and the reference
        // splits the text into runs of 20 and 10 bytes. None of these lengths is a multiple of
        // eight, so the leftover bytes are tested as well.
        QTest::newRow("long runs cross eight-byte words")
            << QByteArray("<abcdefghijklmnopqrstuvwxyz0123456789><t>0123456789abcdefghij&amp;0123456789</t></abcdefghijklmnopqrstuvwxyz0123456789>")
            << "<abcdefghijklmnopqrstuvwxyz0123456789><t>[0123456789abcdefghij&0123456789]</t></abcdefghijklmnopqrstuvwxyz0123456789>";
        // Just the unbroken sequence ]]> is forbidden in text. A space in between or an escaped >
        // makes it legal, and the unbroken form is among the refused rows below.
        QTest::newRow("]] and > apart in text") << QByteArray("<a><t>]] ></t><t>]]&gt;</t></a>") << "<a><t>[]] >]</t><t>[]]>]</t></a>";
    }

    void subsetReadsAsTheStreamReaderReadsIt()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, walk);
        XmlScanner scanner;
        // scan() judges the whole document up front, so a walk starts only on input already known
        // to be inside the subset.
        QVERIFY(scanner.scan(xml));
        QCOMPARE(scannerWalk(scanner), walk);
        // Both walks are compared with the literal and not just with each other, so a slip shared
        // by the two walkers cannot hide behind equal output.
        QCOMPARE(streamWalk(xml), walk);
    }

    void attributeLookupByQualifiedName()
    {
        XmlScanner scanner;
        QVERIFY(scanner.scan("<a xmlns:p=\"urn:p\" r=\"A1\" p:t=\"s\"/>"));
        QVERIFY(scanner.next());
        QCOMPARE(scanner.attributes().value(QLatin1String("r")), u"A1");
        QCOMPARE(scanner.attributes().value(QLatin1String("p:t")), u"s");
        // The prefix is part of the key, so "t" does not find p:t. A lookup that finds nothing
        // gives an empty value.
        QVERIFY(scanner.attributes().value(QLatin1String("t")).isEmpty());
        // The namespace declaration in the tag is not listed as an attribute, so its own name
        // finds nothing either.
        QVERIFY(scanner.attributes().value(QLatin1String("xmlns:p")).isEmpty());
    }

    // Anything else is left to QXmlStreamReader, whether it accepts it or not.
    void outsideTheSubsetIsRefused_data()
    {
        // The rows mix well-formed XML, such as comments and CDATA, with broken XML. The scanner
        // does not tell the two apart: scan() returns false for both.
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE a><a/>");
        QTest::newRow("cdata") << QByteArray("<a><v><![CDATA[1]]></v></a>");
        QTest::newRow("comment inside") << QByteArray("<a><!-- x --></a>");
        QTest::newRow("comment after the root") << QByteArray("<a/><!-- x -->");
        QTest::newRow("processing instruction") << QByteArray("<a><?pi x?></a>");
        QTest::newRow("stylesheet instruction before the root") << QByteArray("<?xml-stylesheet href=\"a\"?><a/>");
        // An XML declaration counts as one only at the very start of the document. After a space
        // it is a processing instruction with a reserved name.
        QTest::newRow("space before the declaration") << QByteArray(" <?xml version=\"1.0\"?><a/>");
        QTest::newRow("other encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>");
        QTest::newRow("version 1.1") << QByteArray("<?xml version=\"1.1\"?><a/>");
        // The length is given because the text contains zero bytes. Without it QByteArray would
        // stop at the first one and keep three bytes of the ten.
        QTest::newRow("UTF-16 byte order mark") << QByteArray("\xFF\xFE<\0a\0/\0>\0", 10);
        // The byte 0xC3 opens a two-byte sequence, but the next byte is the < of the end tag and
        // not a continuation byte.
        QTest::newRow("bad UTF-8") << QByteArray("<a><t>\xC3</t></a>");
        // The two bytes spell U+002F, a slash, which UTF-8 allows only in its one-byte form.
        QTest::newRow("overlong UTF-8") << QByteArray("<a><t>\xC0\xAF</t></a>");
        // The three bytes would decode to U+D800, a surrogate, which is not a character of its
        // own.
        QTest::newRow("encoded surrogate") << QByteArray("<a><t>\xED\xA0\x80</t></a>");
        QTest::newRow("U+FFFE") << QByteArray("<a><t>\xEF\xBF\xBE</t></a>");
        QTest::newRow("control character") << QByteArray("<a><t>\x01</t></a>");
        QTest::newRow("unknown entity") << QByteArray("<a><t>&nbsp;</t></a>");
        QTest::newRow("reference without ;") << QByteArray("<a><t>&amp</t></a>");
        QTest::newRow("upper-case hex reference") << QByteArray("<a><t>&#X41;</t></a>");
        QTest::newRow("reference to a non-character") << QByteArray("<a><t>&#0;</t></a>");
        QTest::newRow("reference past U+10FFFF") << QByteArray("<a><t>&#x110000;</t></a>");
        QTest::newRow("]]> in text") << QByteArray("<a><t>]]></t></a>");
        QTest::newRow("mismatched end tag") << QByteArray("<a></b>");
        QTest::newRow("unclosed element") << QByteArray("<a><b></a>");
        QTest::newRow("document ends inside a tag") << QByteArray("<a x=\"1\"");
        QTest::newRow("no root element") << QByteArray("   ");
        QTest::newRow("second root element") << QByteArray("<a/><b/>");
        QTest::newRow("text after the root") << QByteArray("<a/> x");
        QTest::newRow("no space between attributes") << QByteArray("<a x=\"1\"y=\"2\"/>");
        QTest::newRow("unquoted value") << QByteArray("<a x=1/>");
        QTest::newRow("< in a value") << QByteArray("<a x=\"<\"/>");
        QTest::newRow("repeated attribute") << QByteArray("<a x=\"1\" x=\"2\"/>");
        // Both prefixes stand for the namespace "u", so p:x and q:x are the same attribute in two
        // spellings. Comparing qualified names alone would let the repeat through.
        QTest::newRow("one local name under two prefixes")
            << QByteArray("<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>");
        QTest::newRow("undeclared element prefix") << QByteArray("<p:a/>");
        QTest::newRow("undeclared attribute prefix") << QByteArray("<a p:x=\"1\"/>");
        QTest::newRow("empty prefix declaration") << QByteArray("<a xmlns:p=\"\"/>");
        QTest::newRow("xmlns prefix declared") << QByteArray("<a xmlns:xmlns=\"u\"/>");
        // The declaration on b ends with b, so p means nothing by the time p:c is reached.
        QTest::newRow("prefix out of scope") << QByteArray("<a><b xmlns:p=\"u\"/><p:c/></a>");
        QTest::newRow("two colons in a name") << QByteArray("<a:b:c/>");
        QTest::newRow("name starting with a digit") << QByteArray("<1a/>");
        // The name is é in UTF-8, which XML permits. The subset takes such characters in text and
        // values but not in names.
        QTest::newRow("non-ASCII name") << QByteArray("<\xC3\xA9/>");
        // By default readElementText() of QXmlStreamReader raises an error on a child element.
        // Refusing the document in scan() leaves that error to it.
        QTest::newRow("element inside a value element") << QByteArray("<a><v><b/></v></a>");
        // The names x0 to x64 all differ, so this tag is refused for the number of its attributes
        // and not for a repeat.
        QByteArray many = "<a";
        for (int i = 0; i < 65; ++i)
            many += " x" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("65 attributes on one tag") << many + "/>";
        // The rule for v, f and t goes by local name, so a prefix does not exempt an element from
        // it.
        QTest::newRow("element inside a prefixed text element") << QByteArray("<a xmlns:x=\"u\"><x:t><r/></x:t></a>");
    }

    void outsideTheSubsetIsRefused()
    {
        QFETCH(QByteArray, xml);
        XmlScanner scanner;
        QVERIFY(!scanner.scan(xml));
        // The same scanner reads a good part afterwards.
        QVERIFY(scanner.scan("<a><v>1</v></a>"));
        // Walking the document, and not just scanning it, shows that nothing from the refused one
        // is left in the scanner.
        QCOMPARE(scannerWalk(scanner), QStringLiteral("<a><v>[1]</v></a>"));
    }

    // A workbook read through the scanner gives QXmlStreamReader's rows and
    // errors, whichever way each part goes.
    void readerGivesTheStreamReadersRowsAndErrors_data()
    {
        // Each row is a complete sheet part together with the text expected for its first row. An
        // empty firstRow means that only the agreement of the two paths is checked.
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("firstRow");
        const QByteArray cell = "<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>";
        // A1 gives 0/1/x//1: column 0, kind 1, text x, no formula, reference present. The value of
        // B1 is written with spaces around it and comes out as 12.
        QTest::newRow("plain cells") << sheetPart("<row r=\"1\">" + cell + "<c r=\"B1\"><v> 12 </v></c></row>") << "1: 0/1/x//1 1/0/12//1";
        // The runs are joined, so "a&" and " b" give "a& b". The text inside rPh is left out.
        QTest::newRow("references and rich text")
            << sheetPart("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>a&amp;</t></r><rPh><t>no</t></rPh><r><t xml:space=\"preserve\"> b</t></r></is></c></row>")
            << "1: 0/1/a& b//1";
        QTest::newRow("prefixed elements")
            << QByteArray("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                          "<x:row r=\"1\"><x:c r=\"A1\"><x:f>A2</x:f><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>")
            << "1: 0/0/3/A2/1";
        QTest::newRow("comment inside the data") << sheetPart("<row r=\"1\"><!-- note -->" + cell + "</row>") << "1: 0/1/x//1";
        // scan() refuses CDATA, as the rows above show, so the Scanner path gives this 7 only if
        // the part is read by QXmlStreamReader after all.
        QTest::newRow("cdata value") << sheetPart("<row r=\"1\"><c r=\"A1\"><v><![CDATA[7]]></v></c></row>") << "1: 0/0/7//1";
        // mid(39) removes the declaration and its line end from sheetPart(), because a declaration
        // is not allowed after the doctype.
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE worksheet>") + sheetPart("<row r=\"1\">" + cell + "</row>").mid(39) << "1: 0/1/x//1";
        // The second row has an unclosed c. The stream reader hands over row 1 before it meets the
        // damage, while scan() rejects the part as a whole, so this row shows that the Scanner
        // path still delivers row 1 ahead of the error.
        QTest::newRow("damaged after a good row") << sheetPart("<row r=\"1\">" + cell + "</row><row r=\"2\"><c></row>") << "1: 0/1/x//1";
        QTest::newRow("unknown entity") << sheetPart("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>") << QString();
        // The last 12 bytes are exactly the end tag of worksheet. The data itself is complete and
        // just the root element stays open.
        QTest::newRow("cut short") << sheetPart("<row r=\"1\">" + cell + "</row>").chopped(12) << "1: 0/1/x//1";
        QTest::newRow("element inside a value") << sheetPart("<row r=\"1\"><c r=\"A1\"><v>1<b/></v></c></row>") << QString();
    }

    void readerGivesTheStreamReadersRowsAndErrors()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, firstRow);
        XlsxFixture fixture;
        // The sheet is listed with a name but no markup of its own. The bytes under test go in
        // below, under the sheet's own path in the package.
        fixture.sheets = {{QStringLiteral("S"), QString()}};
        fixture.sharedStrings = QStringList{QStringLiteral("shared & kept")};
        fixture.extraParts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        const QByteArray bytes = buildXlsx(fixture);
        const QString reference = readWorkbook(bytes, XlsxXmlPath::StreamReader);
        QCOMPARE(readWorkbook(bytes, XlsxXmlPath::Scanner), reference);
        // Only the beginning is compared, since an error line may follow the first row. The text
        // opens with the sheet name, so a plain row gives "S", a line end and then "1: 0/1/x//1".
        if (!firstRow.isEmpty())
            QVERIFY2(reference.startsWith(QStringLiteral("S\n%1\n").arg(firstRow)), qPrintable(reference));
    }

    // The shared strings and the workbook's own parts go the same way.
    void sharedStringsAndWorkbookPartsReadTheSame_data()
    {
        // There is no column for an expected result. What the stream reader path gives is the
        // standard, so a damaged part is a fair row too, as long as both paths report it alike.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("part");
        QTest::newRow("shared strings with runs")
            << "xl/sharedStrings.xml"
            << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>a</t></si>"
                          "<si><r><t>b&#x20;</t></r><rPh><t>x</t></rPh><r><t>c</t></r></si></sst>");
        QTest::newRow("shared strings with a comment")
            << "xl/sharedStrings.xml" << QByteArray("<sst><!-- x --><si><t>a</t></si><si><t>b</t></si></sst>");
        QTest::newRow("damaged shared strings") << "xl/sharedStrings.xml" << QByteArray("<sst><si><t>a</t></si><si>");
        // The first sheet's id is in the relationships namespace under the prefix q, the second
        // sheet's id has no namespace. Both paths have to treat the two in the same way.
        QTest::newRow("workbook with a prefixed id")
            << "xl/workbook.xml"
            << QByteArray("<workbook xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                          "<sheet name=\"S\" sheetId=\"1\" q:id=\"rId1\"/><sheet name=\"T\" id=\"rId1\"/></sheets></workbook>");
        QTest::newRow("damaged workbook") << "xl/workbook.xml" << QByteArray("<workbook><sheets><sheet name=\"S\"</sheets></workbook>");
        QTest::newRow("relationships in single quotes")
            << "xl/_rels/workbook.xml.rels"
            << QByteArray("<Relationships><Relationship Id='rId1' Target='worksheets/sheet1.xml'/></Relationships>");
    }

    void sharedStringsAndWorkbookPartsReadTheSame()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, part);
        XlsxFixture fixture;
        // The cells refer to shared strings 0 and 1, so a difference in how the shared strings are
        // read shows up in the cell text.
        fixture.sheets = {{QStringLiteral("S"), xlsxRowXml(1, {xlsxShared("A1", 0), xlsxShared("B1", 1)})}};
        fixture.sharedStrings = QStringList{QStringLiteral("one"), QStringLiteral("two")};
        fixture.extraParts.insert(path, part);
        const QByteArray bytes = buildXlsx(fixture);
        const QString reference = readWorkbook(bytes, XlsxXmlPath::StreamReader);
        QCOMPARE(readWorkbook(bytes, XlsxXmlPath::Scanner), reference);
        // Two empty texts would compare equal and prove nothing, so there has to be a sheet name,
        // a row or an error line.
        QVERIFY2(!reference.isEmpty(), qPrintable(reference));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestXlsxReaderScanner)
#include "tst_xlsx_reader_scanner.moc"
