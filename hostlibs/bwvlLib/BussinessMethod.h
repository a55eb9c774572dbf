#pragma once

#include "BwvlLibGlobal.h"

#include <QString>
#include <QVariant>

// Runs the business service `service` with the parameter text `params` in this
// process, with the current gateway session. Clears `result` and `errorText`
// first. Answers 0 or more on success, `result` then holding the answer's record set
// (a RecordsetPtr; XmlToRecordSet gives it back, and asking the variant for a QString
// or QByteArray gives its rowset XML); below 0 on failure, the reason in `errorText`,
// nothing written.
BWVLLIB_EXPORT int BussinessMethod(const QString &service, const QString &params, QVariant &result, QString &errorText);

// The answer of a call refused because the entry was changed or removed since the
// caller read it: a list shown then no longer shows what is stored.
inline constexpr int kBussinessChangedMeanwhile = -2;
