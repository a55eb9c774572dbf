#pragma once

#include "ReportContent.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// A report laid out on pages: the title and filters on the first page, the column
// titles on every page, "第 N 页 / 共 M 页" at the foot. Fitted to the width, the
// columns share the page's width; otherwise they keep their widths, and columns that
// do not fit beside the others go on pages of their own (the rows of a page first
// across, then down).
class ReportPages
{
public:
    // `family`: the font the list is shown in.
    ReportPages(const ReportContent &content, bool fitToWidth, const QString &family);

    // Landscape when the columns at their own widths are wider than the portrait page.
    QPageLayout::Orientation preferredOrientation(const QPageLayout &layout) const;

    // Lays the pages out on the device's paint area, in its units.
    void layout(QPagedPaintDevice &device);
    int pageCount() const { return int(m_rowPages * m_bands.size()); }
    // Paints page `page` (0-based) of the last layout.
    void paintPage(QPainter &painter, int page);

    // Lays out and paints every page; false with the reason when the device cannot be
    // painted on.
    bool print(QPagedPaintDevice &device, QString &errorText);

    // What a page shows, for tests: the first row (0-based) and the columns.
    qsizetype firstRowOf(int page) const;
    qsizetype rowCountOf(int page) const;
    QList<int> columnsOf(int page) const;

private:
    struct Band
    {
        int first;
        int last;
    };

    const ReportContent &m_content;
    bool m_fit;
    QFont m_body;
    QFont m_header;
    QFont m_title;
    QFont m_footer;

    // The last layout, in device units.
    QRectF m_page;
    double m_scale = 1;     // of the table, when fitted down to the width
    QList<double> m_widths; // of the columns, before m_scale
    QList<Band> m_bands;
    double m_rowHeight = 0;    // before m_scale
    double m_headerHeight = 0; // before m_scale
    double m_titleHeight = 0;
    double m_filterHeight = 0;
    double m_footerHeight = 0;
    double m_padding = 0;
    double m_line = 0;
    qsizetype m_firstPageRows = 1;
    qsizetype m_pageRows = 1;
    qsizetype m_rowPages = 1;
    QStringList m_texts;
};
