#pragma once

#include "BwCommonGlobal.h"

#include <QString>
#include <QVariant>

// Lets the user pick a party of the kind `Type` from <Param ID= Type= AllowAdd=
// PartyType=/>. Answers 1 and, in `result`, the text <party dsbh="..." dsmc="..."/>;
// 0 when cancelled, or when a service failed, with its reason in `errorText`.
// `reserved` is always 0.
extern "C" BWCOMMON_EXPORT int SelectCounterpartyForm(int reserved, const QString &params, QVariant &result,
                                                      QString &errorText);
