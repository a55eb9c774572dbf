#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QSize>

#include <utility>

class ReportPages;

// The pages of a report one under the other at a zoom, each painted when it first
// comes into view; the images of the last few are kept.
class ReportPreviewPages : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int pagesPainted READ pagesPainted)

public:
    // `pages` laid out; not owned.
    explicit ReportPreviewPages(ReportPages &pages, QWidget *parent = nullptr);

    // 1: a page as large as on paper at 96 dots per inch.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which a page takes the view's width.
    void fitWidth();

    // The page at the top of the view (0-based).
    int currentPage() const;
    void scrollToPage(int page);

    // How many times a page has been painted, for the tests of the laziness.
    int pagesPainted() const { return m_painted; }

    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4;

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSize pageSize() const; // device-independent pixels at the zoom
    int pageTop(int page) const;
    void updateScrollBars();
    const QImage &pageImage(int page);

    ReportPages &m_pages; // Not owned.
    double m_zoom = 1;
    bool m_fitWidth = true;
    int m_lastPage = -1;
    int m_painted = 0;
    QList<std::pair<int, QImage>> m_images; // the most recent first
};
