// One desk of the many-desks test, as a process of its own: imports, adds, changes and
// deletes entries of book 1001 through the services, and in every round changes the one
// entry that all desks change: it loads it, says "loaded" and saves when the test says
// "save", so that all desks save what they loaded at once. At the end it writes what it
// did, for the test to find in the database:
//   batch ID          an import it made (of ITEMS entries, memos dDESK-iROUND-K)
//   alive MEMO        an entry it added and left, with its last memo
//   shared OK REFUSED changes of the shared entry made, and refused as changed meanwhile
//   ops N             service calls made
//   failure TEXT      a call that failed otherwise
// Usage: desk_worker URL USER DESK ROUNDS ITEMS SHARED   (USER "-": the database's own)
#include "ServiceError.h"
#include "ServiceRegistry.h"
#include "Session.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <map>

using namespace Qt::StringLiterals;

namespace {

struct Desk
{
    explicit Desk(Session &s)
        : session(s)
    {
    }

    Session &session;
    int ops = 0;
    QStringList failures;

    // Runs a service; answers its number, or -1 with the text in `error`.
    int run(const QString &service, const QString &params, RecordsetPtr &rows, QString &error)
    {
        ++ops;
        return ServiceRegistry::standard().run(session, service, params, rows, error);
    }
    int run(const QString &service, const QString &params)
    {
        RecordsetPtr rows;
        QString error;
        const int code = run(service, params, rows, error);
        if (code < 0)
            failures.append(service + u' ' + error);
        return code;
    }
    // The revision of an entry as an editor loads it; empty when that failed.
    QString revisionOf(qint64 id)
    {
        RecordsetPtr rows;
        QString error;
        if (run(u"UnderwriteTrade_Item"_s, u"<Param id=\"%1\"/>"_s.arg(id), rows, error) < 1 || !rows) {
            failures.append(u"UnderwriteTrade_Item "_s + error);
            return QString();
        }
        return rows->value(u"l_revision").toString();
    }
};

QString saveOf(const QString &memo, qint64 id = 0, const QString &revision = QString())
{
    const QString key = id > 0 ? u"id=\"%1\" "_s.arg(id) : QString();
    const QString stamp = revision.isEmpty() ? QString() : u" revision=\"%1\""_s.arg(revision);
    return uR"(<Param %1ywlb="4100" ztbh="1001" date="2024-06-03" zqnm="1" zqmc="岚屿银行" fy="0" sl="0" je="10" cxs="1" tj="3" jsfs="1" bfzh="" jyds="-1" memo="%2"%3/>)"_s
        .arg(key, memo, stamp);
}

QString importOf(int desk, int round, int items)
{
    QString text = u"<Param ztbh=\"1001\">"_s;
    for (int k = 0; k < items; ++k)
        text +=
            uR"(<Item date="20240603" zqnm="1" zqdm="600000" zqmc="岚屿银行" sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="1" je="%1" fy="0" sl="0" jyds="-1" bfzh="" memo="d%2-i%3-%4"/>)"_s
                .arg(k + 1)
                .arg(desk)
                .arg(round)
                .arg(k);
    return text + u"</Param>"_s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 6) {
        out << "failure usage: desk_worker URL USER DESK ROUNDS ITEMS SHARED\n";
        return 2;
    }
    const int desk = args[2].toInt();
    const int rounds = args[3].toInt();
    const int items = args[4].toInt();
    const qint64 shared = args[5].toLongLong();
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(DatabaseUrl::parse(args[0]), args[1] == u"-"_s ? QString() : args[1]);
    } catch (const ServiceError &e) {
        out << "failure " << e.message() << '\n';
        return 1;
    }
    // All desks start at once: each waits for the test's word.
    out << "ready\n";
    out.flush();
    QTextStream in(stdin);
    if (in.readLine() != u"go"_s)
        return 1;

    Desk d(*session);
    QStringList batches;
    const QRegularExpression changedMeanwhile(
        u"^承分销业务条目“%1”在打开后已由用户“[^”]+”于\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d修改，本次修改没有保存；"
        "请重新打开该条目后再修改$"_s.arg(shared));
    std::map<qint64, QString> alive;
    qint64 previousAdd = 0;
    int sharedMade = 0;
    int sharedRefused = 0;
    for (int round = 0; round < rounds; ++round) {
        RecordsetPtr rows;
        QString error;
        if (d.run(u"UnderwriteTrade_Import"_s, importOf(desk, round, items), rows, error) == items && rows)
            batches.append(rows->value(u"l_batch").toString());
        else
            d.failures.append(u"UnderwriteTrade_Import "_s + error);

        const QString added = u"d%1-a%2"_s.arg(desk).arg(round);
        const int id = d.run(u"UnderwriteTrade_Add"_s, saveOf(added));
        if (id > 0) {
            alive[id] = added;
            const QString changed = u"d%1-e%2"_s.arg(desk).arg(round);
            if (d.run(u"UnderwriteTrade_Edit"_s, saveOf(changed, id, d.revisionOf(id))) >= 0)
                alive[id] = changed;
        }

        // The entry every desk changes: all load it, then all save at once.
        const QString seen = d.revisionOf(shared);
        out << "loaded\n";
        out.flush();
        if (in.readLine() != u"save"_s)
            return 1;
        if (d.run(u"UnderwriteTrade_Edit"_s, saveOf(u"d%1-s%2"_s.arg(desk).arg(round), shared, seen), rows, error) >= 0)
            ++sharedMade;
        else if (changedMeanwhile.match(error).hasMatch())
            ++sharedRefused;
        else
            d.failures.append(u"UnderwriteTrade_Edit "_s + error);

        if (round % 2 == 1 && previousAdd > 0
            && d.run(u"UnderwriteTrade_Del"_s, u"<Param id=\"%1\" />"_s.arg(previousAdd)) == 1)
            alive.erase(previousAdd);
        previousAdd = id;
    }
    for (const QString &batch : std::as_const(batches))
        out << "batch " << batch << '\n';
    for (const auto &[key, memo] : alive)
        out << "alive " << memo << '\n';
    out << "shared " << sharedMade << ' ' << sharedRefused << '\n';
    out << "ops " << d.ops << '\n';
    for (const QString &failure : std::as_const(d.failures))
        out << "failure " << failure << '\n';
    return 0;
}
