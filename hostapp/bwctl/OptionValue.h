#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The value of the option `name` ("--book"), given as `--book VALUE` or `--book=VALUE`
// anywhere in `args`, taken out of them; the last one counts when it is given more than
// once; an absent one is null (one given empty is not). When the option lacks its
// value, `reason` says so.
// Nothing is taken while `reason` already holds one, so that calls can follow each other.
QString TakeOptionValue(QStringList &args, QStringView name, QString &reason);
