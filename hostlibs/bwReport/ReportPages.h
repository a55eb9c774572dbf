#pragma once

#include "PageText.h"
#include "ReportContent.h"
#include "ReportTotals.h"

#include <QBitArray>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class PageCanvas;
class QPagedPaintDevice;
class QPainter;

// A report laid out on A4 pages, the same for the print preview, the printer and the
// PDF: it is laid out in dots of 1/1200 inch whatever the device, in one Chinese font
// (kFontFamily). The title and filters head the first page, the column titles every
// page, "第 N 页 / 共 M 页" its foot; under each page's rows of a list of amounts come
// the page's subtotals and the running total, on the last page the 合计 of the whole list.
//
// Nothing is cut: a column is as wide as its widest number, date or code, and a text
// that is wider than its column wraps within its row, which grows. The table fits the
// width of the page: upright while it fits, else across; else texts wrap further; else
// the table shrinks, down to kMinScale; beyond that the columns go on bands of pages
// side by side (a page's rows first across, then down), each band repeating the columns
// that name a row. A row taller than a page goes on over the next pages.
//
// layout() reads every row twice (widths, then pages); a page paints only its own rows.
class ReportPages
{
public:
    static constexpr double kDotsPerInch = 1200;
    // The table is not shrunk below this (9 points to 7).
    static constexpr double kMinScale = 7.0 / 9.0;
    static const QString kFontFamily;

    // `stretch`: the columns share the page's spare width.
    explicit ReportPages(const ReportContent &content, bool stretch = false);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    void layout();
    bool laidOut() const { return m_laidOut; }
    const ReportContent &content() const { return m_content; }

    // A4 with margins of 10 mm, upright or across as the layout chose.
    QPageLayout pageLayout() const;
    int pageCount() const { return int(m_rowPages.size()) * bandCount(); }
    // Draws page `page` (0-based) of the layout in dots, the paint area's top left at
    // the canvas's origin.
    void paintPage(PageCanvas &canvas, int page);
    // The same with a painter.
    void paintPage(QPainter &painter, int page);
    // Told after each page printed (done, count); false stops the printing.
    using Progress = std::function<bool(int done, int count)>;

    // Lays out, gives the device the page layout and paints every page on it; false
    // with the reason when the device fails (none when `progress` stopped it).
    bool print(QPagedPaintDevice &device, QString &errorText, const Progress &progress = {});

    // What the layout chose.
    double scale() const { return m_scale; }
    int bandCount() const { return int(m_bands.size()); }
    // The report's columns on the page, in the order shown (the repeated ones first).
    QList<int> columnsOf(int page) const;
    // Width of a column on the page, in dots before the scale.
    double columnWidth(int page, int column) const;
    // The rows that start on the page: the first (0-based) and how many.
    qsizetype firstRowOf(int page) const;
    qsizetype rowCountOf(int page) const;
    const ReportTotals &pageTotals(int page) const;
    const ReportTotals &runningTotals(int page) const;

private:
    struct Band
    {
        QList<int> columns;
        QList<double> widths; // dots, before the scale
        int labelColumns = 0; // the columns the totals' label spans
    };
    struct RowPage
    {
        qsizetype first = 0;
        qsizetype end = 0;
        // A row taller than a page: the lines of row `first` this page shows.
        int lineFrom = 0;
        int lineTo = -1; // -1: whole rows
    };

    void measure(std::vector<double> &natural, std::vector<double> &least);
    void chooseWidths(const std::vector<double> &natural, const std::vector<double> &least);
    void paginate();
    int rowLines(const QStringList &texts) const;
    double rowHeight(int lines) const;
    void paintRow(PageCanvas &canvas, const Band &band, double y, const QStringList &texts, int from, int to);
    void paintTotals(PageCanvas &canvas, const Band &band, double y, const ReportTotals &totals, ReportTotals::Line line);

    const ReportContent &m_content;
    bool m_stretch;
    PageText m_body;
    PageText m_bold;
    PageText m_title;
    PageText m_footer;

    bool m_laidOut = false;
    bool m_landscape = false;
    double m_pageWidth = 0;  // the paint area, dots
    double m_pageHeight = 0;
    double m_scale = 1;
    std::vector<Band> m_bands;
    std::vector<double> m_widths; // every column's width (dots, before the scale)
    double m_padding = 0;
    double m_line = 0;
    double m_titleHeight = 0;
    double m_filterHeight = 0;
    double m_headerHeight = 0;
    double m_totalsHeight = 0; // one line of totals
    double m_footerHeight = 0;
    QBitArray m_wraps; // rows with a cell that may take more than one line
    bool m_measureEveryRow = false;
    std::vector<RowPage> m_rowPages;
    std::vector<ReportTotals> m_pageTotals;
    std::vector<ReportTotals> m_running;
    QStringList m_texts;
};
