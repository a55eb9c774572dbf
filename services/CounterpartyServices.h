#pragma once

#include "ServicesGlobal.h"

class ServiceRegistry;

// Counterparties:
//   GetJyds_List      <Param dsbh="" lb="1"/>   by number (empty: all) and kind
//   BondSale_GetJYDS  <param jydsid="100001" jydsname="" lx="#"/>  JYDSID, JYDS; lx "#" any kind
//   Counterparty_Add  <Param name="..." lb="1"/>  answers the new number
namespace CounterpartyServices {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

} // namespace CounterpartyServices
