#pragma once

#include "DataSet.h"
#include "Recordset.h"
#include "TAction.h"
#include "TActionList.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "BwCommonScript.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// One list row: key, name, business-type code, amount, status code.
struct ListRow
{
    int id;
    QString name;
    QString type;
    double amount;
    int status = 0;
};

// A frame over a real data set whose refresh handler reopens it on a new record set
// built from `rows`, as a host's list query does.
class ListFrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static RecordsetPtr recordsetOf(const std::vector<ListRow> &rows);
    void reopen();
    void addColumns();

    int idAt(qsizetype recNo);
    int currentId();
    // Moves the cursor to the row with the key.
    void gotoId(int id);

    // Centre of a data cell (grid column col, data row row 0-based on screen) in the
    // viewport's coordinates; the title of a column in the title bar's.
    QPoint cellPoint(int col, int row) const;
    QPoint titlePoint(int col) const;
    void clickCell(int col, int row, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void clickTitle(int col);
    std::vector<int> selectedIds() const;

    std::vector<ListRow> rows;
    DataSet data;
    TBaseListFrame *frame = nullptr; // Owned by the test.
    TDBGridEh *grid = nullptr;       // Owned by the frame.
    int refreshes = 0;
    QString handlerSort;              // sort the refresh handler sets, as a list query does
    BwCommonScript *common = nullptr; // the scripted host dictionary library
    MsgBoxRecorder messages;          // the frame shows none
};
