/*
 * Finds and reads the files the data tests work on, and prints texts and decimals readably in
 * failed comparisons.
 */
#include "DataTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QString sharedTestData(const QString &relative)
{
    const QString root = qEnvironmentVariable("BW_SHARED_DIR");
    if (root.isEmpty())
        return QString();
    const QString path = QDir(root).filePath(QStringLiteral("testdata/") + relative);
    return QFileInfo::exists(path) ? path : QString();
}

QByteArray ownRowset(const QString &name)
{
    // __FILE__ ties the folder to this source file, so the source tree must be there at run time.
    const QString path = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("rowsets/") + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open " << path.toStdString();
    // ADD_FAILURE does not return: an unreadable file fails the test and yields empty contents.
    return file.readAll();
}

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const Decimal &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}
