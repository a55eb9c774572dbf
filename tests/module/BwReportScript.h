#pragma once

#include <QFile>
#include <QList>
#include <QString>

class QObject;
class QWidget;

// What the scripted bwReport.so of the tests answers, and what it was asked.
struct BwReportScript
{
    struct Call
    {
        QString function;
        QObject *action = nullptr;
        QWidget *view = nullptr;
        QString fileName;
        QString errorOnEntry;
        QFile::Permissions permissions; // of the file when the call came, if it existed
    };

    bool answer = true;
    QString errorText;
    QList<Call> calls;
};

using BwReportScriptFunction = BwReportScript *(*)();
