#include "Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <memory>

namespace quarlo {

namespace {

// where qt_add_translations puts the compiled translations among the resources
const QString TranslationDir = QStringLiteral(":/i18n");

QString embeddedFile(const QString& language)
{
    return TranslationDir + QStringLiteral("/quarlo_") + language + QStringLiteral(".qm");
}

void install(QTranslator* translator)
{
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

} // namespace

QString supportedLanguage(const QString& code)
{
    QString language = code.trimmed().toLower();
    language.replace(u'-', u'_');
    language = language.section(u'_', 0, 0);
    if (language == QLatin1String("en"))
        return language;
    if (language.isEmpty() || !QFile::exists(embeddedFile(language)))
        return {};
    return language;
}

QStringList availableLanguages()
{
    QStringList languages{QStringLiteral("en")};
    const QStringList files = QDir(TranslationDir).entryList({QStringLiteral("quarlo_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        languages << file.mid(7).chopped(3);
    return languages;
}

QString chosenLanguage(const QString& option)
{
    if (!option.isEmpty())
        return supportedLanguage(option);
    // a setting naming no language Quarlo has (or "system") follows the system
    return supportedLanguage(QSettings().value(QString::fromLatin1(LanguageKey)).toString());
}

void installTranslations(const QString& language)
{
    if (language == QLatin1String("en"))
        return;
    const QLocale locale = language.isEmpty() ? QLocale::system() : QLocale(language);
    auto own = std::make_unique<QTranslator>();
    // a system language Quarlo has no translation for: English throughout, Qt's texts too
    if (!own->load(locale, QStringLiteral("quarlo"), QStringLiteral("_"), TranslationDir))
        return;
    // Qt's own in the language of Quarlo's, so that a dialog does not mix two
    const QLocale shown = own->language().isEmpty() ? locale : QLocale(own->language());
    install(own.release());
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(shown, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(qt.release());
}

} // namespace quarlo
