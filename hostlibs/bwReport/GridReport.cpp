/*
 * Turns a grid with an open data set into the columns and rows of a report. GridReport::create
 * checks the view, describes the visible columns in the content and notes for each how its cells
 * are to be read. After that typedRow delivers values with their types and shownRow the texts as
 * displayed, both asking the grid's handler first where a column has one. The cells of typedRow
 * lie in buffers that the next call overwrites, so a row must be used up before another is
 * requested.
 */
#include "GridReport.h"

#include "DataSet.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Day 61 is 1 March 1900: spreadsheets count earlier days one off, so such dates go
// out as the text the grid shows.
constexpr double kFirstSheetDate = 61;

QStringList filtersAbove(const QWidget *view)
{
    // The search begins at the parent, so the property on the view itself does not count. A
    // property that is set but empty still ends it.
    for (const QObject *o = view->parent(); o; o = o->parent()) {
        const QVariant filters = o->property("ReportFilters");
        if (filters.isValid())
            return filters.toStringList();
    }
    return {};
}

} // namespace

GridReport::~GridReport() = default;

std::unique_ptr<GridReport> GridReport::create(QObject *action, QWidget *view, QString &errorText)
{
    auto *grid = qobject_cast<TDBGridEh *>(view);
    if (!grid) {
        errorText = view ? u"要输出的控件不是数据表格。"_s : u"没有指定要输出的数据表格。"_s;
        return nullptr;
    }
    DataSet *data = grid->dataSet();
    if (!data || !data->active()) {
        errorText = u"列表尚未加载，没有可以输出的数据。"_s;
        return nullptr;
    }

    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<GridReport> report(new GridReport);
    report->m_grid = grid;
    report->m_recordset = data->recordset();
    ReportContent &content = report->m_content;
    const QString title = action ? action->property("ReportTitle").toString() : QString();
    if (!title.trimmed().isEmpty())
        content.sheetName = title;
    if (action && action->property("ShowTitle").toBool()) {
        content.title = title;
        content.filters = filtersAbove(grid);
    }
    report->m_fitColumns = action && action->property("AutoFitColsWidth").toBool();

    // Widths as they would be at 96 dots per inch.
    const double scale = grid->logicalDpiX() > 0 ? grid->logicalDpiX() / 96.0 : 1.0;
    const TDBGridColumnsEh &columns = grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumnEh *column = columns.Items(i);
        if (!column->Visible())
            continue;
        // The frozen count includes hidden columns, but those were skipped above: with three
        // frozen columns, one of them hidden, two are repeated.
        if (i < grid->FrozenCols())
            ++content.repeatedColumns;
        const Field *field = column->field();
        ReportColumn shown;
        shown.title = column->Title()->Caption();
        // At 144 dots per inch the scale is 1.5, so a column 150 pixels wide is reported as 100.
        shown.width = int(std::lround(column->Width() / scale));
        shown.alignment = column->Alignment();
        shown.titleAlignment = column->Title()->Alignment();
        if (field) {
            shown.numberFormat = field->displayFormat();
            // Numeric codes with a key list stand for labels, and their sum would mean nothing.
            shown.summed = field->isNumeric() && column->KeyList().isEmpty()
                           && field->fieldName().startsWith(u"en_"_s, Qt::CaseInsensitive);
        }
        content.columns.append(shown);
        // Appended together with content.columns, so both lists share one index. The grid's own
        // index i is kept as well, because CellParams counts the hidden columns too.
        report->m_columns.push_back({column, i, field ? field->column() : -1, !column->KeyList().isEmpty(),
                                     column->Checkboxes(), bool(column->OnGetCellParams)});
    }
    report->m_cells.resize(report->m_columns.size());
    report->m_texts.resize(report->m_columns.size());
    // The content points back at this object, so a copy of it is usable only as long as the report
    // lives.
    content.rows = report.get();
    return report;
}

qsizetype GridReport::count() const
{
    return m_recordset->recordCount();
}

// Gives one cell its kind and value. The buffer `text` is filled only where a display text has to
// be made; it belongs to the caller because the cell still refers to it after the return.
void GridReport::typeCell(const Column &c, Bookmark row, ReportCell &cell, QString &text)
{
    const Recordset &rs = *m_recordset;
    cell = ReportCell();
    // Tested before the null check, so a checkbox column gives a Boolean even where its field is
    // null.
    if (c.checkbox) {
        cell.kind = ReportCell::Kind::Boolean;
        cell.number = c.column->FieldCheckState(row) == Qt::Checked;
        return;
    }
    if (c.field < 0 || rs.isNullAt(row, c.field))
        return;
    const FieldType type = rs.cellTypeAt(row, c.field);
    if (c.coded || type == FieldType::Variant) {
        text = c.column->DisplayTextAt(row);
    } else if (type == FieldType::Text) {
        cell.kind = ReportCell::Kind::Text;
        cell.text = rs.textAt(row, c.field);
        return;
    } else if (type == FieldType::Boolean) {
        cell.kind = ReportCell::Kind::Boolean;
        cell.number = rs.numberAt(row, c.field) != 0;
        return;
    } else {
        const double value = rs.numberAt(row, c.field);
        const bool date = type == FieldType::DateTime;
        // A date of 60 goes out as text and one of 61 as a date; infinities and NaN also fall
        // through to the display text.
        if (std::isfinite(value) && (!date || value >= kFirstSheetDate)) {
            cell.kind = date ? ReportCell::Kind::Date : ReportCell::Kind::Number;
            cell.number = value;
            if (!date)
                cell.exact = rs.decimalAt(row, c.field);
            return;
        }
        text = c.column->DisplayTextAt(row);
    }
    cell.kind = ReportCell::Kind::Text;
    cell.text = text;
}

const ReportCell *GridReport::typedRow(qsizetype index)
{
    const Bookmark row = m_recordset->rowAt(index);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (c.ownText) {
            const TColCellParamsEh params = m_grid->CellParams(int(index), c.gridIndex);
            // Kept in m_texts because params ends with this pass of the loop while the cell is
            // read later.
            m_texts[i] = params.Text;
            m_cells[i] = ReportCell();
            if (c.checkbox) {
                m_cells[i].kind = ReportCell::Kind::Boolean;
                m_cells[i].number = params.CheckboxState == Qt::Checked;
            } else if (!m_texts[i].isEmpty()) {
                m_cells[i].kind = ReportCell::Kind::Text;
                m_cells[i].text = m_texts[i];
            }
            continue;
        }
        typeCell(c, row, m_cells[i], m_texts[i]);
    }
    return m_cells.data();
}

void GridReport::shownRow(qsizetype index, QStringList &texts)
{
    const Bookmark row = m_recordset->rowAt(index);
    // The caller's list is reused from row to row; the loop assigns all its entries, so nothing of
    // an earlier row remains.
    texts.resize(qsizetype(m_columns.size()));
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        QString &text = texts[qsizetype(i)];
        if (c.ownText) {
            const TColCellParamsEh params = m_grid->CellParams(int(index), c.gridIndex);
            text = c.checkbox ? (params.CheckboxState == Qt::Checked ? u"√"_s : QString()) : params.Text;
        } else if (c.checkbox) {
            text = c.column->FieldCheckState(row) == Qt::Checked ? u"√"_s : QString();
        } else {
            text = c.column->DisplayTextAt(row);
        }
    }
}
