#pragma once

#include "HostWindow.h"

#include <QString>

// The database address as bwhost shows it (status bar, error page, standard error):
// never with its password, whatever the text looks like.
QString ShownDatabase(const QString &url);

// Opens the gateway's session on the database chosen by the option, the environment,
// the ini file or the default, for the user of the option (on PostgreSQL only the
// role the server authenticated; without the option that role, or on SQLite the
// login name), and checks that the user is known. What
// went wrong is in the answer's errorText, naming the database once, without password.
HostWindow::Session OpenHostSession(const QString &databaseOption, const QString &userOption);
