#pragma once

#include "ServicesGlobal.h"

class ServiceRegistry;

// Securities:
//   Stock_List       <param ZQLB="" SCLB=""/>  kinds and markets, comma-separated; empty for all
//   Stock_Info_Item  <param ItemID="3"/>       one security; no row when there is none
namespace StockServices {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

} // namespace StockServices
