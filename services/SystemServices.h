#pragma once

#include "ServicesGlobal.h"

class ServiceRegistry;

// What the host libraries ask of the database:
//   Dictionary_Items  <Param name="交易市场"/>  vc_code, vc_name; also "用户列表", "用户账套",
//                     "基金账套", "管理账套" (books: those the user holds a grant entry for)
//   GetDatabaseDate   <Param/>                 d_now, the database's local date and time
//   UserBook_List     <Param BookType="用户账套"/>  l_ztbh, vc_ztmc, l_lx, l_grant of the user's books
namespace SystemServices {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

} // namespace SystemServices
