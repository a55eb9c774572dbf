#include "ReadIniValue.h"

#include <QFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Not QSettings: its IniFormat takes backslashes as escapes ("C:\dir" loses them),
// ';' anywhere as a comment, unquoted commas as list separators and [General] as its
// top level, and matches names case-sensitively; and it caches a parsed file per
// path for the whole process, so even a format of our own registered with it would
// see the file as IniFormat parsed it once other code has opened it that way.

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

// The first matching entry counts, as with the host's original reader.
bool readRaw(const QString &fileName, const QString &section, const QString &key, QString &value)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = wantedSection.isEmpty();
    const QStringList lines = text.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || line.left(equals).trimmed().compare(wantedKey, Qt::CaseInsensitive) != 0)
            continue;
        value = unquoted(line.mid(equals + 1).trimmed());
        return true;
    }
    return false;
}

} // namespace

bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, QString &value)
{
    return readRaw(fileName, section, key, value);
}

bool ReadIniValue(const QString &fileName, const QString &section, const QString &key, int &value)
{
    QString text;
    if (!readRaw(fileName, section, key, text))
        return false;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    value = number;
    return true;
}
