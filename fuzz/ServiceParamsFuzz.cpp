/*
 * Feeds a service name and parameter text from the input to the standard service registry. The
 * database is created on the first call and shared by later ones, so whatever a call leaves in it
 * is there for the next input.
 */
#include "ServiceParamsFuzz.h"

#include "DatabaseUrl.h"
#include "DemoData.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Database
{
    Database()
    {
        session = std::make_unique<Session>(DatabaseUrl::sqlite(dir.filePath(u"fuzz.sqlite"_s)), u"admin"_s,
                                            Session::Open::Create);
        DemoData::load(*session, u"admin"_s);
    }

    // Declared before the session, so it is destroyed after it: the directory must outlast the
    // session using the file in it.
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
};

Database &database()
{
    static Database db;
    return db;
}

} // namespace

int fuzzServiceParams(const std::uint8_t *data, std::size_t size)
{
    Database &db = database();
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(u'\n');
    // Without a newline there is no parameter text; a name followed by a bare newline goes on with
    // an empty one.
    if (newline < 0)
        return 0;
    const QString service = input.left(newline);
    const QString params = input.mid(newline + 1);
    if (!ServiceRegistry::standard().contains(service))
        return 0;
    RecordsetPtr rows;
    QString errorText;
    const int answer = ServiceRegistry::standard().run(*db.session, service, params, rows, errorText);
    if (answer < 0 && errorText.isEmpty())
        std::abort(); // every refusal says why
    return 0;
}
