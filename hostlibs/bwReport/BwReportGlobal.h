/*
 * Marks symbols for export while BWREPORT_BUILD is defined, otherwise for import.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(BWREPORT_BUILD)
#define BWREPORT_EXPORT Q_DECL_EXPORT
#else
#define BWREPORT_EXPORT Q_DECL_IMPORT
#endif
