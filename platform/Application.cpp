#include "platform/Application.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#ifdef _WIN32
#include <QSettings>
#endif

void setApplicationTitle(const QString& title)
{
    QGuiApplication::setApplicationDisplayName(title);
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
