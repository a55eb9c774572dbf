#pragma once

#include "ServicesGlobal.h"

#include <QByteArray>
#include <QString>

class ServiceRegistry;
class Session;

// Import batches: every import records one (book, user, time, entries, the client's
// file name, the request's digest) and stamps its entries with it, so that a batch
// imported into the wrong book can be taken back whole.
//   UnderwriteTrade_Batch_List    <Param ztbh="1001"/>   the book's batches, newest first
//   UnderwriteTrade_Batch_Revoke  <Param id="7"/>        removes the batch's entries
// A revoke needs the delete grant on the book and is refused when an entry of the
// batch was changed since; entries deleted one by one since are simply gone.
namespace ImportBatches {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

struct Batch
{
    qint64 id = 0;
    qint64 lastKeyBefore = 0; // the highest entry key before the batch's entries
};

// Records a batch in the caller's transaction, before its entries are written.
// Raises ServiceError for a file name longer than its column.
SERVICES_EXPORT Batch open(const Session &session, qint64 book, const QString &file);
// Notes how many entries were written since open(), between which keys, and the
// request's digest (worked out while they were written).
SERVICES_EXPORT void close(const Session &session, const Batch &batch, qint64 count, const QByteArray &digest);

} // namespace ImportBatches
