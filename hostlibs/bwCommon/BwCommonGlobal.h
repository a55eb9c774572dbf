/*
 * Exports the library's symbols when BWCOMMON_BUILD is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(BWCOMMON_BUILD)
#define BWCOMMON_EXPORT Q_DECL_EXPORT
#else
#define BWCOMMON_EXPORT Q_DECL_IMPORT
#endif
