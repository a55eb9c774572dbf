#pragma once

#include "ServicesGlobal.h"

#include <QString>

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
// The number of the step of that name; 0 when there is none.
SERVICES_EXPORT int versionNamed(const QString &name);

} // namespace Migrations
