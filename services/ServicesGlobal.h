/*
 * Makes `SERVICES_EXPORT` export symbols while the library is built, otherwise import them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(SERVICES_BUILD)
#define SERVICES_EXPORT Q_DECL_EXPORT
#else
#define SERVICES_EXPORT Q_DECL_IMPORT
#endif
