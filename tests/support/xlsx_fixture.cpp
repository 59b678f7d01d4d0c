#include "support/xlsx_fixture.h"

#include "core/files/xlsx_reader.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace ferrolyn::test {

namespace xlsx_fixture_detail {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace xlsx_fixture_detail

using namespace xlsx_fixture_detail;

QByteArray buildXlsx(const XlsxFixture& fixture)
{
    QMap<QString, QByteArray> parts;
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook " + ns + "><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < fixture.sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + escaped(fixture.sheets[i].name).toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet"
            + n + ".xml\"/>";
        parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet " + ns + "><sheetData>"
                         + fixture.sheets[i].sheetData.toUtf8() + "</sheetData></worksheet>");
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    parts.insert(QStringLiteral("xl/workbook.xml"), workbook);
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    if (!fixture.sharedStrings.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst " + ns + ">";
        for (const QString& s : fixture.sharedStrings)
            sst += "<si><t xml:space=\"preserve\">" + escaped(s).toUtf8() + "</t></si>";
        sst += "</sst>";
        parts.insert(QStringLiteral("xl/sharedStrings.xml"), sst);
    }
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    for (auto it = fixture.extraParts.cbegin(); it != fixture.extraParts.cend(); ++it)
        parts.insert(it.key(), it.value());
    for (const QString& path : fixture.omitParts)
        parts.remove(path);

    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        QuaZipFile entry(&zip);
        const int method = fixture.stored ? 0 : Z_DEFLATED;
        const int level = fixture.stored ? 0 : Z_DEFAULT_COMPRESSION;
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key()), nullptr, 0, method, level))
            return {};
        entry.write(it.value());
        entry.close();
    }
    zip.close();
    return out;
}

QString xlsxNum(const QString& ref, const QString& value)
{
    return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, escaped(value));
}

QString xlsxInline(const QString& ref, const QString& text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, escaped(text));
}

QString xlsxShared(const QString& ref, int index)
{
    return QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(index);
}

QString xlsxBool(const QString& ref, bool value)
{
    return QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(value ? 1 : 0);
}

QString xlsxErrorCell(const QString& ref, const QString& code)
{
    return QStringLiteral("<c r=\"%1\" t=\"e\"><v>%2</v></c>").arg(ref, escaped(code));
}

QString xlsxFormula(const QString& ref, const QString& formula, const QString& cached)
{
    if (cached.isNull())
        return QStringLiteral("<c r=\"%1\"><f>%2</f></c>").arg(ref, escaped(formula));
    return QStringLiteral("<c r=\"%1\"><f>%2</f><v>%3</v></c>").arg(ref, escaped(formula), escaped(cached));
}

QString xlsxRowXml(int number, const QStringList& cells)
{
    return QStringLiteral("<row r=\"%1\">%2</row>").arg(number).arg(cells.join(QString()));
}

QString xlsxPlainRow(int number, const QStringList& values)
{
    QStringList cells;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].isEmpty())
            continue;
        const QString ref = xlsxColumnName(i) + QString::number(number);
        bool isNumber = false;
        values[i].toDouble(&isNumber);
        cells << (isNumber ? xlsxNum(ref, values[i]) : xlsxInline(ref, values[i]));
    }
    return xlsxRowXml(number, cells);
}

} // namespace ferrolyn::test
