#pragma once

#include <QString>
#include <QStringList>

// bwhost's command line. Each option with a value is taken as "--opt VALUE" and as
// "--opt=VALUE"; it is read before Qt sees the command line, since Qt's own options
// include -plugin and --plugin.
struct HostOptions
{
    QString user;
    QString database;
    QString screenshot; // empty: show the window
    QString plugin;     // empty: the plug-in beside the program
    bool pluginGiven = false;
    bool noScreen = false;
    bool help = false;
};

// Takes bwhost's options out of `arguments` (the program name not included) into
// `options` and leaves the others for Qt. Answers why the options do not read (an
// option without its value, a plug-in path that is empty), empty when they do.
QString TakeHostOptions(QStringList &arguments, HostOptions &options);

// What --help prints.
QString HostUsage();
