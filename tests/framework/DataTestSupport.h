#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QString>

#include <ostream>

// What the data layer's tests share.

// Path of a file or folder that real programs wrote, below BW_SHARED_DIR/testdata;
// empty when it is not there (a clone with nothing beside it), so that the test can
// skip saying what is missing.
QString sharedTestData(const QString &relative);

// Contents of one of the small rowsets kept beside these tests (tests/framework/rowsets).
QByteArray ownRowset(const QString &name);

// So that a failing comparison of texts shows the texts.
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const Decimal &value, std::ostream *out);
