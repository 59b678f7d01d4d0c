#pragma once

// The application's one theme: dark, font "Inter", carrying `AppTokens`.
// `AppTheme::dark()` builds it; `AppTheme::install` applies it to the
// application (palette, font, style sheet) and makes it `current()`.

#include "core/theme/app_tokens.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

class QApplication;

namespace ferrolyn {

// A text style in base units (pixels at scale 1). `UiScale::font` turns it into a QFont.
struct TextStyle {
    QString family = QStringLiteral("Inter");
    double pixelSize = 14;
    int weight = 400; // CSS-like: 400 regular, 700 bold
    double letterSpacing = 0; // in base units
    double lineHeight = 0; // multiple of the size; 0 = the font's own
    QColor color = Qt::white;

    TextStyle withSize(double size) const { TextStyle s = *this; s.pixelSize = size; return s; }
    TextStyle withColor(const QColor& c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle withWeight(int w) const { TextStyle s = *this; s.weight = w; return s; }
    bool operator==(const TextStyle&) const = default;
};

enum class TextRole {
    DisplayLarge, DisplayMedium, DisplaySmall,
    HeadlineLarge, HeadlineMedium, HeadlineSmall,
    TitleLarge, TitleMedium, TitleSmall,
    BodyLarge, BodyMedium, BodySmall,
    LabelLarge, LabelMedium, LabelSmall,
};
inline constexpr int kTextRoleCount = 15;

// Colours derived from the seed for a dark brightness (tonal palette of the seed hue).
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant, outline;
    QColor error, onError;

    static ColorScheme fromSeedDark(const QColor& seed);
    bool operator==(const ColorScheme&) const = default;
};

class MissingThemeExtension : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class AppTheme {
public:
    static AppTheme dark();

    // The installed theme; the dark theme when none was installed yet.
    static const AppTheme& current();
    // Applies palette, default font and style sheet to `app` and makes this theme current.
    static void install(QApplication& app, const AppTheme& theme);

    QColor seed;
    ColorScheme scheme;
    QColor pageBackground;
    QString fontFamily;
    QColor selectionColor;
    // Pages replace each other at once; navigators must not animate.
    bool pageTransitions = false;
    std::array<TextStyle, kTextRoleCount> textTheme;
    std::vector<std::shared_ptr<const ThemeExtension>> extensions;

    const TextStyle& text(TextRole role) const { return textTheme[static_cast<int>(role)]; }

    // The extension of type T; its absence is a programming error.
    template <typename T>
    const T& extension() const
    {
        for (const auto& e : extensions)
            if (const auto* typed = dynamic_cast<const T*>(e.get()))
                return *typed;
        throw MissingThemeExtension("theme has no extension of the requested type");
    }
    const AppTokens& tokens() const { return extension<AppTokens>(); }

    QPalette palette() const;
    QString styleSheet() const;
};

// Tokens of the current theme.
inline const AppTokens& appTokens() { return AppTheme::current().tokens(); }

} // namespace ferrolyn
