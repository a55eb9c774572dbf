#pragma once

#include "ServicesGlobal.h"

class ServiceRegistry;

// Each entry's history, which the database writes in the transaction of every insert,
// change and delete (a step of the migrations of its own): who, when, which batch, and for each
// field the event changed its old and new value. Desks read it as they read the book;
// nobody changes or deletes it.
//   UnderwriteTrade_History  <Param ztbh="1001" id="57" ksrq="2024-03-01" jsrq="2024-03-31"/>
// id, ksrq and jsrq may be left out (or empty); the dates bound the time of the event.
// A row per changed field of each event, oldest first: l_event, l_entry, l_ztbh,
// d_time, vc_user, l_action (1 saved new, 2 changed, 3 deleted, 4 imported, 5 deleted by
// the revoke of its batch), l_batch, vc_field (the column), vc_label (its name in
// messages), vc_old and vc_new (the values as text: codes and numbers exact, dates
// yyyy-MM-dd, empty for Null). An insert names every field it stored (the table keeps
// them once: the entry's own values, with each later change's old ones taken back); an
// event that changed no field has one row without field.
namespace EntryHistory {

SERVICES_EXPORT void registerAll(ServiceRegistry &registry);

} // namespace EntryHistory
