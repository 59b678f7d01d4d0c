/*
 * Checks the dark AppTheme and its AppTokens: fixed colours and text sizes, interpolation between
 * two token sets, gradient geometry, and the colour scheme derived from a seed. The cases build
 * their own values, except that install() writes the palette, font and font substitutions of the
 * running application, which stay changed for whatever runs after it. That case needs a
 * QApplication, which a run without a GUI does not have.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTest>

using namespace ferrolyn;

namespace {

// A ThemeExtension that is not an AppTokens, for the case where lerp() is handed something it
// cannot blend with.
class OtherExtension : public ThemeExtension {};

// Gives every listed colour and both gradient stops one value, so that a blend of two such sets
// can be predicted for any field. A colour added to AppTokens has to be added to the list, or it
// keeps its default here.
AppTokens solid(QRgb rgba)
{
    AppTokens t;
    for (QColor* c : {&t.surface, &t.background, &t.accent, &t.inputFill, &t.border, &t.textMuted, &t.panel,
                      &t.textPrimary, &t.success, &t.danger, &t.warning, &t.severityLow, &t.severityMedium,
                      &t.severityHigh})
        *c = QColor::fromRgba(rgba);
    t.accentGradient = {QPointF(-1, 0), QPointF(1, 0), {{0.0, QColor::fromRgba(rgba)}, {1.0, QColor::fromRgba(rgba)}}};
    return t;
}

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private slots:
    void darkThemeCarriesTheTokens()
    {
        const AppTheme theme = AppTheme::dark();
        QCOMPARE(theme.extensions.size(), size_t(1));
        const AppTokens& tk = theme.tokens();
        QCOMPARE(tk.background.rgba(), 0xFF0F0F14u);
        QCOMPARE(tk.background, theme.pageBackground);
        QCOMPARE(tk.accent.rgba(), 0xFF0095FFu);
        QCOMPARE(tk.danger, tk.severityHigh);
        QCOMPARE(tk.accentGradient.stops.size(), 2);
        // White at alpha 0x33, which is 51 of 255 or 20 percent.
        QCOMPARE(theme.selectionColor.rgba(), 0x33FFFFFFu);
        QVERIFY(!theme.pageTransitions);
    }

    // Asking for tokens a theme does not carry must throw, not hand back default ones.
    void missingExtensionIsAnError()
    {
        AppTheme theme = AppTheme::dark();
        theme.extensions.clear();
        QVERIFY_THROWS_EXCEPTION(MissingThemeExtension, theme.tokens());
    }

    void lerpWithAnotherKindOfExtensionKeepsTheTokens()
    {
        const AppTokens& tk = AppTokens::dark();
        QCOMPARE(tk.lerp(OtherExtension{}, 0.5), tk);
    }

    void lerp_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QRgb>("expected");
        QTest::addRow("t = 0 gives this instance") << 0.0 << QRgb(0x00000000);
        QTest::addRow("t = 1 gives the other") << 1.0 << QRgb(0xC8FF6432);
        // Channel by channel: alpha C8 to 64, red FF to 80 (127.5 rounded up), green 64 to 32,
        // blue 32 to 19. Blending premultiplied colours would leave red at FF, because the other
        // end is fully transparent.
        QTest::addRow("t = 0.5 is the midpoint of every channel, alpha included") << 0.5 << QRgb(0x64803219);
    }
    void lerp()
    {
        QFETCH(double, t);
        QFETCH(QRgb, expected);
        const AppTokens a = solid(0x00000000);
        const AppTokens b = solid(0xC8FF6432);
        const AppTokens r = a.lerp(b, t);
        // Samples the first and last colour of solid()'s list and a gradient stop, which is
        // blended as part of a nested value.
        QCOMPARE(r.surface.rgba(), expected);
        QCOMPARE(r.severityHigh.rgba(), expected);
        QCOMPARE(r.accentGradient.stops.at(1).second.rgba(), expected);
    }

    void gradientLerpMovesTheEnds()
    {
        AppTokens a = solid(0xFF000000);
        AppTokens b = solid(0xFF000000);
        b.accentGradient.begin = QPointF(0, -1);
        const AppTokens r = a.lerp(b, 0.5);
        // Halfway between (-1, 0) from solid() and (0, -1).
        QCOMPARE(r.accentGradient.begin, QPointF(-0.5, -0.5));
    }

    // With -1 to 1 spanning the box, the start is 100 - 0.97 * 100 = 3 across and 50 - 0.24 * 50 =
    // 38 down. The end mirrors it about the centre (100, 50).
    void gradientRunsAcrossTheBox()
    {
        const QLinearGradient g = AppTokens::dark().accentGradient.toLinearGradient(QRectF(0, 0, 200, 100));
        QCOMPARE(g.start(), QPointF(3, 38));
        QCOMPARE(g.finalStop(), QPointF(197, 62));
    }

    void everyTextStyleIsInterInWhite()
    {
        const AppTheme theme = AppTheme::dark();
        for (const TextStyle& s : theme.textTheme) {
            QCOMPARE(s.family, QStringLiteral("Inter"));
            QCOMPARE(s.color, QColor(Qt::white));
        }
    }

    void textSizes_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("size");
        QTest::addRow("headline small is 24") << int(TextRole::HeadlineSmall) << 24.0;
        QTest::addRow("title large is 20") << int(TextRole::TitleLarge) << 20.0;
        QTest::addRow("title medium is 18") << int(TextRole::TitleMedium) << 18.0;
        QTest::addRow("title small is 16") << int(TextRole::TitleSmall) << 16.0;
        QTest::addRow("body large is 16") << int(TextRole::BodyLarge) << 16.0;
        QTest::addRow("body medium is 14") << int(TextRole::BodyMedium) << 14.0;
        QTest::addRow("body small is 12") << int(TextRole::BodySmall) << 12.0;
        QTest::addRow("label small is 10") << int(TextRole::LabelSmall) << 10.0;
        QTest::addRow("display large keeps the standard size") << int(TextRole::DisplayLarge) << 57.0;
        QTest::addRow("label large keeps the standard size") << int(TextRole::LabelLarge) << 14.0;
    }
    void textSizes()
    {
        QFETCH(int, role);
        QFETCH(double, size);
        QCOMPARE(AppTheme::dark().text(static_cast<TextRole>(role)).pixelSize, size);
    }

    void installAppliesPaletteFontAndDisplayFallbacks()
    {
        AppTheme theme = AppTheme::dark();
        AppTheme::install(*qApp, theme);
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), 0xFF0F0F14u);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight).rgba(), 0x33FFFFFFu);
        // family() returns the family that was asked for, so this holds even where Inter is not
        // installed.
        QCOMPARE(QApplication::font().family(), QStringLiteral("Inter"));
        QCOMPARE(appTokens(), AppTokens::dark());
        // Display families without installed files fall back to the theme font.
        for (const QString& family : {QStringLiteral("Syncopate"), QStringLiteral("SyncopateRegular")}) {
            // An installed family needs no substitute. The name is compared in lower case, so the
            // case in which Qt stores it does not matter.
            if (!QFontDatabase::hasFamily(family))
                QCOMPARE(QFont::substitute(family).toLower(), QStringLiteral("inter"));
        }
    }

    // The seed fixes the hue, about 205 degrees, while lightness may change. For a dark scheme the
    // primary must be lighter than what is drawn on it, and the surface darker.
    void seedSchemeKeepsTheSeedHue()
    {
        const ColorScheme s = ColorScheme::fromSeedDark(QColor::fromRgba(0xFF0095FF));
        QCOMPARE(s.primary.hslHue(), QColor::fromRgba(0xFF0095FF).hslHue());
        QVERIFY(s.primary.lightness() > s.onPrimary.lightness());
        QVERIFY(s.surface.lightness() < s.onSurface.lightness());
    }
};

FERROLYN_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
