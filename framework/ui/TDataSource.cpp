/*
 * Holds the data set as a guarded pointer and signals when it is swapped or destroyed.
 */
#include "TDataSource.h"

#include "DataSet.h"

TDataSource::TDataSource(QObject *parent)
    : QObject(parent)
{
}

void TDataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, &QObject::destroyed, this, nullptr);
    m_dataSet = dataSet;
    // The guarded pointer is already null when destroyed is emitted, so listeners then read null.
    if (m_dataSet)
        connect(m_dataSet, &QObject::destroyed, this, &TDataSource::dataSetChanged);
    emit dataSetChanged();
}
