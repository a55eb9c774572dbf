#pragma once

#include "ServicesGlobal.h"

class Session;

// The schema as numbered steps. Each step runs once per database, in its own
// transaction, and is recorded in schema_migrations.
namespace Migrations {

// Applies the steps the database lacks, up to step `upTo` (the latest when 0);
// answers how many ran. Raises ServiceError.
SERVICES_EXPORT int apply(Session &session, int upTo = 0);
// The highest step recorded in the database.
SERVICES_EXPORT int currentVersion(const Session &session);
// The highest step this program knows.
SERVICES_EXPORT int latestVersion();

} // namespace Migrations
