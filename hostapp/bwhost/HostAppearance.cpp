#include "HostAppearance.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

QStringList SongFontSubstitutes()
{
    // Serif CJK faces are Song (Ming) style; the simplified-Chinese one first.
    const QStringList wanted = {u"Noto Serif CJK SC"_s, u"Source Han Serif SC"_s, u"AR PL UMing CN"_s,
                                u"Noto Serif CJK TC"_s, u"Noto Serif CJK JP"_s};
    QStringList installed;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : wanted) {
        if (families.contains(family, Qt::CaseInsensitive))
            installed.append(family);
    }
    return installed;
}

QString ApplyHostAppearance()
{
    static bool applied = false;
    static QString loaded;
    if (applied)
        return loaded;
    applied = true;
    const QStringList song = SongFontSubstitutes();
    if (!song.isEmpty()) {
        QFont::insertSubstitutions(u"宋体"_s, song);
        QFont::insertSubstitutions(u"SimSun"_s, song);
    }

    // The host speaks Chinese whatever the system's locale: Qt's texts, and the sizes,
    // dates and file types its dialogs show.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(chinese, u"qtbase"_s, u"_"_s, folder)) {
        delete translator;
        return QString();
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator->filePath();
    return loaded;
}
