/*
 * Builds the dark theme and applies it to the Qt application. dark() derives the colour scheme
 * from one seed, lays the app's text sizes over a standard scale and attaches AppTokens, which
 * palette() and styleSheet() read later. install pushes font, palette and style sheet into the
 * application, then copies the theme into the static slot that current() reads. When the slot is
 * empty, current() fills it with dark(), so theme values can be read before install, but the
 * application itself is changed only by install.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLoggingCategory>

#include <optional>

Q_LOGGING_CATEGORY(lcTheme, "ferrolyn.theme")

namespace ferrolyn {

namespace {

// Tone 0..100 of the seed's hue, as HSL lightness, with the saturation capped
// for the neutral roles.
QColor tone(const QColor& seed, int lightness, double saturationFactor = 1.0)
{
    // Lightness is rescaled from 0..100 to Qt's 0..255, so tone 80 becomes 204. The factor
    // multiplies the seed's saturation and the fraction is cut: 255 at 0.08 gives 20, almost grey.
    // The result is converted to RGB because QColor treats colours of different specs as unequal.
    const QColor hsl = seed.toHsl();
    const int s = static_cast<int>(hsl.hslSaturation() * saturationFactor);
    return QColor::fromHsl(hsl.hslHue(), s, lightness * 255 / 100).toRgb();
}

// Standard type scale on a dark background: sizes and weights of each role.
std::array<TextStyle, kTextRoleCount> baseTypography()
{
    struct Row {
        double size;
        int weight;
        double letterSpacing;
    };
    // The rows must stay in the order of TextRole, since the index serves as the role: row 10,
    // {14, 400, 0.25}, is BodyMedium.
    static constexpr Row rows[kTextRoleCount] = {
        {57, 400, -0.25}, {45, 400, 0}, {36, 400, 0},
        {32, 400, 0}, {28, 400, 0}, {24, 400, 0},
        {22, 400, 0}, {16, 500, 0.15}, {14, 500, 0.1},
        {16, 400, 0.5}, {14, 400, 0.25}, {12, 400, 0.4},
        {14, 500, 0.1}, {12, 500, 0.5}, {11, 500, 0.5},
    };
    std::array<TextStyle, kTextRoleCount> out;
    for (int i = 0; i < kTextRoleCount; ++i) {
        out[i].pixelSize = rows[i].size;
        out[i].weight = rows[i].weight;
        out[i].letterSpacing = rows[i].letterSpacing;
        out[i].color = Qt::white;
    }
    return out;
}

// A function-local static, created on first use. An empty optional means that no theme has been
// installed or requested yet.
std::optional<AppTheme>& installedTheme()
{
    static std::optional<AppTheme> theme;
    return theme;
}

} // namespace

// Each fill and its "on" colour are set far apart in lightness to keep text readable: primary 80
// with onPrimary 20, primaryContainer 30 with onPrimaryContainer 90. The error pair is fixed and
// does not follow the seed.
ColorScheme ColorScheme::fromSeedDark(const QColor& seed)
{
    ColorScheme c;
    c.primary = tone(seed, 80);
    c.onPrimary = tone(seed, 20);
    c.primaryContainer = tone(seed, 30);
    c.onPrimaryContainer = tone(seed, 90);
    c.secondary = tone(seed, 80, 0.3);
    c.onSecondary = tone(seed, 20, 0.3);
    c.surface = tone(seed, 6, 0.08);
    c.onSurface = tone(seed, 90, 0.08);
    c.surfaceVariant = tone(seed, 30, 0.15);
    c.onSurfaceVariant = tone(seed, 80, 0.15);
    c.outline = tone(seed, 60, 0.15);
    c.error = QColor::fromRgba(0xFFFFB4AB);
    c.onError = QColor::fromRgba(0xFF690005);
    return c;
}

AppTheme AppTheme::dark()
{
    AppTheme t;
    // AppTokens::dark() repeats this value as its accent, and the page background below as its
    // background. Nothing links them, so a change here has to be made there too.
    t.seed = QColor::fromRgba(0xFF0095FF);
    t.scheme = ColorScheme::fromSeedDark(t.seed);
    t.pageBackground = QColor::fromRgba(0xFF0F0F14);
    t.fontFamily = QStringLiteral("Inter");
    t.selectionColor = QColor::fromRgba(0x33FFFFFF);
    t.pageTransitions = false;

    t.textTheme = baseTypography();
    // Roles the app sizes itself; everything else about them stays standard.
    const std::pair<TextRole, double> sized[] = {
        {TextRole::HeadlineSmall, 24}, {TextRole::TitleLarge, 20}, {TextRole::TitleMedium, 18},
        {TextRole::TitleSmall, 16}, {TextRole::BodyLarge, 16}, {TextRole::BodyMedium, 14},
        {TextRole::BodySmall, 12}, {TextRole::LabelSmall, 10},
    };
    // Only the size is replaced: TitleLarge goes from 22 to 20 and keeps weight 400 and its
    // spacing.
    for (const auto& [role, size] : sized)
        t.textTheme[static_cast<int>(role)].pixelSize = size;
    for (auto& style : t.textTheme) {
        style.family = t.fontFamily;
        style.color = Qt::white;
    }

    // tokens() throws MissingThemeExtension without this entry, and palette() and styleSheet()
    // both call it.
    t.extensions.push_back(std::make_shared<AppTokens>(AppTokens::dark()));
    return t;
}

// The reference points into the shared slot, so a later install changes what it shows. References
// to tokens should not be held across an install, because the extension list that owns them is
// replaced.
const AppTheme& AppTheme::current()
{
    auto& theme = installedTheme();
    if (!theme)
        theme = dark();
    return *theme;
}

QPalette AppTheme::palette() const
{
    const AppTokens& tk = tokens();
    QPalette p;
    // Each colour group is set explicitly, so inactive windows look the same as active ones.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, pageBackground);
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::Base, tk.inputFill);
        p.setColor(group, QPalette::AlternateBase, tk.panel);
        p.setColor(group, QPalette::Text, Qt::white);
        p.setColor(group, QPalette::Button, tk.surface);
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, selectionColor);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        // White at alpha 0x54, which is 84 of 255 or about a third.
        p.setColor(group, QPalette::PlaceholderText, QColor::fromRgba(0x54FFFFFF));
        p.setColor(group, QPalette::ToolTipBase, tk.surface);
        p.setColor(group, QPalette::ToolTipText, Qt::white);
        p.setColor(group, QPalette::Link, tk.accent);
        p.setColor(group, QPalette::Mid, tk.border);
        p.setColor(group, QPalette::Dark, tk.panel);
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    // Must come after the loop, which sets these three roles to white for the Disabled group as
    // well.
    p.setColor(QPalette::Disabled, QPalette::Text, tk.textMuted);
    p.setColor(QPalette::Disabled, QPalette::WindowText, tk.textMuted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tk.textMuted);
    return p;
}

// %1 is the surface colour and %2 the border colour. name() yields "#rrggbb" without alpha, so a
// translucent token would be drawn opaque here. The zero-sized add-line and sub-line rules remove
// the arrow buttons of the scroll bars.
QString AppTheme::styleSheet() const
{
    const AppTokens& tk = tokens();
    return QStringLiteral(
               "QToolTip { color: #ffffff; background-color: %1; border: 1px solid %2; }\n"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }\n"
               "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 24px; }\n"
               "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }\n"
               "QScrollBar::handle:horizontal { background: %2; border-radius: 4px; min-width: 24px; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
        .arg(tk.surface.name(), tk.border.name());
}

// Fonts that the app loads itself have to be registered before this call, because the installed
// families are looked up once, here. A missing main family is only logged and the installation
// goes on.
void AppTheme::install(QApplication& app, const AppTheme& theme)
{
    if (!QFontDatabase::hasFamily(theme.fontFamily))
        qCWarning(lcTheme) << "[theme] font family" << theme.fontFamily << "is not installed; using a fallback";
    // Display families fall back to the default family where their files are missing.
    const QStringList families = QFontDatabase::families();
    // The substitution is added only for a missing family, so an installed display font is still
    // used as it is.
    for (const QString& display : {QStringLiteral("Syncopate"), QStringLiteral("SyncopateRegular")}) {
        if (!families.contains(display))
            QFont::insertSubstitution(display, theme.fontFamily);
    }
    QFont font(theme.fontFamily);
    // QFont takes whole pixels, so a fractional BodyMedium size is cut down.
    font.setPixelSize(static_cast<int>(theme.text(TextRole::BodyMedium).pixelSize));
    app.setFont(font);
    app.setPalette(theme.palette());
    app.setStyleSheet(theme.styleSheet());
    // Stores a copy, so the caller's theme need not outlive the call.
    installedTheme() = theme;
}

} // namespace ferrolyn
