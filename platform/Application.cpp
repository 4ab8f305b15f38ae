#include "platform/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#ifdef _WIN32
#include <QSettings>
#endif

namespace {
QString& title()
{
    static QString held;
    return held;
}
} // namespace

// Not Qt's application display name: on X11 Qt appends that to every window
// title and box caption, and each must read exactly as the program sets it.
void setApplicationTitle(const QString& newTitle)
{
    title() = newTitle;
}

QString applicationTitle()
{
    return title();
}

void installQtTranslation()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Where Qt keeps its translations, or, for a program that brings its
    // own, a folder beside it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))}) {
        if (translator->load(persian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

namespace {
void substitute(const QString& family, const QStringList& candidates)
{
    if (QFontDatabase::hasFamily(family))
        return;
    QStringList present;
    for (const QString& candidate : candidates) {
        if (QFontDatabase::hasFamily(candidate))
            present << candidate;
    }
    QFont::insertSubstitutions(family, present);
}

#ifdef _WIN32
// The default font may be named by an alias such as "MS Shell Dlg", which
// the registry's font substitutes resolve. Where the font list shows that
// alias without faces of its own (as under Wine), Qt's font chooser fails
// on it: the default font then takes the family the alias stands for.
void resolveDefaultFontAlias()
{
    QFont standard = QGuiApplication::font();
    if (!QFontDatabase::styles(standard.family()).isEmpty())
        return;
    const QSettings substitutes(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"),
        QSettings::NativeFormat);
    const QString family = substitutes.value(standard.family()).toString();
    if (family.isEmpty())
        return;
    standard.setFamily(family);
    QGuiApplication::setFont(standard);
}
#endif
} // namespace

void installFontSubstitutes()
{
    // DejaVu Sans carries Persian with Tahoma's compact line height, so the
    // labels and panes keep the proportions they were laid out for.
    substitute(QStringLiteral("Tahoma"),
               {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("Nazli")});
    substitute(QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    // Liberation's faces have Arial's and Times New Roman's widths; Persian
    // text in them falls back on DejaVu.
    substitute(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    substitute(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
#ifdef _WIN32
    resolveDefaultFontAlias();
#endif
}
