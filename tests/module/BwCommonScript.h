#pragma once

#include "Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// What the scripted bwCommon.so of the tests answers, and what it was asked.
struct BwCommonScript
{
    // FillDictionaryToItems
    QStringList dictionaryKeys;
    QStringList dictionaryLabels;
    QString dictionaryAsked;

    // GetDatabaseDate
    double databaseDate = 0;

    // SelectCounterpartyForm
    int pickAnswer = 0;
    QString pickResult;
    QString pickError;
    QString pickParams;
    int pickReserved = -1;

    // ReadExcelFile
    quint8 readAnswer = 0;
    RecordsetPtr readRecordset;
    QString readError;
    QString readQuery;
    QString readFile;
    bool readOption = true;
};

using BwCommonScriptFunction = BwCommonScript *(*)();
