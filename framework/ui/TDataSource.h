#pragma once

#include "FrameworkUiGlobal.h"
#include "DataSet.h"

#include <QObject>
#include <QPointer>

// Joins data-aware controls to a data set; the host may swap the data set at any time.
class FRAMEWORKUI_EXPORT TDataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DataSet *DataSet READ dataSet WRITE setDataSet NOTIFY dataSetChanged)

public:
    explicit TDataSource(QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet); // Not owned.

signals:
    void dataSetChanged();

private:
    QPointer<DataSet> m_dataSet;
};
