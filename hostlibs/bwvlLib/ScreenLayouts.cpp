/*
 * Keeps one text per screen and user in an ini file, under the screen's name, a slash and the
 * encoded user name. Until a file is named and a user is signed in, reading gives an empty text,
 * while writing and removing answer true without doing anything. Each call opens its own
 * QSettings, so nothing is held between calls.
 */
#include "ScreenLayouts.h"

#include "GatewaySession.h"

#include "Session.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString &layoutFile()
{
    static QString file;
    return file;
}

// The signed-in user as a key of the file: a name may hold "/", which QSettings reads
// as a group.
QString userKey()
{
    const Session *session = CurrentGatewaySession();
    if (!session || session->userName().isEmpty())
        return QString();
    // The name "a/b" becomes "a%2Fb" and stays one key; the encoded form is pure ASCII, so Latin-1
    // loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(session->userName()));
}

// A file that does not read is no failure: what of it reads is written back with the change.
bool written(const QSettings &settings, QString *errorText)
{
    if (settings.status() != QSettings::AccessError)
        return true;
    if (errorText)
        *errorText = u"无法写入列设置文件“%1”"_s.arg(settings.fileName());
    return false;
}

} // namespace

QString DefaultScreenLayoutFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/bwunderwrite/layouts.ini"_s;
}

void SetScreenLayoutFile(const QString &path)
{
    layoutFile() = path;
}

QString ScreenLayoutFile()
{
    return layoutFile();
}

QString ReadScreenLayout(const QString &screen)
{
    const QString user = userKey();
    if (layoutFile().isEmpty() || user.isEmpty() || screen.isEmpty() || !QFileInfo(layoutFile()).isFile())
        return QString();
    const QSettings settings(layoutFile(), QSettings::IniFormat);
    const QVariant value = settings.value(screen + u'/' + user);
    // QSettings reads an unquoted a,b in an ini file as a string list; anything but a single
    // string counts as no layout kept.
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

bool WriteScreenLayout(const QString &screen, const QString &layout, QString *errorText)
{
    const QString user = userKey();
    if (layoutFile().isEmpty() || user.isEmpty() || screen.isEmpty())
        return true;
    // The result is not looked at: where the folder cannot be made, the sync below fails and
    // written reports it.
    QDir().mkpath(QFileInfo(layoutFile()).absolutePath());
    QSettings settings(layoutFile(), QSettings::IniFormat);
    settings.setValue(screen + u'/' + user, layout);
    // Forces the write now, since status() could not yet tell of a failure that came only when the
    // settings object is destroyed.
    settings.sync();
    return written(settings, errorText);
}

bool RemoveScreenLayout(const QString &screen, QString *errorText)
{
    const QString user = userKey();
    // With no file there is nothing to forget, and returning here avoids touching the disk.
    if (layoutFile().isEmpty() || user.isEmpty() || screen.isEmpty() || !QFileInfo(layoutFile()).isFile())
        return true;
    QSettings settings(layoutFile(), QSettings::IniFormat);
    settings.remove(screen + u'/' + user);
    settings.sync();
    return written(settings, errorText);
}
