/*
 * Shows the report as one tall column of page images in a scroll area. The scroll bars hold the
 * position: paintEvent() works out from them which pages are visible and takes each from
 * pageImage(), which paints it or finds it among the kept ones. The current page is derived from
 * the vertical scroll value too, so a change of zoom must note the page first, then set the new
 * ranges, then scroll back. Sizes are in device-independent pixels; only the images account for
 * the screen's pixel ratio.
 */
#include "ReportPreviewPages.h"

#include "ReportPages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Between the pages and around them.
constexpr int kGap = 12;
// Bounds the memory: an A4 page at zoom 1 takes about 3.5 MB at 4 bytes a pixel, and 16 times that
// at zoom 4.
constexpr qsizetype kKeptImages = 6;

} // namespace

ReportPreviewPages::ReportPreviewPages(ReportPages &pages, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_pages(pages)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    // Uses zoom 1 for now; m_fitWidth starts true, so the first resize event picks the zoom that
    // fits.
    updateScrollBars();
}

QSize ReportPreviewPages::pageSize() const
{
    // The full sheet with its margins, not just the paint area: A4 upright at zoom 1 is about 794
    // by 1122 pixels.
    const QSizeF inches = m_pages.pageLayout().fullRect(QPageLayout::Inch).size();
    return (inches * 96 * m_zoom).toSize();
}

int ReportPreviewPages::pageTop(int page) const
{
    return kGap + page * (pageSize().height() + kGap);
}

void ReportPreviewPages::setZoom(double zoom)
{
    // Read before the zoom changes: the same scroll value would stand for another page once the
    // pages have another height.
    const int page = currentPage();
    m_fitWidth = false;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The kept images have the size of the old zoom.
    m_images.clear();
    updateScrollBars();
    scrollToPage(page);
    viewport()->update();
}

void ReportPreviewPages::fitWidth()
{
    const int page = currentPage();
    const double inches = m_pages.pageLayout().fullRect(QPageLayout::Inch).width();
    const int room = viewport()->width() - 2 * kGap;
    // A view 818 pixels wide leaves 794 between the gaps, which is about zoom 1 for A4 upright.
    m_zoom = std::clamp(room / (inches * 96), kMinZoom, kMaxZoom);
    m_fitWidth = true;
    m_images.clear();
    updateScrollBars();
    scrollToPage(page);
    viewport()->update();
}

int ReportPreviewPages::currentPage() const
{
    const int step = pageSize().height() + kGap;
    if (step <= 0)
        return 0;
    // Takes the page whose top is nearest to the view's: with a step of 1012, a scroll value of
    // 505 is still page 0 and 506 is page 1.
    const int page = (verticalScrollBar()->value() + step / 2) / step;
    return std::clamp(page, 0, std::max(0, m_pages.pageCount() - 1));
}

void ReportPreviewPages::scrollToPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_pages.pageCount() - 1));
    // Leaves the gap visible above the page. The value is then a whole number of steps, which
    // currentPage() turns back into the same page.
    verticalScrollBar()->setValue(pageTop(page) - kGap);
}

void ReportPreviewPages::updateScrollBars()
{
    const QSize page = pageSize();
    // Three pages 1000 high make 12 + 3 * 1012 = 3048; in a view 800 high the range is then 0 to
    // 2248. It is 0 when everything fits.
    const int height = kGap + m_pages.pageCount() * (page.height() + kGap);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
}

// The reference is into m_images, which the next call may reorder or shorten, so use it before
// asking for another page.
const QImage &ReportPreviewPages::pageImage(int page)
{
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (m_images[i].first == page) {
            // Moving a hit to the front keeps the list in order of use, so the image dropped from
            // the end is the one unused for longest.
            m_images.move(i, 0);
            return m_images.first().second;
        }
    }
    const double ratio = devicePixelRatioF();
    QImage image(pageSize() * ratio, QImage::Format_RGB32);
    // With the ratio set, the painter and drawImage() count in device-independent pixels, while
    // the image holds all the pixels of a dense screen.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is copied into the list; copying an image
        // that is still being painted on would copy its pixels.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const double scale = 96 * m_zoom / ReportPages::kDotsPerInch;
        painter.scale(scale, scale);
        const QRectF paper = m_pages.pageLayout().paintRect(QPageLayout::Inch);
        // Comes after the scale, so the offset is in dots: a margin of 10 mm is about 472 dots, or
        // 38 pixels at zoom 1 (scale 0.08).
        painter.translate(paper.topLeft() * ReportPages::kDotsPerInch);
        m_pages.paintPage(painter, page);
    }
    ++m_painted;
    m_images.prepend({page, image});
    if (m_images.size() > kKeptImages)
        m_images.removeLast();
    return m_images.first().second;
}

void ReportPreviewPages::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QSize page = pageSize();
    const int step = page.height() + kGap;
    const int top = verticalScrollBar()->value();
    // Centres a page narrower than the view; a wider one starts after the gap and moves with the
    // horizontal scroll bar.
    const int left = std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    // Scrolled to 1100 with a step of 1012, (1100 - 12) / 1012 gives page 1, whose top is 76
    // pixels above the view.
    const int first = std::max(0, (top - kGap) / std::max(step, 1));
    for (int p = first; p < m_pages.pageCount(); ++p) {
        const int y = pageTop(p) - top;
        // Stopping here is what keeps the pages further down unpainted.
        if (y > viewport()->height())
            break;
        const QRect frame(QPoint(left, y), page);
        painter.fillRect(frame.translated(3, 3), QColor(0, 0, 0, 80));
        painter.drawImage(frame.topLeft(), pageImage(p));
        painter.setPen(Qt::darkGray);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    // Checked while painting, since scrolling and zooming both lead here. m_lastPage starts at -1,
    // so the first paint reports its page as well.
    if (currentPage() != m_lastPage) {
        m_lastPage = currentPage();
        emit currentPageChanged(m_lastPage);
    }
}

void ReportPreviewPages::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fitWidth)
        fitWidth();
    else
        updateScrollBars();
}

void ReportPreviewPages::scrollContentsBy(int, int)
{
    // paintEvent() places the pages from the scroll values, so a repaint is enough and no pixels
    // are shifted.
    viewport()->update();
}

void ReportPreviewPages::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Turns whole pages, where the base class would scroll by the height of the view.
    case Qt::Key_PageDown: scrollToPage(currentPage() + 1); return;
    case Qt::Key_PageUp: scrollToPage(currentPage() - 1); return;
    case Qt::Key_Home: scrollToPage(0); return;
    case Qt::Key_End: scrollToPage(m_pages.pageCount() - 1); return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}
