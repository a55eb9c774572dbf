#pragma once

#include "ServicesGlobal.h"
#include "SqlRowset.h"

#include <QList>

class ServiceRegistry;

// The services over single underwrite entries and their book's own accounts:
//   UnderwriteTrade_List   <Param fundid="1001" ksrq="2024-01-01" jsrq="2024-01-31" zqnm=""/>
//   UnderwriteTrade_Item   <Param id="57"/>
//   UnderwriteTrade_Add    <Param ywlb="4100" ztbh="1001" date="2024-01-31" zqnm="3" zqmc="..."
//                                 fy="0" sl="0" je="100" cxs="1" tj="3" jsfs="" bfzh="" jyds="-1" memo=""/>
//   UnderwriteTrade_Edit   the same with id first and, last, revision: the entry's
//                          l_revision as Item answered it; refused when it has changed
//                          since (without it the change is made whatever happened)
//   UnderwriteTrade_Del    <Param id="57" />
//   UnderwriteTrade_AccountCode_List  <param FundID="1001"/>
//   UnderwriteTrade_IsImported        <Param ztbh="1001" date="2024-01-31"/>
namespace UnderwriteTradeServices {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

// The columns of a listed entry (those of the list's grid and the key L_ID), in the
// order of the list's SELECT.
SERVICES_EXPORT const QList<SqlColumn> &listColumns();
// The SELECT of the list: book, first and last day (yyyymmdd) bound in that order,
// and the security's internal number when `bySecurity`.
SERVICES_EXPORT QString listQuery(bool bySecurity = false);

} // namespace UnderwriteTradeServices
