#pragma once

#include "ServicesGlobal.h"

class ServiceRegistry;

// UnderwriteTrade_Import: <Param ztbh="1001" ><Item date="20240131" zqnm="3" zqdm="600000"
// zqmc="..." sclb="1" cxs="1" ywlb="4100" tj="3" jsfs="" je="100" fy="0" sl="0" jyds="-1"
// bfzh="" memo=""/>...</Param>. Writes every item in one transaction, or none.
// UnderwriteTrade_Import_Check: the same text; writes nothing and answers the items the
// import would refuse, every one of them (l_item from 1, vc_attribute, vc_message).
namespace UnderwriteImportService {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

} // namespace UnderwriteImportService
