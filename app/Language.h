#pragma once

#include <QString>
#include <QStringList>

namespace quarlo {

// The QSettings key of the window's language: a code ("ja", "en"); empty follows the system.
inline constexpr const char* LanguageKey = "language";

// The language a code names, as Quarlo speaks it ("ja_JP" and "ja-JP" are "ja"); empty when
// Quarlo has no translation for it. English is the texts themselves.
QString supportedLanguage(const QString& code);

// The languages there are translations for, "en" first.
QStringList availableLanguages();

// The language to show: the --lang code when given, else the setting, else the system's
// (empty: the system's, as its list of preferred languages says).
QString chosenLanguage(const QString& option);

// Quarlo's texts and Qt's own (standard buttons, dialogs) for a language, installed on the
// application; English installs none. Call once, after the application object exists.
void installTranslations(const QString& language);

} // namespace quarlo
