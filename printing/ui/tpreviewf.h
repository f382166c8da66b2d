#pragma once
// The preview window ("Útprentun á skjá"): the pages of a screen job one at a time, with
// "Fyrri"/"Áfram" (PgUp/PgDown, Home/End), zoom (Ctrl++ / Ctrl+-), printing on an installed
// printer and saving as PDF. "Loka" (Esc) hides the window and lets the pages go.
#include "printing/printeddocument.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace glimra {

class TPreviewF : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewF(QWidget *parent = nullptr);

    // Takes the pages, shows page 1 and the window.
    void opna(std::shared_ptr<const PrintedDocument> document);
    // Shows the current page.
    void lesa();
    // Lets the pages go.
    void taema();

    int page() const { return m_page; }
    int pages() const { return m_doc ? m_doc->pageCount() : 0; }
    double zoom() const { return m_zoom; }
    void setPage(int page);
    void setZoom(double zoom);
    const PrintedDocument *document() const { return m_doc.get(); }

    // Prints the pages on the chosen printer / saves them as PDF (asks for the file).
    bool prenta();
    bool vistaPdf();
    // "Loka" and Esc: hides the window and lets the pages go.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillPrinters();

    std::shared_ptr<const PrintedDocument> m_doc;
    int m_page = 1;
    double m_zoom = 1.0;
    QLabel *m_title, *m_pageLabel, *m_sheet, *m_status;
    QScrollArea *m_scroll;
    QPushButton *m_prev, *m_next, *m_close, *m_print, *m_pdf;
    QComboBox *m_zoomBox, *m_printer;
};

} // namespace glimra
