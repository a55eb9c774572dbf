#pragma once

#include "ServicesGlobal.h"

#include <QString>

class Session;

// Deterministic demonstration data: books 1001 to 1003, users with different grants,
// securities of every market, counterparties, own accounts and entries dated over
// the 90 days up to the database date. Loading it again changes nothing.
namespace DemoData {

struct Counts
{
    int securities = 0;
    int counterparties = 0;
    int entries = 0; // 0 when the entries were there already
};

// `operatorUser`, when not one of the demo users, is added with full grants on
// every demo book, so that whoever loaded the data can work with it at once.
// Raises ServiceError; writes nothing then.
SERVICES_EXPORT Counts load(Session &session, const QString &operatorUser);

} // namespace DemoData
