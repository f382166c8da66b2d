/*
 * Shows a printed document page by page as an image at the chosen zoom, and can send it to an
 * installed printer or to a PDF file. opna takes a shared document, refills the printer list and
 * calls lesa. lesa clamps the page, renders it, updates the buttons and the page label, and brings
 * the window up. setPage and setZoom change the state and call lesa again. The window is reused
 * between jobs: reject hides it and releases the document instead of destroying the window.
 */
#include "printing/ui/tpreviewf.h"

#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"
#include "printing/printtargets.h"
#include "printing/ritvel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace glimra {

namespace {
// These are the zoom factors offered in the combo. The third, 1.0, matches m_zoom's starting value
// and is the entry selected by the constructor.
const double kZooms[] = { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TPreviewF::TPreviewF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPreviewF"));
    setWindowTitle(QStringLiteral("Útprentun á skjá"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_prev = button(this, "B_fyrri", QStringLiteral("&Fyrri"));
    m_next = button(this, "B_afram", QStringLiteral("&Áfram"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("CB_zoom"));
    for (double z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(z * 100)), z);
    m_zoomBox->setToolTip(QStringLiteral("Stærð (Ctrl++ / Ctrl+-)"));
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("CB_prentari"));
    m_printer->setMinimumContentsLength(16);
    m_print = button(this, "B_prenta", QStringLiteral("&Prenta"));
    m_pdf = button(this, "B_pdf", QStringLiteral("P&DF..."));
    m_close = button(this, "B_loka", QStringLiteral("&Loka"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("L_titill"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("L_sida"));
    auto *printerLabel = new QLabel(QStringLiteral("P&rentari:"), this);
    printerLabel->setBuddy(m_printer);
    top->addWidget(m_prev);
    top->addWidget(m_next);
    top->addWidget(m_zoomBox);
    top->addWidget(m_title, 1);
    top->addWidget(printerLabel);
    top->addWidget(m_printer);
    top->addWidget(m_print);
    top->addWidget(m_pdf);
    top->addWidget(m_close);
    top->addWidget(m_pageLabel);
    layout->addLayout(top);

    // The label is created without a parent; setWidget hands it to the scroll area, which then
    // owns it.
    m_sheet = new QLabel;
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    m_sheet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setWidget(m_sheet);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_status"));
    layout->addWidget(m_status);

    connect(m_prev, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(m_close, &QPushButton::clicked, this, &TPreviewF::reject);
    connect(m_print, &QPushButton::clicked, this, &TPreviewF::prenta);
    connect(m_pdf, &QPushButton::clicked, this, &TPreviewF::vistaPdf);
    // activated fires only on a user's choice, not when setZoom itself moves the current index, so
    // the two never call each other in a loop.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    m_zoomBox->setCurrentIndex(2);
    resize(960, 900);
    restoreWindowPlacement(this, QStringLiteral("PreviewF"));
}

void TPreviewF::opna(std::shared_ptr<const PrintedDocument> document)
{
    // Printed from a dialog that holds the program (the procedure register, a report's options),
    // the preview comes above it and takes the input until it closes; otherwise the program can
    // be used while the preview shows.
    if (!isVisible()) {
        // Modality is decided only while the window is hidden, so a preview already on screen
        // keeps the mode it opened with. The preview itself being the active modal widget does not
        // count.
        QWidget *modal = QApplication::activeModalWidget();
        setWindowModality(modal && modal != this ? Qt::ApplicationModal : Qt::NonModal);
    }
    m_doc = std::move(document);
    // A new document always starts at page 1; a null document gives an empty title and zero pages.
    m_page = 1;
    m_title->setText(QStringLiteral("  ") + (m_doc ? m_doc->title : QString()));
    m_status->clear();
    fillPrinters();
    lesa();
}

void TPreviewF::fillPrinters()
{
    PrintTargets &targets = printTargets();
    // The user's chosen printer stays chosen across documents while it is still installed; on the
    // first fill the default printer is preferred. If neither name is found, the combo stays on
    // its first entry.
    const QString current = m_printer->currentText();
    m_printer->clear();
    m_printer->addItems(targets.installedPrinters());
    const QString preferred = current.isEmpty() ? targets.defaultPrinter() : current;
    if (const int i = m_printer->findText(preferred); i >= 0)
        m_printer->setCurrentIndex(i);
    // With no printer installed, the printer box and "Prenta" are disabled and the tooltip says
    // why.
    const bool any = m_printer->count() > 0;
    m_printer->setEnabled(any);
    m_print->setEnabled(any);
    m_print->setToolTip(any ? QString() : QStringLiteral("Enginn prentari er uppsettur á þessari tölvu"));
}

void TPreviewF::lesa()
{
    const int n = pages();
    if (n > 0) {
        // The page is clamped into range, so page 5 of a 3-page document shows page 3. Page images
        // are indexed from 0.
        m_page = qBound(1, m_page, n);
        m_sheet->setPixmap(QPixmap::fromImage(m_doc->pageImage(m_page - 1, m_zoom)));
        // The label is sized to the image, so the scroll area can scroll over a page larger than
        // the view.
        m_sheet->resize(m_sheet->pixmap().size());
    } else {
        m_sheet->clear();
    }
    // With no pages, both buttons end up disabled and the label reads "síða 1/0".
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < n);
    m_pageLabel->setText(QStringLiteral("síða %1/%2  ").arg(m_page).arg(n));
    m_scroll->verticalScrollBar()->setValue(0);
    if (!isVisible())
        show();
    raise();
    activateWindow();
    // The keys act on the pages; the buttons keep their own Enter.
    if (!m_next->isEnabled() && focusWidget() == m_next)
        m_close->setFocus();
    else if (!focusWidget() || !focusWidget()->isEnabled())
        (m_next->isEnabled() ? m_next : m_close)->setFocus();
}

void TPreviewF::setPage(int page)
{
    // Requests outside 1..pages(), for the current page, or with no document do nothing. So PgDown
    // on the last page does not re-render, and neither does End with no pages.
    if (pages() == 0 || page < 1 || page > pages() || page == m_page)
        return;
    m_page = page;
    lesa();
}

void TPreviewF::setZoom(double zoom)
{
    // The factor is clamped to 0.25..4.0 and kept exact, while the combo shows only the nearest
    // listed step. From 100%, Ctrl++ gives 1.25, which is listed; pressed again it gives 1.5625,
    // shown as 150%. On a tie the earlier entry is kept.
    m_zoom = qBound(0.25, zoom, 4.0);
    int best = 0;
    for (int i = 0; i < m_zoomBox->count(); ++i)
        if (qAbs(m_zoomBox->itemData(i).toDouble() - m_zoom) < qAbs(m_zoomBox->itemData(best).toDouble() - m_zoom))
            best = i;
    m_zoomBox->setCurrentIndex(best);
    if (m_doc)
        lesa();
}

// Drops only this window's share of the document; other holders of the pointer keep it alive.
void TPreviewF::taema() { m_doc.reset(); }

bool TPreviewF::prenta()
{
    if (!m_doc)
        return false;
    const QString printer = m_printer->currentText();
    // An empty name means the combo has no printers, so an error is shown instead of attempting to
    // print.
    if (printer.isEmpty()) {
        Show_error(QStringLiteral("Enginn prentari er uppsettur á þessari tölvu."));
        return false;
    }
    const Status s = printTargets().printDocument(printer, *m_doc);
    if (!s) {
        Show_error(s.error());
        return false;
    }
    m_status->setText(QStringLiteral("Sent á prentarann %1.").arg(printer));
    return true;
}

bool TPreviewF::vistaPdf()
{
    if (!m_doc)
        return false;
    const QString path = askPdfPath(m_doc->title);
    // An empty path, meaning no file was chosen, returns false without a message.
    if (path.isEmpty())
        return false;
    const Status s = printTargets().writePdf(path, *m_doc);
    if (!s) {
        Show_error(s.error());
        return false;
    }
    m_status->setText(QStringLiteral("Vistað í %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void TPreviewF::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        setPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setPage(m_page - 1);
        return;
    case Qt::Key_Home:
        // Without Ctrl, Home and End jump to the first or last page only when the scroll area
        // lacks focus; otherwise they go on to the base handler.
        if (ctrl || !m_scroll->hasFocus()) {
            setPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl || !m_scroll->hasFocus()) {
            setPage(pages());
            return;
        }
        break;
    case Qt::Key_Plus:
    // Key_Equal lets Ctrl with the unshifted +/= key zoom in too. Each step multiplies or divides
    // the factor by 1.25.
    case Qt::Key_Equal:
        if (ctrl) {
            setZoom(m_zoom * 1.25);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            setZoom(m_zoom / 1.25);
            return;
        }
        break;
    case Qt::Key_P:
        if (ctrl) {
            prenta();
            return;
        }
        break;
    default:
        break;
    }
    // Any key not handled above, Esc included, goes to QDialog, whose Esc calls the reject below.
    QDialog::keyPressEvent(event);
}

// "Loka" and Esc: the window hides and the pages go.
void TPreviewF::reject()
{
    // The document and the rendered page are released on close; QDialog::reject then sets the
    // Rejected result.
    hide();
    taema();
    m_sheet->clear();
    QDialog::reject();
}

} // namespace glimra
